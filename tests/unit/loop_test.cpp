// The monitoring loop on the headless backend: which iterations sample, the
// pens' sweep and heights, and every way out of the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "MainWindowFixture.h"
#include "app/modMain.h"
#include "graph/modGraph.h"

namespace {

using platform::headless::HeadlessBackend;
using platform::headless::ProcessEnded;

class LoopTest : public MainWindowTest {
 protected:
  // Counts openings of the StatData key in the backend's log, taken as one for each sample. The
  // count is a running total, so a caller that wants a single iteration compares it with the value
  // before.
  int Samples() const {
    int n = 0;
    for (const std::string& line : hb->Perf.Log) n += line == "open PerfStats\\StatData";
    return n;
  }
};

TEST_F(LoopTest, SamplesAtHalfSecondIntervalsOnTheAbsoluteDifference) {
  // The clock each iteration starts with, and whether that iteration samples.
  struct Step {
    double Clock;
    bool Samples;
  };
  // Each clock is compared with that of the last sample, not of the last iteration: 1000.99 is
  // 0.49 s after 1000.5 and is passed over, while 1001.0 is exactly 0.5 s after it and samples. At
  // 0.1 the plain difference is -86399.8, so only its absolute value lets sampling go on after
  // midnight.
  const Step steps[] = {
      {1000.0, true},    // LastSampleTime starts at 0
      {1000.49, false},  //
      {1000.5, true},    // exactly 0.5 s
      {1000.99, false},  // 0.49 s
      {1001.0, true},    //
      {86399.9, true},   // far ahead
      {0.1, true},       // across midnight the difference is large
      {0.4, false},      //
  };
  std::vector<bool> sampled;
  hb->SetClock(steps[0].Clock);
  int before = 0;
  // The callback runs in the event processing that ends an iteration, after its pause. It can
  // therefore see whether that iteration sampled, and the clock it sets is the one the next
  // iteration reads.
  Run(std::size(steps), [&](int i) {
    sampled.push_back(Samples() > before);
    before = Samples();
    if (i + 1 < static_cast<int>(std::size(steps))) hb->SetClock(steps[i + 1].Clock);
  });
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(sampled[i], steps[i].Samples) << "iteration " << i << " at " << steps[i].Clock;
}

// With the last sample time starting at 0, a clock of 0.3 is under half a second away, so the
// first iteration takes no sample. The pen still moves one step of 33.
TEST_F(LoopTest, LoopStartedJustAfterMidnightBeginsWithAPlainTick) {
  hb->SetClock(0.3);
  Run(1, [](int) {});
  EXPECT_EQ(Samples(), 0);
  EXPECT_EQ(form->State.ProcX, 33);
}

TEST_F(LoopTest, PensSweep91PointsThenWrapAndClearThePlot) {
  std::vector<int32_t> xs;
  std::vector<int> clears;
  const int before = HeadlessBackend::Of(form->picProc).Clears;
  // Entry i holds the state after tick i + 1, so 93 iterations cover the 91 points of a sweep (33
  // to 3003), the wrap, and one tick more. The trail then holds two points, from the last two
  // ticks.
  Run(93, [&](int) {
    xs.push_back(form->State.ProcX);
    clears.push_back(HeadlessBackend::Of(form->picProc).Clears - before);
    EXPECT_EQ(form->State.MemX, form->State.ProcX);
    EXPECT_EQ(form->State.MemOsX, form->State.ProcX);
    EXPECT_EQ(form->State.SwpX, form->State.ProcX);
  });
  for (int i = 0; i < 91; ++i) EXPECT_EQ(xs[i], 33 * (i + 1)) << i;
  EXPECT_EQ(xs[90], 3003);
  EXPECT_EQ(clears[90], 0);
  EXPECT_EQ(xs[91], 33);  // the tick after 3003 clears, resets and draws at 33
  EXPECT_EQ(clears[91], 1);
  EXPECT_EQ(xs[92], 66);
  EXPECT_EQ(modGraph::ProcGraph.Count, 2);  // the trail started again
}

TEST_F(LoopTest, HeightsFollowThePercentagesRoundedDown) {
  struct Case {
    int32_t Cpu;
    int64_t AvailMiB;   // of 1000 MiB
    int64_t LockedMiB;  // memory the system holds
    int64_t SwapMiB;
    int32_t ProcY, MemY, MemOsY, SwpY;
  };
  // A percentage p puts the pen at 1100 - 10.5p on the processor plot and 1250 - 10.5p on the
  // others, rounded down: 37 gives 711.5, so 711. Swap is measured against the memory size while
  // below it, so 10 of 1000 MiB is 1 %; from the memory size up it is measured against twice that,
  // so 1000 is 50 % (725) and 1500 is 75 % (462.5, so 462).
  const Case cases[] = {
      {0, 0, 0, 0, 1100, 1250, 1250, 1250},
      {1, 10, 10, 10, 1089, 1239, 1239, 1239},  // 1089.5 and 1239.5 round down
      {100, 1000, 1000, 1000, 50, 200, 200, 725},  // a swap at the memory size counts on the doubled scale
      {37, 500, 250, 1500, 711, 725, 987, 462},
  };
  for (const Case& c : cases) {
    Restart();
    hb->Perf.CpuUsage = c.Cpu;
    hb->Perf.Memory = {1000 * kMiB, c.AvailMiB * kMiB};
    hb->Perf.Locked = c.LockedMiB * kMiB;
    hb->Perf.Swap = c.SwapMiB * kMiB;
    Run(1, [](int) {});
    EXPECT_EQ(form->State.ProcY, c.ProcY) << c.Cpu;
    EXPECT_EQ(form->State.MemY, c.MemY) << c.AvailMiB;
    EXPECT_EQ(form->State.MemOsY, c.MemOsY) << c.LockedMiB;
    EXPECT_EQ(form->State.SwpY, c.SwpY) << c.SwapMiB;
  }
}

// The four iterations start within 0.24 s, so only the first one samples. Its 50 % gives 1100 -
// 525 = 575, and the later ticks must repeat that height whatever the counter reads by then.
TEST_F(LoopTest, PlainTicksKeepThePensLevel) {
  hb->Perf.CpuUsage = 50;
  std::vector<int32_t> ys;
  Run(4, [&](int i) {
    ys.push_back(form->State.ProcY);
    hb->Perf.CpuUsage = 90 + i;  // a new reading shows only at the next sample
  });
  EXPECT_EQ(ys, (std::vector<int32_t>{575, 575, 575, 575}));
}

TEST_F(LoopTest, TrailsAreDrawnInTheirColours) {
  Run(12, [](int) {});
  struct Plot {
    platform::PictureBox& Box;
    platform::Colour Colour;
  };
  for (const Plot& p : {Plot{form->picProc, 0x0000FF}, Plot{form->picMem, 0xFFFF00}, Plot{form->picMemOs, 0x00FF00},
                        Plot{form->picSwp, 0xFF0000}}) {
    const auto& lines = HeadlessBackend::Of(p.Box).Lines;
    // Stops here on an empty list, since back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().Color, p.Colour);
  }
  EXPECT_TRUE(HeadlessBackend::Of(form->picMem).Options.Retained);
  EXPECT_FALSE(HeadlessBackend::Of(form->picProc).Options.Retained);
}

// A press in the loop's pause is handled when it comes, between two passes;
// the passes go on at their pace.
TEST_F(LoopTest, APressInThePauseIsHandledWhenItComesAndThePassesKeepTheirPace) {
  const int x = platform::TwipsToPixels(static_cast<float>(form->imgMin.Left())) + 3;
  const int y = platform::TwipsToPixels(static_cast<float>(form->imgMin.Top())) + 3;
  hb->QueueMouseAfter(30, platform::InputEvent::Kind::MouseDown, *form, x, y);
  struct Pump {
    int Ms;
    int32_t ProcX;
    bool Pressed;  // before the pump delivers anything
  };
  std::vector<Pump> pumps;
  const double start = hb->MonotonicSeconds();
  Run(4, [&](int) {
    pumps.push_back({static_cast<int>(std::lround((hb->MonotonicSeconds() - start) * 1000)), form->State.ProcX,
                     HeadlessBackend::Of(form->imgMin).Picture == form->imgMinDn.GetPicture().Native()});
  });
  // The press arrives 30 ms into the first 80 ms pause and causes an extra pump there, still
  // showing the old picture because the callback records before delivery. The pause then runs only
  // its remaining 50 ms, so the pen is still at 33 at 80 ms, and the next passes come at 160 and
  // 240 ms.
  const std::vector<Pump> expected = {{30, 33, false}, {80, 33, true}, {160, 66, true}, {240, 99, true}};
  ASSERT_EQ(pumps.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pumps[i].Ms, expected[i].Ms) << i;
    EXPECT_EQ(pumps[i].ProcX, expected[i].ProcX) << i;
    EXPECT_EQ(pumps[i].Pressed, expected[i].Pressed) << i;
  }
  // Only a press was queued, so no release has ended the mouse capture; it must not last into the
  // next test.
  platform::ReleaseCapture();
}

TEST_F(LoopTest, OnlyTheProcessorPlotKeepsNoDrawing) {
  struct Case {
    const platform::PictureBox& Box;
    bool Retained;
  };
  for (const Case& c : {Case{form->picProc, false}, Case{form->picMem, true}, Case{form->picMemOs, true},
                        Case{form->picSwp, true}}) {
    EXPECT_EQ(HeadlessBackend::Of(c.Box).Options.Retained, c.Retained) << c.Box.Left() << "," << c.Box.Top();
    // A Paint handler has to be present exactly on the boxes that retain their drawing. A change
    // to one property needs the matching change to the other.
    EXPECT_EQ(static_cast<bool>(c.Box.Paint), c.Retained) << c.Box.Left() << "," << c.Box.Top();
  }
}

// StartStat() returns to the test only through the ProcessEnded exception, so each request has to
// arrive from inside the loop, by way of OnPump. File number 1 is opened beforehand to stand as
// the running log.
TEST_F(LoopTest, EveryWayOutStopsTheCounterClosesTheLogAndEnds) {
  const auto path = std::filesystem::temp_directory_path() / "quarn-loop-test.log";
  const std::function<void()> requests[] = {
      [this] { hb->QueueClose(*form); },  // the window manager's close
      [this] { hb->QueueTerminate(); },   // a signal, or the display gone
  };
  for (const auto& request : requests) {
    Restart();
    ASSERT_TRUE(platform::FileOpenOutput(1, path.string()));
    hb->OnPump = request;
    EXPECT_THROW(form->StartStat(), ProcessEnded);
    EXPECT_EQ(hb->Perf.Log.back(), "close");
    // The stop key's opening comes third from the end, so the order is checked too: the counter is
    // stopped before the closing entry is logged.
    EXPECT_EQ(hb->Perf.Log[hb->Perf.Log.size() - 3], "open PerfStats\\StopStat");
    EXPECT_TRUE(platform::FileOpenOutput(1, path.string())) << "file number 1 was left open";
    platform::FileClose(1);
    hb->OnPump = nullptr;
  }
  std::filesystem::remove(path);
}

// The separator is passed in, so the rules for both kinds of path can be checked on either system.
// A directory that already ends in it, such as "/" or "C:\", gets no second one.
TEST(AppDirTest, OneSeparatorIsAppendedExceptToTheRoot) {
  struct Case {
    const char* Dir;
    char Separator;
    const char* AppDir;
  };
  for (const Case& c : {Case{"/usr/local/bin", '/', "/usr/local/bin/"}, Case{"/", '/', "/"},
                        Case{"C:\\", '\\', "C:\\"}, Case{"C:\\Quarnview", '\\', "C:\\Quarnview\\"}})
    EXPECT_EQ(modMain::MakeAppDir(c.Dir, c.Separator), c.AppDir) << c.Dir;
}

}  // namespace
