// The sampler on the headless backend's fake source and settable clock: when
// it samples, what a failed open leaves alone, the query sizes it hands, and
// the seven figures it derives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/backends/headless/Headless.h"
#include "stats/modApi.h"
#include "stats/modVars.h"

namespace {

using modVars::SystemStats;

constexpr int64_t kGiB = int64_t{1} << 30;

// The order here is the one the record's braced initialisers in this file use, so Fields(record)
// == Fields(expected) compares all seven figures in one check.
auto Fields(const modVars::SystemStatsRecord& s) {
  return std::tuple(s.CpuUsage, s.MemFreePct, s.MemFree, s.MemOsPct, s.MemOs, s.SwapPct, s.SwapSize);
}

class SamplerTest : public testing::Test {
 protected:
  // The sampler keeps its state in globals that outlive a test, so each test resets them. With
  // LastReadTime at 0 and the clock at 1000 s, the first SampleStats call is already due.
  void SetUp() override {
    hb = &platform::headless::Install();
    modApi::MemStatus = {};
    modApi::PerfKey = 0;
    modApi::PerfDataSize = 0;
    modApi::LastReadTime = 0;
    SystemStats = {};
    hb->Perf.Memory = {4 * kGiB, kGiB};
    hb->SetClock(1000.0);
  }
  // A sample reads the memory status once and a failed open never gets that far, so this counts
  // completed samples, not calls.
  int Samples() const { return hb->Perf.MemoryCalls; }

  platform::headless::HeadlessBackend* hb = nullptr;
};

TEST_F(SamplerTest, SamplesWhenHalfASecondHasPassedEitherWay) {
  struct Step {
    double Clock;
    bool Samples;
  };
  // The steps build on one another: each is measured from the last sample taken, not from the last
  // call. The refused call at 1000.49 leaves LastReadTime at 1000.0, so 1000.5 is exactly 0.5 s
  // later and samples. After 86399.9 the clock reads 0.1, and the size of the difference, about
  // 86400, makes the call due.
  const Step steps[] = {
      {0.3, false},      // the first call is held back only within 0.5 s after midnight
      {0.5, true},       //
      {0.99, false},     // 0.49 s
      {1000.0, true},    //
      {1000.49, false},  //
      {1000.5, true},    // exactly 0.5 s
      {86399.9, true},   //
      {0.1, true},       // across midnight the difference is large
      {0.4, false},      // then the usual pace again
      {0.7, true},       //
  };
  for (const Step& s : steps) {
    hb->SetClock(s.Clock);
    const int before = Samples();
    modApi::SampleStats();
    EXPECT_EQ(Samples() > before, s.Samples) << "at " << s.Clock;
  }
}

TEST_F(SamplerTest, LastReadTimeIsReadAfterTheSample) {
  // The check for being due reads 1000.0 and the reading taken after the sample gets 1000.25.
  // Storing the first reading instead would leave 1000.0. Both values are exact in a float, so
  // plain equality holds.
  hb->ClockStep = 0.25;  // each reading of the clock moves it on
  modApi::SampleStats();
  EXPECT_EQ(modApi::LastReadTime, 1000.25f);
}

TEST_F(SamplerTest, FailedOpenChangesNothingAndTheNextCallTriesAgain) {
  // Seven different values, so a figure that is cleared, overwritten or swapped with another shows
  // up in the comparison.
  const modVars::SystemStatsRecord before{1, 2, 3, 4, 5, 6, 7};
  SystemStats = before;
  modApi::MemStatus = {11, 12};
  // 990 s before the clock, so the call passes the time check and really reaches the open that
  // fails.
  modApi::LastReadTime = 10;
  modApi::PerfDataSize = 99;
  hb->Perf.FailOpen = true;

  modApi::SampleStats();
  EXPECT_EQ(Fields(SystemStats), Fields(before));
  EXPECT_EQ(modApi::MemStatus.TotalPhys, 11);
  EXPECT_EQ(modApi::MemStatus.AvailPhys, 12);
  EXPECT_EQ(modApi::LastReadTime, 10.0f);
  EXPECT_EQ(modApi::PerfDataSize, 99u);
  // The whole log is one open: after a failure nothing is queried and nothing is closed.
  EXPECT_EQ(hb->Perf.Log, std::vector<std::string>{"open PerfStats\\StatData"});
  EXPECT_EQ(hb->Perf.MemoryCalls, 0);

  hb->Perf.FailOpen = false;
  // Only 0.1 s after the failed try, yet the call is due, because the failure left LastReadTime at
  // 10. Had it stored the time, this call would be held back.
  hb->SetClock(1000.1);  // soon after the failed try
  modApi::SampleStats();
  EXPECT_EQ(Samples(), 1);
  EXPECT_EQ(modApi::LastReadTime, 1000.1f);
}

TEST_F(SamplerTest, FailedOpenMakesStartAndStopDoNothing) {
  for (const auto& call : {std::function<void()>(modApi::PerfStart), std::function<void()>(modApi::PerfStop)}) {
    hb->Perf.Log.clear();
    hb->Perf.FailOpen = true;
    // Differs from the 5 already in the record, so a query made despite the failed open would be
    // noticed.
    hb->Perf.CpuUsage = 77;
    SystemStats.CpuUsage = 5;
    modApi::PerfDataSize = 99;
    call();
    EXPECT_EQ(hb->Perf.Log.size(), 1u);
    EXPECT_EQ(SystemStats.CpuUsage, 5);
    EXPECT_EQ(modApi::PerfDataSize, 99u);
  }
}

TEST_F(SamplerTest, EachQueryIsHandedItsDestinationsWidth) {
  hb->Perf.CpuUsage = 33;
  modApi::PerfStart();
  EXPECT_EQ(SystemStats.CpuUsage, 33);  // kept until the first sample
  modApi::SampleStats();
  modApi::PerfStop();
  // Each open is paired with a close after its queries. The number at the end of a query is the
  // size of its destination in bytes: 4 for the 32-bit CPU figure, 8 for the 64-bit locked and
  // swap amounts. The memory status is read during the sample too but adds no entry to this log.
  const std::vector<std::string> expected = {
      "open PerfStats\\StartStat", "query KERNEL\\CPUUsage 4", "close",
      "open PerfStats\\StatData",  "query KERNEL\\CPUUsage 4", "query VMM\\cpgLocked 8", "query VMM\\cpgSwap 8", "close",
      "open PerfStats\\StopStat",  "query KERNEL\\CPUUsage 4", "close",
  };
  EXPECT_EQ(hb->Perf.Log, expected);
}

TEST_F(SamplerTest, FiguresFromOneSample) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* What;
    int64_t Total, Avail, Locked, Swap;
    int32_t MemFreePct, MemOsPct, SwapPct;
  };
  // Swap is measured against the memory size while it is smaller, and against twice that size from
  // equality on: 65,536,000 of 65,536,000 gives 50. Halves round to even, so 12.5 becomes 12 and
  // 37.5 becomes 38. Dividing first matters: 23,552,000 / 40,960,000 * 100 falls just under 57.5
  // in a double and gives 57, where multiplying first would give 58. With no memory, 0 / 0 yields
  // 0 and 4096 / 0 yields the largest int32_t.
  const Case cases[] = {
      {"swap just below the memory size", 65'536'000, 32'768'000, 6'553'600, 65'535'000, 50, 10, 100},
      {"swap at the memory size halves", 65'536'000, 32'768'000, 6'553'600, 65'536'000, 50, 10, 50},
      {"swap at twice the memory size", 65'536'000, 32'768'000, 6'553'600, 131'072'000, 50, 10, 100},
      {"swap beyond twice exceeds 100", 65'536'000, 32'768'000, 6'553'600, 196'608'000, 50, 10, 150},
      {"no swap", 65'536'000, 32'768'000, 6'553'600, 0, 50, 10, 0},
      {"ties to even, down", 1'048'576, 131'072, 655'360, 1'310'720, 12, 62, 62},
      {"ties to even, up", 1'048'576, 393'216, 393'216, 917'504, 38, 38, 88},
      {"quotient before the factor", 40'960'000, 23'552'000, 0, 0, 57, 0, 0},
      {"beyond 32 bits", 16 * kGiB, 6 * kGiB, 2 * kGiB, 20 * kGiB, 38, 12, 62},
      {"a negative reading compares as signed", 65'536'000, 0, 0, -65'536'000, 0, 0, -100},
      {"no physical memory", 0, 0, 4096, 0, 0, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The clock stays at 1000 for the whole table, so without this reset the second and later
    // cases would not be sampled.
    modApi::LastReadTime = 0;
    hb->Perf.Memory = {c.Total, c.Avail};
    hb->Perf.Locked = c.Locked;
    hb->Perf.Swap = c.Swap;
    hb->Perf.CpuUsage = 42;
    modApi::SampleStats();
    const modVars::SystemStatsRecord expected{42, c.MemFreePct, c.Avail, c.MemOsPct, c.Locked, c.SwapPct, c.Swap};
    EXPECT_EQ(Fields(SystemStats), Fields(expected));
  }
}

}  // namespace
