// The /proc performance source: a copy of a real machine's files, files that
// are cut short or garbled, older kernels, and the CPU percentage between two
// readings of a stat file rewritten in a temporary directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ReadFile.h"
#include "platform/services/linux/ProcPerfSource.h"

namespace {

namespace fs = std::filesystem;
using platform::PerfKey;
using platform::ProcPerfSource;

// The three subkeys share one CPU baseline inside the source. kStart takes a new baseline and
// reports 0, kRead reports the usage since the previous reading and becomes the next baseline, and
// kStop reports 0 and drops the baseline. Each of them needs both stat and meminfo to be readable.
constexpr std::string_view kStart = "PerfStats\\StartStat";
constexpr std::string_view kRead = "PerfStats\\StatData";
constexpr std::string_view kStop = "PerfStats\\StopStat";
// meminfo counts in kB and the source answers in bytes. The 64-bit type matters: 24680696 * kKiB
// is about 25 thousand million, far past a 32-bit int.
constexpr int64_t kKiB = 1024;

std::string Fixture(const std::string& name) { return ReadFile(std::string(QUARN_FIXTURES) + "/proc/" + name); }

// Changes the first occurrence only. When `from` is absent the test is marked failed and the text
// comes back unchanged, because replace() at npos would throw and end the whole test.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Queries one value under a fresh key; `ok` is false when the open failed.
template <typename T>
T Read(ProcPerfSource& source, std::string_view subkey, std::string_view name, bool* ok = nullptr) {
  PerfKey key = 0;
  T value{};
  const bool opened = source.Open(subkey, 0, key) == 0;
  // A caller that passes `ok` judges a failed open itself; without it, the failure is recorded
  // here.
  if (ok) *ok = opened;
  else if (!opened) ADD_FAILURE() << "open " << subkey;
  // Returns T's zero without querying, since there is no open key to query. A caller expecting 0
  // must therefore check `ok` or rely on the recorded failure.
  if (!opened) return value;
  // `size` goes in as the room in the buffer and comes back as the size of the value, so it has to
  // be set before each query.
  uint32_t type = 0, size = sizeof value;
  EXPECT_EQ(source.Query(key, name, type, &value, size), 0) << name;
  EXPECT_EQ(size, sizeof value);
  // The type code follows the width: 4 for the 32-bit CPU figure, 11 for the 64-bit memory
  // figures.
  EXPECT_EQ(type, sizeof value == 4 ? 4u : 11u);
  // The key lives for one value only, so two calls of Read are two opens, and for the CPU figure
  // two readings.
  EXPECT_EQ(source.Close(key), 0);
  return value;
}

int32_t Cpu(ProcPerfSource& source, std::string_view subkey) { return Read<int32_t>(source, subkey, "KERNEL\\CPUUsage"); }

// A private /proc whose files a test writes and rewrites.
class ProcDirTest : public testing::Test {
 protected:
  // Leaves a directory holding just a good stat and a good meminfo. It can be called again inside
  // a test to undo what an earlier case did to the files.
  void SetUp() override {
    // The test's name in the path keeps tests that run side by side out of each other's files.
    dir = fs::temp_directory_path() /
          ("quarn-proc-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that died before TearDown left behind. A symbolic link inside is removed
    // itself, not its target.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Write("stat", Fixture("real/stat"));
    Write("meminfo", Fixture("real/meminfo"));
  }
  void TearDown() override { fs::remove_all(dir); }
  // Truncates an existing file, so a rewrite replaces the old text. The stream is a temporary: it
  // is flushed and closed when the statement ends, before a source can read the file.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  // For opens that are expected to fail: it records no failure, and it closes the key when the
  // open succeeds.
  bool Opens(ProcPerfSource& source, std::string_view subkey) {
    PerfKey key = 0;
    if (source.Open(subkey, 0, key) != 0) return false;
    source.Close(key);
    return true;
  }

  fs::path dir;
};

TEST(ProcSourceTest, ReadsTheFilesOfARealMachine) {
  ProcPerfSource source(std::string(QUARN_FIXTURES) + "/proc/real");
  bool ok = false;
  // SUnreclaim + KernelStack + PageTables + Percpu + VmallocUsed + Mlocked; SecPageTables is another line.
  EXPECT_EQ(Read<int64_t>(source, kRead, "VMM\\cpgLocked", &ok), (39988 + 3840 + 1648 + 5952 + 15444 + 15880) * kKiB);
  // Stops here if the open failed, because the swap check below expects 0 and would pass on Read's
  // default value.
  ASSERT_TRUE(ok);
  // Swap in use is SwapTotal less SwapFree.
  EXPECT_EQ(Read<int64_t>(source, kRead, "VMM\\cpgSwap"), 0);
  platform::MemoryStatus m;
  source.GlobalMemoryStatus(m);
  EXPECT_EQ(m.TotalPhys, 24680696 * kKiB);
  EXPECT_EQ(m.AvailPhys, 24288700 * kKiB);
}

TEST(ProcSourceTest, KernelWithoutMemAvailableCannotBeOpened) {
  ProcPerfSource source(std::string(QUARN_FIXTURES) + "/proc/linux-2.6");
  // Even kStart, which the tests use only for the CPU figure, is refused when meminfo lacks a
  // required line.
  for (std::string_view subkey : {kStart, kRead, kStop}) {
    PerfKey key = 0;
    EXPECT_NE(source.Open(subkey, 0, key), 0) << subkey;
  }
}

TEST_F(ProcDirTest, OpenFailsOnAnythingButFullWellFormedFiles) {
  const std::string stat = Fixture("real/stat");
  const std::string meminfo = Fixture("real/meminfo");
  // `Text` tells a missing file (nullopt) from an empty one (""), two cases that must both fail.
  struct Case {
    const char* What;
    const char* File;
    std::optional<std::string> Text;  // none: the file is missing, or a link to LinkTo
    const char* LinkTo = nullptr;
  };
  // Each case spoils one file while the other stays good, so a refused open can be put down to
  // that file. The limit is exact: 9007199254740992 kB is 2^53 * 1024 = 2^63 bytes, one more than
  // an int64_t holds.
  const Case cases[] = {
      {"missing meminfo", "meminfo", std::nullopt},
      {"empty meminfo", "meminfo", ""},
      {"meminfo cut in a number", "meminfo", meminfo.substr(0, meminfo.find("MemAvailable") + 20)},
      {"meminfo cut before MemAvailable", "meminfo", meminfo.substr(0, meminfo.find("MemAvailable"))},
      {"garbage in a value", "meminfo", Replace(meminfo, "24288700 kB", "24288x00 kB")},
      {"negative value", "meminfo", Replace(meminfo, "24680696 kB", "-24680696 kB")},
      {"value without its unit", "meminfo", Replace(meminfo, "24680696 kB", "24680696")},
      {"no physical memory", "meminfo", Replace(meminfo, "24680696 kB", "0 kB")},
      {"bytes beyond 63 bits", "meminfo", Replace(meminfo, "24680696 kB", "9007199254740992 kB")},
      {"beyond 64 bits", "meminfo", Replace(meminfo, "15880 kB", "99999999999999999999999 kB")},
      {"missing stat", "stat", std::nullopt},
      {"empty stat", "stat", ""},
      {"stat cut in the cpu line", "stat", stat.substr(0, 20)},
      {"no cpu line", "stat", stat.substr(stat.find('\n') + 1)},
      {"cpu line of three fields", "stat", "cpu  1 2 3\n"},
      {"garbage in the cpu line", "stat", "cpu  1 2 3 4x 5\n"},
      {"stat beyond a MiB", "stat", stat + "intr " + std::string(1 << 20, '7') + "\n"},
      {"endless stat", "stat", std::nullopt, "/dev/zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Puts both files back, so the damage of the previous case does not reach this one.
    SetUp();
    // Also needed before the link is made, as create_symlink fails on a name that exists.
    fs::remove(dir / c.File);
    if (c.Text) Write(c.File, *c.Text);
    else if (c.LinkTo) fs::create_symlink(c.LinkTo, dir / c.File);
    // A new source for each case, so nothing read earlier can stand in for the spoilt file.
    ProcPerfSource source(dir.string());
    for (std::string_view subkey : {kStart, kRead, kStop}) EXPECT_FALSE(Opens(source, subkey)) << subkey;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    platform::MemoryStatus m{1, 1};
    source.GlobalMemoryStatus(m);
    // Holds for the stat cases too: a bad stat alone makes the memory figures 0, though meminfo is
    // good.
    EXPECT_EQ(m.TotalPhys, 0);
  }
}

TEST_F(ProcDirTest, MemoryFiguresFromOlderAndNewerKernelsAndOddValues) {
  // The two lines an open cannot do without. Any other field a case leaves out counts as 0.
  const std::string mem = "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n";
  // 2^53 - 1 kB is 2^63 - 1024 bytes. One such field fits, but the sum of two does not.
  const std::string largest = " 9007199254740991 kB\n";  // the most bytes that fit 63 bits, in kB
  struct Case {
    const char* What;
    std::string Meminfo;
    int64_t Locked, Swap, Available;  // bytes
  };
  // The locked fields are distinct powers of two, so a wrong sum shows which field was lost or
  // counted twice: 1+2+4+8+16+32 = 63, and without SUnreclaim and Percpu 2+4+16+32 = 54. Swap is
  // 1000 - 400 = 600, and 0 rather than negative when more is free than exists. Available memory
  // is capped at the total.
  const Case cases[] = {
      {"every field", mem + "SUnreclaim: 1 kB\nKernelStack: 2 kB\nPageTables: 4 kB\nPercpu: 8 kB\nVmallocUsed: 16 kB\n"
                      "Mlocked: 32 kB\nSwapTotal: 1000 kB\nSwapFree: 400 kB\n", 63 * kKiB, 600 * kKiB, 1024 * kKiB},
      {"no Percpu nor SUnreclaim (3.x)", mem + "KernelStack: 2 kB\nPageTables: 4 kB\nVmallocUsed: 16 kB\nMlocked: 32 kB\n",
       54 * kKiB, 0, 1024 * kKiB},
      {"look-alike names are other lines", mem + "SecPageTables: 100 kB\nPageTables: 4 kB\nMlocked2: 7 kB\n", 4 * kKiB, 0,
       1024 * kKiB},
      {"more swap free than swap", mem + "SwapTotal: 100 kB\nSwapFree: 200 kB\n", 0, 0, 1024 * kKiB},
      {"tabs and no padding", mem + "Mlocked:\t5 kB\nSwapTotal:9 kB\n", 5 * kKiB, 9 * kKiB, 1024 * kKiB},
      {"more available than there is", "MemTotal: 2048 kB\nMemAvailable: 4096 kB\n", 0, 0, 2048 * kKiB},
      {"a sum beyond 63 bits stops at the largest", mem + "SUnreclaim:" + largest + "KernelStack:" + largest +
           "PageTables:" + largest + "Percpu:" + largest + "VmallocUsed:" + largest + "Mlocked:" + largest,
       std::numeric_limits<int64_t>::max(), 0, 1024 * kKiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Write("meminfo", c.Meminfo);
    ProcPerfSource source(dir.string());
    EXPECT_EQ(Read<int64_t>(source, kRead, "VMM\\cpgLocked"), c.Locked);
    EXPECT_EQ(Read<int64_t>(source, kRead, "VMM\\cpgSwap"), c.Swap);
    platform::MemoryStatus m;
    source.GlobalMemoryStatus(m);
    EXPECT_EQ(m.TotalPhys, 2048 * kKiB);
    EXPECT_EQ(m.AvailPhys, c.Available);
  }
}

TEST_F(ProcDirTest, CpuUsageBetweenTwoReadings) {
  // Usage is the growth of the busy fields over the growth of all of them. In the first case user
  // and system grow by 50 each and idle by 300: 100 / 400 = 25 %. Guest time is already in user,
  // so adding it again would turn 50 / 100 into 100 / 150.
  struct Case {
    const char* What;
    const char* Before;
    const char* After;
    // A half goes to the even neighbour: 12.5 to 12, 37.5 to 38. With no growth at all the answer
    // is 0.
    int32_t Usage;
  };
  //                        user nice system idle iowait irq softirq steal guest guest_nice
  const Case cases[] = {
      {"a quarter busy", "cpu  100 0 100 800 0 0 0 0 0 0", "cpu  150 0 150 1100 0 0 0 0 0 0", 25},
      {"iowait is idle", "cpu  0 0 0 0 0 0 0 0 0 0", "cpu  100 0 0 200 100 0 0 0 0 0", 25},
      {"nice, irq, softirq, steal are busy", "cpu  0 0 0 0 0 0 0 0 0 0", "cpu  0 10 0 60 0 10 10 10 0 0", 40},
      {"guest time is inside user", "cpu  0 0 0 0 0 0 0 0 0 0", "cpu  50 0 0 50 0 0 0 0 50 0", 50},
      {"12.5 goes to 12", "cpu  0 0 0 0 0 0 0 0 0 0", "cpu  1 0 0 7 0 0 0 0 0 0", 12},
      {"37.5 goes to 38", "cpu  0 0 0 0 0 0 0 0 0 0", "cpu  3 0 0 5 0 0 0 0 0 0", 38},
      {"no time passed", "cpu  5 5 5 5 5 5 5 5 0 0", "cpu  5 5 5 5 5 5 5 5 0 0", 0},
      {"four fields of an old kernel", "cpu  100 0 100 800", "cpu  200 0 100 1100", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The baseline lives in the source, so a new one keeps the cases independent.
    ProcPerfSource source(dir.string());
    // The cpu0 line follows with other counters; mixing it into the total would change the
    // percentages.
    Write("stat", std::string(c.Before) + "\ncpu0 1 2 3 4\n");
    EXPECT_EQ(Cpu(source, kStart), 0);
    Write("stat", std::string(c.After) + "\ncpu0 9 9 9 9\n");
    EXPECT_EQ(Cpu(source, kRead), c.Usage);
  }
}

TEST_F(ProcDirTest, EachReadingIsTheBaselineOfTheNextUntilStopped) {
  struct Step {
    const char* Stat;
    std::string_view Subkey;
    std::optional<int32_t> Usage;  // none: the query fails and leaves the value alone
  };
  // The order matters, as each step is measured against the one before it. Step 2: user +50, idle
  // +50, so 50 %. Step 4, after the restart at 60/240: +10 and +30, so 25 %. Step 5: +30 and 0, so
  // 100 %. Step 7 would be 100 % too, had the stop not dropped the baseline.
  const Step steps[] = {
      {"cpu  0 0 0 100\n", kRead, 0},      // never started: the first reading starts it
      {"cpu  50 0 0 150\n", kRead, 50},    //
      {"cpu  60 0 0 240\n", kStart, 0},    // a start takes a new baseline
      {"cpu  70 0 0 270\n", kRead, 25},    //
      {"cpu  100 0 0 270\n", kRead, 100},  // against the previous reading
      {"cpu  200 0 0 300\n", kStop, 0},    //
      {"cpu  300 0 0 300\n", kRead, 0},    // stopped: starts again
      {"cpu  350 0 0 350\n", kRead, 50},   //
      {"cpu  380 0 0 250\n", kRead, {}},   // idle ran backwards: no reading (not 100 %),
      {"cpu  390 0 0 260\n", kRead, 50},   //   and a new baseline
      {"cpu  380 0 0 300\n", kRead, {}},   // so did user
      {"cpu  380 0 0 400\n", kRead, 0},    //
  };
  // One source for all steps. The baseline outlives the keys, which are closed after every step.
  ProcPerfSource source(dir.string());
  for (const Step& s : steps) {
    Write("stat", s.Stat);
    PerfKey key = 0;
    // The open succeeds even when a counter ran backwards; only the CPU query fails then.
    ASSERT_EQ(source.Open(s.Subkey, 0, key), 0) << s.Stat;
    // No percentage is negative, so any write to `usage` can be told from this value.
    constexpr int32_t kUntouched = -7;
    int32_t usage = kUntouched;
    uint32_t type = 0, size = sizeof usage;
    const bool read = source.Query(key, "KERNEL\\CPUUsage", type, &usage, size) == 0;
    source.Close(key);
    EXPECT_EQ(read ? std::optional<int32_t>(usage) : std::nullopt, s.Usage) << s.Stat << s.Subkey;
    if (!read) {
      EXPECT_EQ(usage, kUntouched) << s.Stat;
    }
  }
}

TEST(ProcSourceTest, QueryCopiesNoMoreThanItIsHanded) {
  ProcPerfSource source(std::string(QUARN_FIXTURES) + "/proc/real");
  PerfKey key = 0;
  ASSERT_EQ(source.Open(kRead, 0, key), 0);
  struct Case {
    const char* Name;
    uint32_t SizeIn;
    bool Found;
    uint32_t SizeOut, Type;
    std::size_t Copied;
  };
  // A buffer that is too small gets as many bytes as it holds, and the call fails but still
  // reports the full size and the type: cpgLocked into 4 bytes copies 4 and reports 8. An unknown
  // name leaves size and type as they were passed.
  const Case cases[] = {
      {"KERNEL\\CPUUsage", 4, true, 4, 4, 4},
      {"VMM\\cpgLocked", 8, true, 8, 11, 8},
      {"VMM\\cpgLocked", 4, true, 8, 11, 4},
      {"VMM\\cpgSwap", 0, true, 8, 11, 0},
      {"VMM\\cpgNothing", 8, false, 8, 0, 0},
  };
  constexpr unsigned char kGuard = 0xA5;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " into " + std::to_string(c.SizeIn));
    // Twice the largest value, so a write past the stated size lands on guard bytes and is seen
    // below.
    unsigned char buffer[16];
    std::memset(buffer, kGuard, sizeof buffer);
    uint32_t type = 0, size = c.SizeIn;
    const int32_t result = source.Query(key, c.Name, type, buffer, size);
    EXPECT_EQ(result == 0, c.Found && c.SizeIn >= c.SizeOut);
    EXPECT_EQ(size, c.SizeOut);
    EXPECT_EQ(type, c.Type);
    for (std::size_t i = c.Copied; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], kGuard) << "byte " << i;
  }
  // The low half of the locked figure, as a little-endian reader expects.
  int64_t whole = 0;
  uint32_t type = 0, size = 8;
  source.Query(key, "VMM\\cpgLocked", type, &whole, size);
  int32_t low = 0;
  // The query before may have changed `size`, so it is set again to the room in `low`.
  size = 4;
  source.Query(key, "VMM\\cpgLocked", type, &low, size);
  // The cast keeps the low 32 bits, which are the first four bytes in little-endian order. That
  // short query fails, yet its bytes are there.
  EXPECT_EQ(low, static_cast<int32_t>(whole));

  EXPECT_EQ(source.Close(key), 0);
  uint32_t value = 0;
  // Room enough for the CPU figure, so the refusal below comes from the closed key and not from
  // the size.
  size = 4;
  EXPECT_NE(source.Query(key, "KERNEL\\CPUUsage", type, &value, size), 0) << "a closed key";
  EXPECT_NE(source.Close(key), 0);
  EXPECT_NE(source.Open("PerfStats\\Other", 0, key), 0);
}

}  // namespace
