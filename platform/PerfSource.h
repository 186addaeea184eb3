// The performance and memory source behind the sampler: a key that is opened,
// queried by value name and closed within one call, plus the physical memory
// status. A query under "PerfStats\StartStat" starts a counter, one under
// "PerfStats\StatData" reads it and one under "PerfStats\StopStat" stops it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

using PerfKey = int32_t;

struct MemoryStatus {
  int64_t TotalPhys = 0;  // bytes
  int64_t AvailPhys = 0;  // bytes
};

class PerfSource {
 public:
  virtual ~PerfSource() = default;
  // 0 on success, and `key` is usable until Close; anything else on failure.
  virtual int32_t Open(std::string_view subkey, uint32_t access, PerfKey& key) = 0;
  // Copies at most `size` bytes (as handed in) of the value into `data`, then
  // sets `size` to the value's length. `type` is written, never required.
  virtual int32_t Query(PerfKey key, std::string_view name, uint32_t& type, void* data, uint32_t& size) = 0;
  virtual int32_t Close(PerfKey key) = 0;
  // The memory status as of the last successful Open of "PerfStats\StatData".
  virtual void GlobalMemoryStatus(MemoryStatus& status) = 0;
};

// The source the program samples; set by the backend at start.
PerfSource& Perf();
void SetPerf(PerfSource* source);

}  // namespace platform
