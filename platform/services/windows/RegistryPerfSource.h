// The performance source on Windows. Where the dynamic performance registry
// answers (the Windows 9x family), its counters are read as they come. Where
// a key or a counter is missing (every NT-family Windows; wine has the keys
// but no values) the same names are answered from the NT calls, looked up at
// run time so that one program serves both families:
//   "KERNEL\CPUUsage" busy share of GetSystemTimes between two readings,
//   "VMM\cpgLocked"   GetPerformanceInfo: KernelNonpaged pages x PageSize,
//   "VMM\cpgSwap"     EnumPageFiles: the page files' TotalInUse x PageSize.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>

#include "platform/shared/CpuCounter.h"
#include "platform/PerfSource.h"
#include "platform/shared/PerfValues.h"

namespace platform {

class RegistryPerfSource : public PerfSource {
 public:
  int32_t Open(std::string_view subkey, uint32_t access, PerfKey& key) override;
  int32_t Query(PerfKey key, std::string_view name, uint32_t& type, void* data, uint32_t& size) override;
  int32_t Close(PerfKey key) override;
  void GlobalMemoryStatus(MemoryStatus& status) override;

  // 100 ns units of GetSystemTimes; kernel time includes the idle time.
  struct CpuTimes {
    uint64_t Idle = 0, Kernel = 0, User = 0;
  };
  // None when a counter ran backwards.
  static std::optional<int32_t> BusyPercent(const CpuTimes& before, const CpuTimes& after);

 private:
  struct OpenKey {
    std::optional<perf::Subkey> Kind;
    HKEY Registry = nullptr;  // null where the registry has no such key
  };

  static std::optional<CpuTimes> ReadCpu();
  int64_t LockedBytes() const;
  int64_t SwapBytes() const;
  MemoryStatus ReadMemory() const;

  std::map<PerfKey, OpenKey> keys_;
  PerfKey nextKey_ = 1;
  perf::CpuCounter<CpuTimes> cpu_{BusyPercent};  // the NT counter
  MemoryStatus memory_;
};

}  // namespace platform
