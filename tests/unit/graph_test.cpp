/*
 * Drives the four trail graphs through the headless backend, which records drawn lines and has a
 * clock the tests set. The graphs are globals, so the fixture attaches and resets them before each
 * test. Points go in through GraphAddPoint and age in GraphFade passes; the tests then compare the
 * recorded lines with the ring's Head, Count and Points. The ring has 121 slots, of which a full
 * trail uses 120, so slot numbers are taken modulo 121.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "graph/modGraph.h"
#include "platform/Toolkit.h"
#include "platform/backends/headless/Headless.h"

namespace platform::headless {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in LineOp's namespace. It
// puts the stream back to decimal for whatever is printed next.
void PrintTo(const LineOp& l, std::ostream* os) {
  *os << "(" << l.X1 << "," << l.Y1 << ")-(" << l.X2 << "," << l.Y2 << ") 0x" << std::hex << l.Color << std::dec;
}
}  // namespace platform::headless

namespace {

using namespace modGraph;
using platform::headless::HeadlessBackend;
using platform::headless::LineOp;

// Colours hold red in the lowest byte, then green, then blue.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kBlack = 0x000000;

// One black, retained plot box the size of the main window's plots.
class PlotForm : public platform::Form {
 public:
  PlotForm() : Form(platform::FormStyle{}) {
    Move(0, 0, 3080, 1160);
    picPlot.AutoRedraw = true;
    picPlot.SetBackColor(0x000000);
    picPlot.Move(0, 0, 3080, 1160);
  }
  platform::PictureBox picPlot{*this};
};

class GraphTest : public testing::Test {
 protected:
  // Without the reset, points from an earlier test in the same process would still be live.
  // GraphAttach comes first and GraphReset leaves the box as it is.
  void SetUp() override {
    form.Load();
    for (TrailGraph* g : {&ProcGraph, &MemGraph, &MemOsGraph, &SwpGraph}) {
      GraphAttach(*g, form.picPlot);
      GraphReset(*g);
    }
  }

  std::vector<LineOp>& Lines() { return HeadlessBackend::Of(form.picPlot).Lines; }

  // The clock is set first because GraphAddPoint stamps the point with the current reading.
  void AddAt(TrailGraph& g, double clock, int32_t x, int32_t y) {
    hb.SetClock(clock);
    GraphAddPoint(g, x, y);
  }

  // The line between two stored points, newer end first, in pixels.
  static LineOp Seg(const TrailPoint& newer, const TrailPoint& older, int32_t colour) {
    // Positions are stored in units of 15 to a pixel, so a point at 150, 300 is drawn at 10, 20.
    return {newer.X / 15, newer.Y / 15, older.X / 15, older.Y / 15, colour};
  }

  // Members are built in the order they are declared, so the backend is installed before the form
  // and its box exist.
  HeadlessBackend& hb = platform::headless::Install();
  PlotForm form;
};

// The second point draws nothing; the segment first appears in a fade pass. From the third point
// on, adding a point draws its segment at once.
TEST_F(GraphTest, FreshTrailLeavesItsFirstSegmentToTheFadePass) {
  AddAt(ProcGraph, 100, 0, 150);
  AddAt(ProcGraph, 100, 150, 300);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(ProcGraph.Count, 2);

  GraphFade(ProcGraph);
  const LineOp first{10, 20, 0, 10, kRed};
  EXPECT_EQ(Lines(), std::vector<LineOp>{first});

  AddAt(ProcGraph, 100, 300, 150);
  const LineOp second{20, 10, 10, 20, kRed};
  EXPECT_EQ(Lines(), (std::vector<LineOp>{first, second}));
  EXPECT_EQ(ProcGraph.Count, 3);
}

TEST_F(GraphTest, ResetGivesBaseColourAndEmptiesWithoutDrawing) {
  const struct {
    TrailGraph* Graph;
    int32_t Base;
  } cases[] = {{&ProcGraph, 0x0000FF}, {&MemGraph, 0xFFFF00}, {&MemOsGraph, 0x00FF00}, {&SwpGraph, 0xFF0000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Base);
    for (int i = 0; i < 3; ++i) AddAt(*c.Graph, 100, 150 * i, 300);
    // Head and Color are moved off their reset values, so the checks below fail if GraphReset
    // leaves either alone.
    c.Graph->Head = 7;
    c.Graph->Color = 0x123456;
    Lines().clear();
    const int clears = HeadlessBackend::Of(form.picPlot).Clears;

    GraphReset(*c.Graph);
    EXPECT_EQ(c.Graph->Count, 0);
    EXPECT_EQ(c.Graph->Head, 0);
    EXPECT_EQ(c.Graph->Color, c.Base);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(HeadlessBackend::Of(form.picPlot).Clears, clears);
    EXPECT_EQ(c.Graph->Points[1].X, 150);  // stored points stay, no longer live
  }
}

enum class Outcome { Keep, Fade, Expire };

// The age is the elapsed time rounded to whole seconds, halves to even: 0 keeps the segment, 1 to
// 3 fade it, 4 or more drops it. Midnight is bridged, so from 86399.5 to 2.0 is 2.5 s, age 2. A
// clock set back a whole second expires the segment, while a quarter second still rounds to 0.
TEST_F(GraphTest, AgeOfNewerEndDecidesKeepFadeOrExpire) {
  const struct {
    const char* Name;
    double Stamp;  // both points of a two-point trail
    double Now;
    // Shows that a pass reads the clock twice for a segment: at 103.49 the age is 3, but the next
    // reading, 103.51, gives 4 and the segment expires.
    double Step;   // clock advance per reading during the pass
    Outcome Want;
  } cases[] = {
      {"0.49 s", 100, 100.49, 0, Outcome::Keep},
      {"0.5 s rounds to even, age 0", 100, 100.5, 0, Outcome::Keep},
      {"0.51 s", 100, 100.51, 0, Outcome::Fade},
      {"3.25 s, age 3", 100, 103.25, 0, Outcome::Fade},
      {"3.4999 s stays age 3 in double precision", 100, 103.4999, 0, Outcome::Fade},
      {"3.5 s rounds to even, age 4", 100, 103.5, 0, Outcome::Expire},
      {"4 s", 100, 104, 0, Outcome::Expire},
      {"across midnight, 2.5 s rounds to 2", 86399.5, 2.0, 0, Outcome::Fade},
      {"across midnight, 0.5 s", 86399.75, 0.25, 0, Outcome::Keep},
      {"across midnight, 3.5 s", 86399.0, 2.5, 0, Outcome::Expire},
      {"clock set back a second", 100, 99, 0, Outcome::Expire},
      {"clock set back a quarter second", 100, 99.75, 0, Outcome::Keep},
      {"age 0 at the first reading skips the second", 100, 100.49, 0.02, Outcome::Keep},
      {"second reading decides expiry", 100, 103.49, 0.02, Outcome::Expire},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    GraphReset(ProcGraph);
    AddAt(ProcGraph, c.Stamp, 0, 150);
    AddAt(ProcGraph, c.Stamp, 150, 300);
    Lines().clear();
    hb.SetClock(c.Now);
    hb.ClockStep = c.Step;

    GraphFade(ProcGraph);
    hb.ClockStep = 0;
    const LineOp base{10, 20, 0, 10, kRed};
    // A pass first redraws the segment in its stored colour, then draws over it in the faded
    // colour or in black, so only a kept segment leaves a single line.
    switch (c.Want) {
      case Outcome::Keep:
        EXPECT_EQ(Lines(), std::vector<LineOp>{base});
        EXPECT_EQ(ProcGraph.Count, 2);
        break;
      case Outcome::Fade:
        EXPECT_EQ(Lines(), (std::vector<LineOp>{base, {10, 20, 0, 10, 0x0000F5}}));
        EXPECT_EQ(ProcGraph.Count, 2);
        break;
      case Outcome::Expire:
        // The segment goes, and the lone point left with it.
        EXPECT_EQ(Lines(), (std::vector<LineOp>{base, {10, 20, 0, 10, kBlack}}));
        EXPECT_EQ(ProcGraph.Count, 0);
        // Head moves on by one for the dropped segment; the lone point goes by the count alone.
        EXPECT_EQ(ProcGraph.Head, 1);
        break;
    }
  }
}

// A pass takes 10 from each lit channel: 255 becomes 245 (0xF5), 15 after 24 passes and 5 after
// 25. There it stays, since another 10 would go below zero; channels at 0 stay 0.
TEST_F(GraphTest, EachInstanceFadesItsChannelsDownToFive) {
  const struct {
    TrailGraph* Graph;
    int32_t AfterFirst, After24, Darkest;
  } cases[] = {
      {&ProcGraph, 0x0000F5, 0x00000F, 0x000005},
      {&MemGraph, 0xF5F500, 0x0F0F00, 0x050500},
      {&MemOsGraph, 0x00F500, 0x000F00, 0x000500},
      {&SwpGraph, 0xF50000, 0x0F0000, 0x050000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Darkest);
    AddAt(*c.Graph, 100, 0, 150);
    AddAt(*c.Graph, 100, 150, 300);
    Lines().clear();
    hb.SetClock(101);  // age 1: every pass fades

    std::vector<int32_t> faded;
    for (int pass = 0; pass < 27; ++pass) {
      GraphFade(*c.Graph);
      // Fatal, because the two references below index into this pass's pair of lines.
      ASSERT_EQ(Lines().size(), 2u * (pass + 1));
      const LineOp& before = Lines()[2 * pass];
      const LineOp& after = Lines()[2 * pass + 1];
      // Each pass first draws the colour the previous pass left.
      if (pass > 0) {
        EXPECT_EQ(before.Color, faded.back());
      }
      faded.push_back(after.Color);
    }
    EXPECT_EQ(faded[0], c.AfterFirst);
    EXPECT_EQ(faded[23], c.After24);
    EXPECT_EQ(faded[24], c.Darkest);
    EXPECT_EQ(faded[26], c.Darkest);
    // A segment's colour is kept in its newer point, here slot 1.
    EXPECT_EQ(c.Graph->Points[1].Color, c.Darkest);
  }
}

// The ages round to 5, 4, 3 and 2, so two segments go and two fade. The five points lie in slots
// 119, 120, 0, 1 and 2; dropping two moves Head from 119 to 121 mod 121, which is 0.
TEST_F(GraphTest, PassDropsExpiredSegmentsOldestFirstAndFadesTheRest) {
  ProcGraph.Head = 119;  // the trail crosses the end of the ring
  for (int i = 0; i < 5; ++i) AddAt(ProcGraph, 100 + i, 150 * i, 150 * (1 + i % 2));
  Lines().clear();
  hb.SetClock(105.6);  // newer ends aged 4.6, 3.6, 2.6 and 1.6 s

  GraphFade(ProcGraph);
  const TrailPoint* p[5];
  for (int i = 0; i < 5; ++i) p[i] = &ProcGraph.Points[(119 + i) % 121];
  EXPECT_EQ(Lines(), (std::vector<LineOp>{Seg(*p[1], *p[0], kRed), Seg(*p[1], *p[0], kBlack),
                                          Seg(*p[2], *p[1], kRed), Seg(*p[2], *p[1], kBlack),
                                          Seg(*p[3], *p[2], kRed), Seg(*p[3], *p[2], 0x0000F5),
                                          Seg(*p[4], *p[3], kRed), Seg(*p[4], *p[3], 0x0000F5)}));
  EXPECT_EQ(ProcGraph.Count, 3);
  EXPECT_EQ(ProcGraph.Head, 0);  // the oldest live point is now the third one added
}

TEST_F(GraphTest, PassOnAllExpiredTrailErasesEverySegmentOldestFirst) {
  for (int i = 0; i < 5; ++i) AddAt(ProcGraph, 100 + 0.1 * i, 150 * i, 150 * (1 + i % 2));
  Lines().clear();
  hb.SetClock(110);

  GraphFade(ProcGraph);
  std::vector<LineOp> want;
  for (int i = 1; i < 5; ++i) {
    const TrailPoint& newer = ProcGraph.Points[i];
    const TrailPoint& older = ProcGraph.Points[i - 1];
    want.push_back(Seg(newer, older, kRed));
    want.push_back(Seg(newer, older, kBlack));
  }
  EXPECT_EQ(Lines(), want);
  EXPECT_EQ(ProcGraph.Count, 0);
  EXPECT_EQ(ProcGraph.Head, 4);
  // Black over the same end points has to cover every pixel the red line set, or traces of old
  // trails would stay on the box.
  for (platform::Colour px : HeadlessBackend::Of(form.picPlot).Pixels.Pixels) ASSERT_EQ(px, kBlack);
}

// A point leaves only when a segment expires, so one that never had a segment stays whatever the
// clock says, even when it runs backwards.
TEST_F(GraphTest, LonePointSurvivesEveryFade) {
  AddAt(ProcGraph, 100, 150, 150);
  Lines().clear();
  for (double now : {100.0, 101.0, 104.0, 3700.0, 50.0}) {
    hb.SetClock(now);
    GraphFade(ProcGraph);
    EXPECT_EQ(ProcGraph.Count, 1);
    EXPECT_EQ(ProcGraph.Head, 0);
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(GraphTest, FadeOnEmptyGraphDoesNothing) {
  ProcGraph.Head = 7;
  hb.SetClock(100);
  GraphFade(ProcGraph);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(ProcGraph.Count, 0);
  EXPECT_EQ(ProcGraph.Head, 7);
}

// The new slot is (100 + 30) mod 121 = 9. Its line starts in the base colour, although the point
// it joins has already faded to 5.
TEST_F(GraphTest, NewPointGoesAfterTheNewestAcrossTheRingEnd) {
  ProcGraph.Head = 100;
  ProcGraph.Count = 30;
  ProcGraph.Points[8] = {300, 450, 0x000005, 99.0f};  // the newest live point, (100 + 29) mod 121
  hb.SetClock(100);

  GraphAddPoint(ProcGraph, 600, 150);
  const TrailPoint& p = ProcGraph.Points[9];
  EXPECT_EQ(p.X, 600);
  EXPECT_EQ(p.Y, 150);
  EXPECT_EQ(p.Color, kRed);
  EXPECT_EQ(p.Time, 100.0f);
  EXPECT_EQ(Lines(), (std::vector<LineOp>{{40, 10, 20, 30, kRed}}));
  EXPECT_EQ(ProcGraph.Count, 31);
}

// With 120 live points GraphAddPoint has to make room first, and it repeats fade passes until a
// segment expires.
TEST_F(GraphTest, FullRingWaitsInFadePassesUntilItsOldestSegmentExpires) {
  ProcGraph.Head = 100;
  // 120 points 10 ms apart: the ring is full and no segment has expired yet.
  for (int i = 0; i < 120; ++i) AddAt(ProcGraph, 100 + 0.01 * i, 15 * i, 600);
  ASSERT_EQ(ProcGraph.Count, 120);
  ASSERT_EQ(ProcGraph.Head, 100);
  const float oldestNewerEnd = ProcGraph.Points[101].Time;

  // Every reading moves the clock on, so the passes see time pass; one pass
  // takes far less than the 10 ms between points, so only one segment goes.
  hb.ClockStep = 2e-5;
  // The call returns only because the clock moves; with ClockStep at 0 no segment would ever reach
  // its expiry age.
  GraphAddPoint(ProcGraph, 1800, 300);
  hb.ClockStep = 0;

  const TrailPoint& p = ProcGraph.Points[99];  // (100 + 120) mod 121, the free slot
  EXPECT_EQ(p.X, 1800);
  EXPECT_EQ(p.Y, 300);
  // The new point is stamped after the wait, which lasts until the oldest segment's age rounds to
  // 4, so past 3.5 s.
  EXPECT_GE(p.Time, oldestNewerEnd + 3.5f);
  // One point dropped and one added leave the count as it was.
  EXPECT_EQ(ProcGraph.Count, 120);
  EXPECT_EQ(ProcGraph.Head, 101);
  EXPECT_EQ((ProcGraph.Head + ProcGraph.Count) % 121, 100);  // the dropped point's slot is the free one
}

// SwpGraph moves to a second form's box while ProcGraph stays on the fixture's. Points go in
// alternately, so a box shared between the graphs would show the other's line. Each box gets one
// line, because only the third point draws at once.
TEST_F(GraphTest, EachGraphDrawsOnTheBoxItIsAttachedTo) {
  PlotForm other;
  other.Load();
  GraphAttach(SwpGraph, other.picPlot);
  for (int i = 0; i < 3; ++i) {
    AddAt(ProcGraph, 100, 150 * i, 150);
    AddAt(SwpGraph, 100, 150 * i, 300);
  }
  EXPECT_EQ(Lines(), (std::vector<LineOp>{{20, 10, 10, 10, kRed}}));
  EXPECT_EQ(HeadlessBackend::Of(other.picPlot).Lines, (std::vector<LineOp>{{20, 20, 10, 20, 0xFF0000}}));
}

}  // namespace
