#include "stats/modApi.h"

#include <cmath>
#include <string_view>

#include "platform/Platform.h"
#include "stats/modVars.h"

namespace modApi {

platform::MemoryStatus MemStatus;
platform::PerfKey PerfKey;
uint32_t PerfDataSize;
float LastReadTime;

namespace {

using namespace platform::perf;

constexpr float kMinInterval = 0.5f;
constexpr double kPercent = 100.0;

// A failed query is not noticed: the field keeps what the source left there.
template <typename Field>
void QueryValue(std::string_view name, Field& destination) {
  uint32_t type = 0;
  PerfDataSize = sizeof destination;
  platform::Perf().Query(PerfKey, name, type, &destination, PerfDataSize);
}

// A query of the CPU counter under `subkey` is what starts or stops it.
void SwitchCpuCounter(std::string_view subkey) {
  if (platform::Perf().Open(subkey, kKeyAllAccess, PerfKey) != kSuccess) return;
  QueryValue(kCpuUsage, modVars::SystemStats.CpuUsage);
  platform::Perf().Close(PerfKey);
}

// A total of 0 gives 0 for 0 and saturates otherwise, never garbage.
int32_t Percent(int64_t part, double whole) {
  return platform::RoundToInt32(static_cast<double>(part) / whole * kPercent);
}

}  // namespace

void PerfStart() { SwitchCpuCounter(kStartSubkey); }

void PerfStop() { SwitchCpuCounter(kStopSubkey); }

void SampleStats() {
  using modVars::SystemStats;
  const float d = std::fabs(platform::Timer() - LastReadTime);
  if (d < kMinInterval) return;

  if (platform::Perf().Open(kReadSubkey, kKeyRead, PerfKey) != kSuccess) return;
  QueryValue(kCpuUsage, SystemStats.CpuUsage);
  QueryValue(kLocked, SystemStats.MemOs);
  QueryValue(kSwap, SystemStats.SwapSize);
  platform::Perf().Close(PerfKey);

  platform::Perf().GlobalMemoryStatus(MemStatus);
  const double total = static_cast<double>(MemStatus.TotalPhys);
  SystemStats.MemFreePct = Percent(MemStatus.AvailPhys, total);
  SystemStats.MemFree = MemStatus.AvailPhys;
  SystemStats.MemOsPct = Percent(SystemStats.MemOs, total);
  // From the physical memory size up, swap is shown against twice that size.
  SystemStats.SwapPct = SystemStats.SwapSize < MemStatus.TotalPhys ? Percent(SystemStats.SwapSize, total)
                                                                   : Percent(SystemStats.SwapSize, 2.0 * total);
  LastReadTime = platform::Timer();
}

}  // namespace modApi
