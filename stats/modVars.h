// Globals shared between the modules: the seven figures of the last sample.
#pragma once

#include <cstdint>

namespace modVars {

// Written only by modApi::SampleStats; zero until the first sample. Byte
// counts are 64-bit because today's machines hold more than 2 GiB.
struct SystemStatsRecord {
  int32_t CpuUsage;    // percent of processor time in use
  int32_t MemFreePct;  // available physical memory, percent of the total
  int64_t MemFree;     // available physical memory, bytes
  int32_t MemOsPct;    // MemOs, percent of the total physical memory
  int64_t MemOs;       // memory the system keeps for itself, bytes
  int32_t SwapPct;     // on a doubled scale from the physical memory size up
  int64_t SwapSize;    // swap in use, bytes
};

extern SystemStatsRecord SystemStats;

}  // namespace modVars
