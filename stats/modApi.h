// The statistics sampler: starts and stops the CPU-usage counter of the
// performance source and fills modVars::SystemStats at most twice a second.
#pragma once

#include <cstdint>

#include "platform/PerfSource.h"

namespace modApi {

extern platform::MemoryStatus MemStatus;  // physical memory as of the last sample
extern platform::PerfKey PerfKey;         // open only within one of the calls below
extern uint32_t PerfDataSize;             // a query's size: the destination's going in, the value's coming out
extern float LastReadTime;                // clock at the end of the last complete sample; 0 until then

// Starts the CPU-usage counter; once, before the monitoring loop.
void PerfStart();

// Takes a new sample unless the last one is less than 0.5 s old. When the
// source cannot be opened nothing changes and the next call tries again.
void SampleStats();

// Stops the CPU-usage counter; first thing at unload.
void PerfStop();

}  // namespace modApi
