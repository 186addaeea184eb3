// The toolkit on the headless backend: mouse events with capture and Click,
// hit testing in z-order, timers, unloading, tooltips, lines and regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/shared/Region.h"
#include "platform/Toolkit.h"
#include "platform/backends/headless/Headless.h"

namespace {

using platform::InputEvent;
using platform::MouseArgs;
using platform::headless::HeadlessBackend;
using Kind = InputEvent::Kind;

// A form with three overlapping controls that writes what its handlers receive into one list, so a
// test can compare both the events and their order.
struct TestForm : platform::Form {
  // Twips count 15 to a pixel here, so the form is 200 pixels square.
  TestForm() : Form(platform::FormStyle{}) { Move(0, 0, 3000, 3000); }
  platform::Label back{*this};
  platform::Image button{*this};
  platform::PictureBox box{*this};
  std::vector<std::string> events;
  int queryUnloads = 0, unloads = 0;

  void Form_QueryUnload() override {
    // Counted before the nested Unload, so a second round of QueryUnload would show as a count of
    // 2.
    ++queryUnloads;
    Unload();  // unloading again while unloading does nothing more
  }
  void Form_Unload() override { ++unloads; }

  // Replaces the control's four handlers with ones that record under the given name. Positions are
  // cut to whole twips. The handlers hold a pointer to this form, which owns the controls and so
  // lives as long as they do.
  void Watch(platform::Control& c, const std::string& name) {
    c.MouseDown = [this, name](const MouseArgs& a) { events.push_back(name + " down " + std::to_string(a.Button)); };
    c.MouseUp = [this, name](const MouseArgs& a) { events.push_back(name + " up " + std::to_string(a.Button)); };
    c.MouseMove = [this, name](const MouseArgs& a) {
      events.push_back(name + " move " + std::to_string(static_cast<int>(a.X)) + "," +
                       std::to_string(static_cast<int>(a.Y)));
    };
    c.Click = [this, name] { events.push_back(name + " click"); };
  }
};

class ToolkitTest : public ::testing::Test {
 protected:
  // Also called by hand in EachKindOfEventReachesItsHandler to start each case afresh, so it must
  // leave nothing over from an earlier form. The backend is installed before the form is built.
  void SetUp() override {
    hb = &platform::headless::Install();
    form = std::make_unique<TestForm>();
    form->back.Move(0, 0, 3000, 3000);
    form->button.Move(300, 300, 600, 600);  // pixels 20..60
    form->box.Move(600, 600, 600, 600);     // pixels 40..80, over the button's corner
    form->Load();
    form->Watch(form->back, "back");
    form->Watch(form->button, "button");
    form->Watch(form->box, "box");
    form->MouseDown = [this](const MouseArgs&) { form->events.push_back("form down"); };
  }
  // Destroys the form before the next SetUp installs a backend again.
  void TearDown() override { form.reset(); }

  // Queues the event and returns; the handlers run later, when the test calls DoEvents or pauses
  // in platform::Sleep. Coordinates are window pixels, not twips.
  void Mouse(Kind kind, int x, int y, int button = 1) { hb->QueueMouse(kind, *form, x, y, button); }

  HeadlessBackend* hb = nullptr;
  std::unique_ptr<TestForm> form;
};

TEST_F(ToolkitTest, ClickOnlyForTheLeftButtonReleasedOverTheControl) {
  struct Case {
    const char* Name;
    int Button;
    int ReleaseX, ReleaseY;
    std::vector<std::string> Events;
  };
  // In the last case the pointer is over the label when the button comes up, but the press
  // captured the mouse for the image, so the move and the release still go there. The position
  // stays relative to the image: (150 - 20) * 15 = 1950. Being released outside, it brings no
  // click.
  const Case cases[] = {
      {"left over", 1, 25, 25, {"button down 1", "button up 1", "button click"}},
      {"right over", 2, 25, 25, {"button down 2", "button up 2"}},
      {"left outside", 1, 150, 150, {"button down 1", "button move 1950,1950", "button up 1"}},
  };
  for (const Case& c : cases) {
    form->events.clear();
    Mouse(Kind::MouseDown, 25, 25, c.Button);
    // A release at 25 is where the press was, so that case needs no move.
    if (c.ReleaseX != 25) Mouse(Kind::MouseMove, c.ReleaseX, c.ReleaseY, 0);
    Mouse(Kind::MouseUp, c.ReleaseX, c.ReleaseY, c.Button);
    platform::DoEvents();
    EXPECT_EQ(form->events, c.Events) << c.Name;
  }
}

TEST_F(ToolkitTest, HitTestingFollowsTheLayers) {
  // Point 45,45 lies in both the image (20 to 60) and the picture box (40 to 80). Point 250,250 is
  // past the label's 200 pixels, so no control is hit and the form's own handler runs.
  struct Case {
    int X, Y;
    const char* Down;
  };
  // The picture box lies above the image where they overlap; the image above the label.
  for (const Case& c : {Case{25, 25, "button down 1"}, Case{45, 45, "box down 1"}, Case{100, 100, "back down 1"},
                        Case{250, 250, "form down"}}) {
    form->events.clear();
    Mouse(Kind::MouseDown, c.X, c.Y);
    // Ends the capture, so that the next case's press is hit tested again instead of going to the
    // same control.
    Mouse(Kind::MouseUp, c.X, c.Y);
    platform::DoEvents();
    ASSERT_FALSE(form->events.empty());
    EXPECT_EQ(form->events.front(), c.Down) << c.X << "," << c.Y;
  }
  form->button.SetVisible(false);
  form->events.clear();
  Mouse(Kind::MouseDown, 25, 25);
  platform::DoEvents();
  EXPECT_EQ(form->events.front(), "back down 1");  // hidden controls take no input
}

TEST_F(ToolkitTest, ReleasingTheCaptureDropsTheUpAndClick) {
  // Takes the place of the handler set by Watch, hence the entry without a button number. Giving
  // up the capture during the press means the release is not delivered, though the pointer is
  // still over the image.
  form->button.MouseDown = [this](const MouseArgs&) {
    form->events.push_back("button down");
    platform::ReleaseCapture();
  };
  Mouse(Kind::MouseDown, 25, 25);
  Mouse(Kind::MouseUp, 25, 25);
  platform::DoEvents();
  EXPECT_EQ(form->events, std::vector<std::string>{"button down"});
}

TEST_F(ToolkitTest, MovesReportTwipsFromTheControlsCorner) {
  // The box starts at pixel 40,40, so the position is (41 - 40) * 15 = 15 and (42 - 40) * 15 = 30.
  Mouse(Kind::MouseMove, 41, 42, 0);
  platform::DoEvents();
  EXPECT_EQ(form->events, std::vector<std::string>{"box move 15,30"});
}

TEST_F(ToolkitTest, TimersFireOnlyInsideEventProcessingAndNeverReenter) {
  platform::TimerControl timer;
  timer.Interval = 250;
  int fired = 0;
  timer.OnTimer = [&] {
    ++fired;
    // Longer than the interval, so the timer is due again when the nested DoEvents runs. Without a
    // guard against re-entry the handler would call itself without end.
    hb->Sleep(300);
    platform::DoEvents();  // the handler's own event processing does not fire it again
  };
  timer.SetEnabled(true);
  // Moving the backend's clock runs no handlers, so four intervals pass here with no tick.
  hb->Sleep(1000);
  EXPECT_EQ(fired, 0);
  platform::DoEvents();
  EXPECT_EQ(fired, 1);  // one tick however many intervals passed
  // The timer is due once more, but disabling it before events are processed drops that tick.
  hb->Sleep(300);
  timer.SetEnabled(false);
  platform::DoEvents();
  EXPECT_EQ(fired, 1);
}

// The loop's pause: a press or a release is handled when it comes, with
// the moves before it; moves alone and timers wait for the event processing
// after the pause, which keeps its length whatever was handled in it.
TEST_F(ToolkitTest, ThePauseHandlesAButtonAsItComesAndKeepsItsLength) {
  // AtMs counts from the moment of queueing, which is also when the pause starts.
  struct Input {
    int AtMs;
    Kind What;
    int X, Y, Button;
  };
  struct Case {
    const char* Name;
    std::vector<Input> Inputs;
    std::vector<int> PumpsAtMs;  // inside the pause
    std::vector<std::string> InPause, After;
  };
  // In the click, the move due at 10 ms waits for the press at 30 ms and is delivered just ahead
  // of it, at (26 - 20) * 15 = 90 and (25 - 20) * 15 = 75 twips; the events are thus pumped at 30
  // and 50 ms. Moves alone cause no pump at all. A press at 100 ms is later than the 80 ms pause,
  // so it appears neither in the pause nor in the event processing right after it.
  const Case cases[] = {
      {"a click",
       {{10, Kind::MouseMove, 26, 25, 0}, {30, Kind::MouseDown, 25, 25, 1}, {50, Kind::MouseUp, 25, 25, 1}},
       {30, 50},
       {"button move 90,75", "button down 1", "button up 1", "button click"},
       {}},
      {"moves alone", {{20, Kind::MouseMove, 26, 25, 0}, {60, Kind::MouseMove, 27, 25, 0}}, {},
       {},
       {"button move 90,75", "button move 105,75"}},
      {"a press after the pause", {{100, Kind::MouseDown, 25, 25, 1}}, {}, {}, {}},
      {"a press at once", {{0, Kind::MouseDown, 25, 25, 1}}, {0}, {"button down 1"}, {}},
  };
  platform::TimerControl timer;
  // Eight intervals fit in the pause, yet the count must be 0 at its end and 1 after the next
  // DoEvents.
  timer.Interval = 10;
  int fired = 0;
  timer.OnTimer = [&] { ++fired; };
  for (const Case& c : cases) {
    form->events.clear();
    for (const Input& in : c.Inputs) hb->QueueMouseAfter(in.AtMs, in.What, *form, in.X, in.Y, in.Button);
    timer.SetEnabled(true);
    fired = 0;
    const double start = hb->MonotonicSeconds();
    std::vector<int> pumps;
    // Notes when events are pumped, in milliseconds from the start of the pause. Rounding is
    // needed because the difference of two doubles may fall just below the whole number.
    hb->OnPump = [&] { pumps.push_back(static_cast<int>(std::lround((hb->MonotonicSeconds() - start) * 1000))); };
    platform::Sleep(80);
    // Cleared before the next DoEvents, so that call is not recorded, and before pumps, which the
    // handler holds by reference, goes out of scope.
    hb->OnPump = nullptr;
    EXPECT_EQ(pumps, c.PumpsAtMs) << c.Name;
    EXPECT_EQ(form->events, c.InPause) << c.Name;
    EXPECT_EQ(fired, 0) << c.Name;
    EXPECT_NEAR(hb->MonotonicSeconds() - start, 0.080, 1e-9) << c.Name;
    form->events.clear();
    platform::DoEvents();
    EXPECT_EQ(form->events, c.After) << c.Name;
    EXPECT_EQ(fired, 1) << c.Name;
    timer.SetEnabled(false);
    // Lets the press queued for 100 ms arrive now, so that it cannot spill into the next case.
    hb->Sleep(100);  // what was due later arrives
    platform::DoEvents();
    // Two cases press without releasing; the capture they leave would send the next case's events
    // to the image.
    platform::ReleaseCapture();
  }
}

TEST_F(ToolkitTest, UnloadRaisesQueryUnloadThenUnloadOnce) {
  // One request to close gives one QueryUnload and one Unload, even though the form's QueryUnload
  // handler calls Unload itself. Calling Unload on the form once it is unloaded raises nothing
  // more.
  hb->QueueClose(*form);
  platform::DoEvents();
  EXPECT_EQ(form->queryUnloads, 1);
  EXPECT_EQ(form->unloads, 1);
  EXPECT_FALSE(form->Loaded());
  form->Unload();
  EXPECT_EQ(form->unloads, 1);
}

TEST_F(ToolkitTest, TooltipShowsAfterTheRestAndHidesOnPress) {
  form->button.ToolTipText = "Закрыть";
  Mouse(Kind::MouseMove, 25, 25, 0);
  platform::DoEvents();
  // 400 ms of rest is too short for the tooltip; with the 150 ms below the rest comes to 550 ms,
  // which is enough.
  hb->Sleep(400);
  platform::DoEvents();
  EXPECT_EQ(hb->TooltipText(), "");
  hb->Sleep(150);
  platform::DoEvents();
  EXPECT_EQ(hb->TooltipText(), "Закрыть");
  Mouse(Kind::MouseDown, 25, 25);
  platform::DoEvents();
  EXPECT_EQ(hb->TooltipText(), "");

  Mouse(Kind::MouseUp, 25, 25);
  // After a press, resting in place does not bring the tooltip back. It takes a new move, here by
  // one pixel, to start another rest.
  hb->Sleep(600);
  platform::DoEvents();
  EXPECT_EQ(hb->TooltipText(), "");
  Mouse(Kind::MouseMove, 26, 25, 0);
  platform::DoEvents();
  hb->Sleep(600);
  platform::DoEvents();
  ASSERT_EQ(hb->TooltipText(), "Закрыть");
  hb->QueueMouse(Kind::Leave, *form, 0, 0, 0);  // the pointer leaves the window
  platform::DoEvents();
  EXPECT_EQ(hb->TooltipText(), "");
}

// The toolkit hands each kind of event to its own handler: each case checks
// what only that handler does, on a fresh form.
TEST_F(ToolkitTest, EachKindOfEventReachesItsHandler) {
  using Events = std::vector<std::string>;
  constexpr platform::Colour kStale = 0x123456;
  // Queue and Reached look up form when they run, not when the table is built, so they work on the
  // fresh form made for each case.
  struct Case {
    Kind What;
    std::function<void()> Queue;    // the event, after what it needs before it
    std::function<void()> Reached;  // expectations met only through its handler
  };
  const Case cases[] = {
      {Kind::MouseDown, [&] { Mouse(Kind::MouseDown, 25, 25); },
       [&] { EXPECT_EQ(form->events, Events{"button down 1"}); }},
      {Kind::MouseMove, [&] { Mouse(Kind::MouseMove, 25, 25, 0); },
       [&] { EXPECT_EQ(form->events, Events{"button move 75,75"}); }},
      {Kind::MouseUp,
       [&] {
         Mouse(Kind::MouseDown, 25, 25);
         Mouse(Kind::MouseUp, 25, 25);
       },
       [&] { EXPECT_EQ(form->events, (Events{"button down 1", "button up 1", "button click"})); }},
      {Kind::Leave,
       [&] {
         // The move starts the rest that would show the tooltip. The 600 ms waited in Reached is
         // long enough for it, so an empty text means the Leave event cancelled it.
         form->button.ToolTipText = "tip";
         Mouse(Kind::MouseMove, 25, 25, 0);
         Mouse(Kind::Leave, 0, 0, 0);
       },
       [&] {
         hb->Sleep(600);
         platform::DoEvents();
         EXPECT_EQ(hb->TooltipText(), "") << "the pointer left before the rest was over";
       }},
      {Kind::Expose,
       [&] {
         form->Show();
         form->back.SetCaption("x");
         // Overwrites the painted window, so that a changed first pixel, which lies in the label's
         // corner, proves the Expose event led to a repaint.
         auto& pixels = HeadlessBackend::Of(*form).Pixels.Pixels;
         std::fill(pixels.begin(), pixels.end(), kStale);
         Mouse(Kind::Expose, 0, 0, 0);
       },
       [&] { EXPECT_NE(HeadlessBackend::Of(*form).Pixels.Pixels[0], kStale) << "the label was painted again"; }},
      {Kind::Visibility, [&] { hb->QueueVisibility(*form, false); }, [&] { EXPECT_TRUE(form->Hidden()); }},
      {Kind::CloseRequest, [&] { hb->QueueClose(*form); }, [&] { EXPECT_EQ(form->unloads, 1); }},
      {Kind::Terminate, [&] { hb->QueueTerminate(); }, [&] { EXPECT_EQ(form->unloads, 1); }},
  };
  // Fails when a kind has no row in the table. It walks the values from 0 to Terminate, so it
  // relies on Terminate being the last of them.
  for (int kind = 0; kind <= static_cast<int>(Kind::Terminate); ++kind)
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) { return static_cast<int>(c.What) == kind; }))
        << "no case for kind " << kind;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.What));
    TearDown();
    SetUp();
    c.Queue();
    // Terminate unloads the form and then leaves DoEvents by an exception. Catching it here lets
    // Reached still check that the unload took place.
    if (c.What == Kind::Terminate) EXPECT_THROW(platform::DoEvents(), platform::headless::ProcessEnded);
    else platform::DoEvents();
    c.Reached();
  }
}

TEST_F(ToolkitTest, FarOffLinesAreClippedToTheirVisiblePart) {
  form->box.SetBackColor(0);
  // The ends lie beyond the range of a 32-bit integer, so the line has to be clipped before its
  // coordinates are turned into pixels. 300 twips is pixel row 20, the row read back below.
  form->box.Line(-3.0e9f, 300.0f, 3.0e9f, 300.0f, 0x0000FF);  // a row across the whole box
  auto& s = HeadlessBackend::Of(form->box);
  for (int x = 0; x < s.Pixels.Width; ++x) EXPECT_EQ(s.Pixels.Pixels[20 * s.Pixels.Width + x], 0x0000FF) << x;
}

TEST(RegionTest, BandsMergeEqualRowsAndKeepGaps) {
  platform::Region r;
  // 256 rectangles of one row each, with the same left and right sides, come out as a single band.
  // Right and bottom are exclusive: rows 7 to 262 give a bottom of 263.
  for (int y = 7; y < 263; ++y) r.Union(platform::Region::FromRect(1, y, 469, y + 1));
  EXPECT_EQ(r.Bands(), (std::vector<platform::PxRect>{{1, 7, 469, 263}}));

  // Row 0 has two runs with column 3 missing between them, and row 1 is whole. The rows differ, so
  // they are not merged, and the bands come from top to bottom and left to right within a row.
  platform::Region gap;
  gap.Union(platform::Region::FromRect(0, 0, 3, 1));
  gap.Union(platform::Region::FromRect(4, 0, 6, 1));
  gap.Union(platform::Region::FromRect(0, 1, 6, 2));
  EXPECT_EQ(gap.Bands(), (std::vector<platform::PxRect>{{0, 0, 3, 1}, {4, 0, 6, 1}, {0, 1, 6, 2}}));
  EXPECT_FALSE(gap.Contains(3, 0));
  EXPECT_TRUE(gap.Contains(3, 1));

  // A rectangle without area adds no bands, not even one of zero size.
  platform::Region empty = platform::Region::FromRect(0, 0, 0, 0);
  EXPECT_TRUE(empty.Empty());
  EXPECT_TRUE(empty.Bands().empty());
}

}  // namespace
