// The Windows performance source: the dynamic performance registry where it
// has values, the NT calls where it has none, and the CPU share between two
// readings of GetSystemTimes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services/windows/RegistryPerfSource.h"

namespace {

using platform::PerfKey;
using platform::RegistryPerfSource;
using Times = RegistryPerfSource::CpuTimes;

// These three subkeys follow the order of a sampling run: a query under StartStat begins the
// counter, StatData is read as often as wanted, and a query under StopStat ends it.
constexpr std::string_view kStart = "PerfStats\\StartStat";
constexpr std::string_view kRead = "PerfStats\\StatData";
constexpr std::string_view kStop = "PerfStats\\StopStat";
// The values of KEY_READ and KEY_ALL_ACCESS in the Windows headers; reading opens with the first,
// starting and stopping with the second.
constexpr uint32_t kKeyRead = 0x20019, kKeyAllAccess = 0xF003F;

TEST(BusyPercentTest, KernelTimeIncludesTheIdleTime) {
  const struct {
    const char* What;
    Times Before, After;
    // Each triple is idle, kernel, user. Half busy: kernel 80 plus user 20 is 100 in all, less 50
    // idle leaves 50%. The tie has 125 busy of 1000, so 12.5 becomes 12. In the last row the
    // deltas 50, 50 and -50 also add up to a total of zero, yet the answer must be no value rather
    // than 0, so each counter's direction matters and not just the sum.
    std::optional<int32_t> Percent;
  } cases[] = {
      {"half busy", {0, 0, 0}, {50, 80, 20}, 50},
      {"all idle", {10, 10, 10}, {110, 110, 10}, 0},
      {"all user", {0, 0, 0}, {0, 0, 40}, 100},
      {"a tie goes to even", {0, 0, 0}, {875, 875, 125}, 12},
      {"nothing passed", {5, 5, 5}, {5, 5, 5}, 0},
      {"idle ran backwards", {100, 100, 100}, {50, 150, 100}, std::nullopt},
      {"user ran backwards", {100, 100, 100}, {150, 150, 50}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RegistryPerfSource::BusyPercent(c.Before, c.After), c.Percent) << c.What;
}

// The sampler's sequence on one source: start, read, stop.
struct Readings {
  // The figures start at -1 so that a query that writes nothing fails the checks for zero or more.
  int32_t Cpu = -1;
  int64_t Locked = -1, Swap = -1;
  platform::MemoryStatus Memory;
};

Readings Sample(RegistryPerfSource& source) {
  Readings r;
  PerfKey key = 0;
  uint32_t type = 0, size = 0;
  EXPECT_EQ(source.Open(kRead, kKeyRead, key), 0);
  // The size goes in as the room available and can come back changed, so it is set again before
  // each query.
  size = sizeof r.Cpu;
  EXPECT_EQ(source.Query(key, "KERNEL\\CPUUsage", type, &r.Cpu, size), 0);
  size = sizeof r.Locked;
  EXPECT_EQ(source.Query(key, "VMM\\cpgLocked", type, &r.Locked, size), 0);
  size = sizeof r.Swap;
  EXPECT_EQ(source.Query(key, "VMM\\cpgSwap", type, &r.Swap, size), 0);
  EXPECT_EQ(source.Close(key), 0);
  source.GlobalMemoryStatus(r.Memory);
  return r;
}

void SetCounter(const char* name, DWORD value) {
  HKEY key = nullptr;
  // This opens the key without creating it. A failed assertion here leaves only this helper, and
  // the calling test carries on.
  ASSERT_EQ(RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats\\StatData", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void RemoveCounter(const char* name) {
  HKEY key = nullptr;
  // With no key there is no value to remove, so a failed open is not an error.
  if (RegOpenKeyExA(HKEY_DYN_DATA, "PerfStats\\StatData", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}

// One case, since the registry is shared by every process of the prefix.
TEST(RegistryPerfSourceTest, RegistryCountersWinAndTheNtCallsFillTheGaps) {
  RegistryPerfSource source;
  PerfKey key = 0;
  uint32_t type = 0, size = 4;
  int32_t cpu = -1;
  ASSERT_EQ(source.Open(kStart, kKeyAllAccess, key), 0);
  EXPECT_EQ(source.Query(key, "KERNEL\\CPUUsage", type, &cpu, size), 0);
  EXPECT_EQ(source.Close(key), 0);
  EXPECT_EQ(cpu, 0) << "the counter has only just started";
  // The CPU share is taken between two readings, so some time has to pass after the start.
  Sleep(100);

  // No values in the registry: every figure comes from the NT calls.
  const Readings nt = Sample(source);
  EXPECT_GE(nt.Cpu, 0);
  EXPECT_LE(nt.Cpu, 100);
  EXPECT_GE(nt.Locked, 0);
  EXPECT_GE(nt.Swap, 0);
  EXPECT_GT(nt.Memory.TotalPhys, 0);
  EXPECT_GT(nt.Memory.AvailPhys, 0);
  EXPECT_LE(nt.Memory.AvailPhys, nt.Memory.TotalPhys);

  // The Windows 9x counters as the system would set them; swap stays the NT figure.
  SetCounter("KERNEL\\CPUUsage", 37);
  // Stored as a 4-byte DWORD but read into 8 bytes by Sample, so the source has to widen it.
  SetCounter("VMM\\cpgLocked", 4096000);
  const Readings mixed = Sample(source);
  // Removed ahead of the checks, so that other users of the shared registry see the made-up values
  // as briefly as possible.
  RemoveCounter("KERNEL\\CPUUsage");
  RemoveCounter("VMM\\cpgLocked");
  EXPECT_EQ(mixed.Cpu, 37);
  EXPECT_EQ(mixed.Locked, 4096000);
  EXPECT_GE(mixed.Swap, 0);

  size = 4;
  ASSERT_EQ(source.Open(kStop, kKeyAllAccess, key), 0);
  EXPECT_EQ(source.Query(key, "KERNEL\\CPUUsage", type, &cpu, size), 0);
  EXPECT_EQ(source.Close(key), 0);
}

TEST(RegistryPerfSourceTest, UnknownKeysAndNamesAndHandlesFail) {
  RegistryPerfSource source;
  PerfKey key = 0;
  EXPECT_NE(source.Open("PerfStats\\Nothing", kKeyRead, key), 0);
  ASSERT_EQ(source.Open(kRead, kKeyRead, key), 0);
  uint32_t type = 0, size = 4;
  int32_t value = 0;
  EXPECT_NE(source.Query(key, "KERNEL\\Nothing", type, &value, size), 0);
  EXPECT_EQ(source.Close(key), 0);
  // The key variable still holds the old handle, which must be refused once closed, by Close and
  // Query alike.
  EXPECT_NE(source.Close(key), 0);
  EXPECT_NE(source.Query(key, "KERNEL\\CPUUsage", type, &value, size), 0);
}

TEST(RegistryPerfSourceTest, AQueryCopiesNoMoreThanItIsHanded) {
  RegistryPerfSource source;
  PerfKey key = 0;
  ASSERT_EQ(source.Open(kRead, kKeyRead, key), 0);
  // The filler shows any write past the four bytes offered.
  unsigned char bytes[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  uint32_t type = 0, size = 4;
  EXPECT_NE(source.Query(key, "VMM\\cpgLocked", type, bytes, size), 0) << "an 8-byte reading in 4 bytes";
  // The refused query still reports the size it needs.
  EXPECT_EQ(size, 8u);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(bytes[i], 0xAA) << i;
  source.Close(key);
}

}  // namespace
