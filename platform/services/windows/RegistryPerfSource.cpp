/*
 * Answers performance queries by subkey and value name, first from the registry and, where that
 * gives no four-byte value, from calls found at run time. Open hands out a number that stands for
 * an entry in keys_, and Query and Close look it up there. The processor baseline in cpu_ belongs
 * to the object and not to a key, so a query through one key affects the next through another.
 * Memory figures are a snapshot taken by Open, which GlobalMemoryStatus only copies.
 */
#include "platform/services/windows/RegistryPerfSource.h"

#include <psapi.h>

#include <algorithm>
#include <string>

#include "platform/Platform.h"

namespace platform {

using namespace perf;

namespace {

using GetSystemTimesFn = BOOL(WINAPI*)(FILETIME*, FILETIME*, FILETIME*);
using GetPerformanceInfoFn = BOOL(WINAPI*)(PERFORMANCE_INFORMATION*, DWORD);
using EnumPageFilesFn = BOOL(WINAPI*)(PENUM_PAGE_FILE_CALLBACKW, void*);
using GlobalMemoryStatusExFn = BOOL(WINAPI*)(MEMORYSTATUSEX*);

// Newer systems have the process-status calls in kernel32 with a K32
// prefix; older NT keeps them in psapi.dll. Windows 9x has neither.
FARPROC Lookup(const char* kernelName, const char* psapiName) {
  if (FARPROC f = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), kernelName)) return f;
  // Loaded once, at the first name kernel32 lacks, and not freed here, so pointers taken from it
  // stay valid.
  static const HMODULE psapi = LoadLibraryW(L"psapi.dll");
  return psapi && psapiName ? GetProcAddress(psapi, psapiName) : nullptr;
}

// Nothing checks the named type against the function found; a wrong signature compiles and fails
// only when called.
template <typename Fn>
Fn As(FARPROC f) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(f));
}

// Widened before the shift, which would otherwise lose the high half: high 1 and low 5 give
// 4294967301.
uint64_t Ticks(const FILETIME& t) { return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime; }

// Saturates, so a huge count does not turn negative.
int64_t Clamp(uint64_t bytes) { return bytes > INT64_MAX ? INT64_MAX : static_cast<int64_t>(bytes); }

// A null member means the system lacks that call, so each use tests the pointer first.
struct NtCalls {
  GetSystemTimesFn GetSystemTimes = As<GetSystemTimesFn>(Lookup("GetSystemTimes", nullptr));
  GetPerformanceInfoFn GetPerformanceInfo = As<GetPerformanceInfoFn>(Lookup("K32GetPerformanceInfo", "GetPerformanceInfo"));
  EnumPageFilesFn EnumPageFiles = As<EnumPageFilesFn>(Lookup("K32EnumPageFilesW", "EnumPageFilesW"));
  GlobalMemoryStatusExFn GlobalMemoryStatusEx = As<GlobalMemoryStatusExFn>(Lookup("GlobalMemoryStatusEx", nullptr));
};

const NtCalls& Nt() {
  static const NtCalls calls;
  return calls;
}

}  // namespace

std::optional<int32_t> RegistryPerfSource::BusyPercent(const CpuTimes& before, const CpuTimes& after) {
  // A counter that ran backwards makes the difference meaningless.
  if (after.Idle < before.Idle || after.Kernel < before.Kernel || after.User < before.User) return std::nullopt;
  // Subtracted as integers, which is exact; only the differences become doubles.
  const double idle = static_cast<double>(after.Idle - before.Idle);
  const double total = static_cast<double>(after.Kernel - before.Kernel) + static_cast<double>(after.User - before.User);
  // Kernel time already holds the idle time, so idle is taken off once: idle +600, kernel +700,
  // user +300 make a total of 1000, 400 of it busy, 40 percent. The floor at 0 covers an idle
  // difference larger than the total.
  return BusyShare(std::max(0.0, total - idle), total);
}

int32_t RegistryPerfSource::Open(std::string_view subkey, uint32_t access, PerfKey& key) {
  OpenKey open{SubkeyOf(subkey), nullptr};
  const LONG result = RegOpenKeyExA(HKEY_DYN_DATA, std::string(subkey).c_str(), 0, access, &open.Registry);
  if (result != ERROR_SUCCESS) {
    // Null tells Query to skip the registry and Close that there is nothing to close.
    open.Registry = nullptr;
    // Without the key the NT calls stand in, where there are any.
    if (!open.Kind || !Nt().GetSystemTimes) return result;
  }
  // Only opening the Read subkey refreshes the snapshot; queries leave it alone.
  if (open.Kind == Subkey::Read) memory_ = ReadMemory();
  // Numbers count up instead of being reused, so a closed key is not mistaken for a later one.
  key = nextKey_++;
  keys_.emplace(key, open);
  return kSuccess;
}

int32_t RegistryPerfSource::Query(PerfKey key, std::string_view name, uint32_t& type, void* data, uint32_t& size) {
  const auto it = keys_.find(key);
  if (it == keys_.end()) return kInvalidHandle;
  const OpenKey& open = it->second;
  if (open.Registry) {
    DWORD value = 0, valueType = 0, length = sizeof value;
    const LONG r = RegQueryValueExA(open.Registry, std::string(name).c_str(), nullptr, &valueType,
                                    reinterpret_cast<BYTE*>(&value), &length);
    // A failed read or a value of another length falls through to the calls below.
    if (r == ERROR_SUCCESS && length == sizeof value) {
      if (name == kCpuUsage) return Store(static_cast<int32_t>(value), type, data, size);
      return Store(static_cast<int64_t>(value), type, data, size);  // byte counts, held 64 bits wide
    }
  }
  // A subkey outside the three known ones can be open through the registry alone, so nothing
  // stands in for its values.
  if (!open.Kind) return kFileNotFound;
  if (name == kCpuUsage) {
    // Empty only when the counters ran backwards; Start and Stop answer 0.
    const std::optional<int32_t> usage = cpu_.Query(*open.Kind, ReadCpu);
    return usage ? Store(*usage, type, data, size) : kInvalidData;
  }
  if (name == kLocked) return Store(LockedBytes(), type, data, size);
  if (name == kSwap) return Store(SwapBytes(), type, data, size);
  return kFileNotFound;
}

int32_t RegistryPerfSource::Close(PerfKey key) {
  const auto it = keys_.find(key);
  if (it == keys_.end()) return kInvalidHandle;
  if (it->second.Registry) RegCloseKey(it->second.Registry);
  // The baseline in cpu_ outlives the key; a query under Stop is what drops it.
  keys_.erase(it);
  return kSuccess;
}

void RegistryPerfSource::GlobalMemoryStatus(MemoryStatus& status) { status = memory_; }

std::optional<RegistryPerfSource::CpuTimes> RegistryPerfSource::ReadCpu() {
  FILETIME idle{}, kernel{}, user{};
  if (!Nt().GetSystemTimes || !Nt().GetSystemTimes(&idle, &kernel, &user)) return std::nullopt;
  return CpuTimes{Ticks(idle), Ticks(kernel), Ticks(user)};
}

int64_t RegistryPerfSource::LockedBytes() const {
  PERFORMANCE_INFORMATION info{};
  info.cb = sizeof info;
  if (!Nt().GetPerformanceInfo || !Nt().GetPerformanceInfo(&info, sizeof info)) return 0;
  // Widened before multiplying, since a 32-bit product would wrap: 1048576 pages of 4096 bytes
  // would give 0.
  return Clamp(static_cast<uint64_t>(info.KernelNonpaged) * info.PageSize);
}

int64_t RegistryPerfSource::SwapBytes() const {
  if (!Nt().EnumPageFiles) return 0;
  struct Sum {
    uint64_t Pages = 0;
  } sum;
  // Called once for each page file; the lambda captures nothing, so it converts to a plain
  // callback and reaches the sum through the context pointer.
  auto add = [](void* context, PENUM_PAGE_FILE_INFORMATION info, LPCWSTR) -> BOOL {
    static_cast<Sum*>(context)->Pages += info->TotalInUse;
    return TRUE;
  };
  // A failed enumeration discards what was summed so far.
  if (!Nt().EnumPageFiles(add, &sum)) return 0;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  return Clamp(sum.Pages * system.dwPageSize);
}

// GlobalMemoryStatusEx where there is one (its counts pass 4 GiB), else the
// Windows 9x call.
MemoryStatus RegistryPerfSource::ReadMemory() const {
  if (Nt().GlobalMemoryStatusEx) {
    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    // If the call fails, the older one below answers. Available memory is capped at the total, so
    // total minus available cannot be negative.
    if (Nt().GlobalMemoryStatusEx(&ex)) return {Clamp(ex.ullTotalPhys), Clamp(std::min(ex.ullAvailPhys, ex.ullTotalPhys))};
  }
  MEMORYSTATUS plain{};
  plain.dwLength = sizeof plain;
  ::GlobalMemoryStatus(&plain);
  return {Clamp(plain.dwTotalPhys), Clamp(std::min(plain.dwAvailPhys, plain.dwTotalPhys))};
}

}  // namespace platform
