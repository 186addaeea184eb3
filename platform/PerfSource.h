// The performance and memory source behind the sampler: a key that is opened,
// queried by value name and closed within one call, plus the physical memory
// status. A query under kStartSubkey starts a counter, one under kReadSubkey
// reads it and one under kStopSubkey stops it. The names and codes below are
// the registry's, so callers see what they would on Windows; every source
// and its callers spell them from here.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

namespace perf {

// The subkeys.
constexpr std::string_view kStartSubkey = "PerfStats\\StartStat";
constexpr std::string_view kReadSubkey = "PerfStats\\StatData";
constexpr std::string_view kStopSubkey = "PerfStats\\StopStat";

// The counters' value names.
constexpr std::string_view kCpuUsage = "KERNEL\\CPUUsage";
constexpr std::string_view kLocked = "VMM\\cpgLocked";
constexpr std::string_view kSwap = "VMM\\cpgSwap";

// The access an Open asks for: to start or stop a counter, and to read.
constexpr uint32_t kKeyAllAccess = 0xF003F;
constexpr uint32_t kKeyRead = 0x20019;

// The result codes and value types.
constexpr int32_t kSuccess = 0;
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kInvalidHandle = 6;
constexpr int32_t kInvalidData = 13;
constexpr int32_t kMoreData = 234;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegQword = 11;

}  // namespace perf

using PerfKey = int32_t;

struct MemoryStatus {
  int64_t TotalPhys = 0;  // bytes
  int64_t AvailPhys = 0;  // bytes
};

class PerfSource {
 public:
  virtual ~PerfSource() = default;
  // kSuccess, and `key` is usable until Close; anything else on failure.
  virtual int32_t Open(std::string_view subkey, uint32_t access, PerfKey& key) = 0;
  // Copies at most `size` bytes (as handed in) of the value into `data`, then
  // sets `size` to the value's length. `type` is written, never required.
  virtual int32_t Query(PerfKey key, std::string_view name, uint32_t& type, void* data, uint32_t& size) = 0;
  virtual int32_t Close(PerfKey key) = 0;
  // The memory status taken at the last successful Open that takes it: the
  // Windows source takes it at an Open of kReadSubkey, the Linux source at an
  // Open of any of the three (with the processor's counters). The sampler
  // asks right after it opened kReadSubkey, so either answers that Open's.
  virtual void GlobalMemoryStatus(MemoryStatus& status) = 0;
};

// The source the program samples; set by the backend at start.
PerfSource& Perf();
void SetPerf(PerfSource* source);

}  // namespace platform
