// The skinned window on the screen: its outline, the pictures at their
// places, the buttons' pictures under the mouse, the drag, the tooltips and,
// under a real window manager, minimising, the taskbar entry and closing.
#include <algorithm>
#include <thread>

#include "Drive.h"
#include "Places.h"

#include <X11/Xutil.h>  // after GoogleTest, which cannot take Xlib's macros

namespace e2e {
namespace {

using namespace places;

// Deadline for an effect that should come. kSettle below covers the opposite case, where nothing
// should happen and the whole time is slept through.
constexpr Duration kShortly = 1500ms;
// How long a press or move is given to have no effect.
constexpr Duration kSettle = 400ms;

TEST_F(CopiedProgramTest, OutlineIsTheMasksOneRectangle) {
  const Window w = StartMain();
  // None means there is no window to test, so the test stops here and prints what the program
  // wrote to its error stream.
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectMaskOutline(server.ShapeOf(w));
}

TEST_F(CopiedProgramTest, PicturesLieAtTheirPlaces) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);

  // Retained boxes show their picture once the program has handled their first exposure.
  ExpectPixels(server, w, kSkinSamples, kShortly);
}

TEST_F(CopiedProgramTest, RightPressOnRecordShowsPressedThenReleasedAndRecordsNothing) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  // The top-left corner belongs to the bevel, where the pressed and released pictures differ, so
  // one pixel tells the states apart.
  auto bevel = [&] { return PixelAt(server, w, kRec.X, kRec.Y); };
  MoveTo(server, w, kRec.CentreX(), kRec.CentreY());
  server.Press(3);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return bevel() == kBevelDark; })) << std::hex << bevel();
  server.Release(3);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return bevel() == kBevelLight; })) << std::hex << bevel();
  // Absence can only be checked after a wait; straight after the release, a late log file or
  // engaged picture would go unseen.
  std::this_thread::sleep_for(kSettle);
  EXPECT_FALSE(FileExists(LogPath()));
  EXPECT_NE(PixelAt(server, w, kRecordFillX, kRecordFillY), kRecordFill) << "Record is engaged";
}

TEST_F(CopiedProgramTest, LeftClickOnRecordEngagesItAndCreatesTheLog) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
  // Picture and log file are awaited separately, so neither has to come first.
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return PixelAt(server, w, kRecordFillX, kRecordFillY) == kRecordFill; }));
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return FileExists(LogPath()); }));
}

struct DragCase {
  const char* Name;
  int Button;
  int X, Y;  // where the press starts
  // The expected outcome: true if the window must follow the pointer by the full distance, false
  // if it must stay put.
  bool Moves;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DragCase's namespace.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.Name; }

class DragTest : public CopiedProgramTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, OnlyALeftDragOnTheFaceMovesTheWindow) {
  // The two distances differ, so a mix-up of the axes would show.
  constexpr int kDx = 40, kDy = 30;
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Geometry before = server.GeometryOf(w);
  DragFrom(server, w, GetParam().X, GetParam().Y, GetParam().Button, kDx, kDy);
  // The target is relative to where the window started: from (100, 50) a moving case wants (140,
  // 80), the others still (100, 50).
  const int wantX = before.X + (GetParam().Moves ? kDx : 0), wantY = before.Y + (GetParam().Moves ? kDy : 0);
  auto arrived = [&] {
    const Geometry g = server.GeometryOf(w);
    return g.X == wantX && g.Y == wantY;
  };
  // The result is dropped because the expectations below report the distance really moved. A case
  // that must not move would satisfy `arrived` at once, hence the fixed sleep instead.
  if (GetParam().Moves) WaitUntil(kShortly, arrived);
  else std::this_thread::sleep_for(kSettle);
  const Geometry after = server.GeometryOf(w);
  EXPECT_EQ(after.X - before.X, wantX - before.X);
  EXPECT_EQ(after.Y - before.Y, wantY - before.Y);
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Drags, DragTest,
    ::testing::Values(DragCase{"LeftOnSkin", 1, kSkinX, kSkinY, true},
                      DragCase{"RightOnSkin", 3, kSkinX, kSkinY, false},
                      DragCase{"LeftOnMemoryPlot", 1, kMemZoneX, kMemZoneY, false},
                      DragCase{"LeftOnPanel", 1, kPanelX, kPanelY, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CopiedProgramTest, RestingOnRecordShowsATooltipThatAPressHides) {
  constexpr int kNear = 40;  // pixels between the pointer and the tooltip's edge
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  // With no pop-up before the pointer moves, the one found later must be the tooltip.
  ASSERT_TRUE(PopUps(server).empty());
  const Geometry g = server.GeometryOf(w);
  // The pointer is placed in screen coordinates, so the window's origin is added to the button's
  // place within it.
  const int px = g.X + kRec.CentreX(), py = g.Y + kRec.CentreY();
  server.MovePointer(px, py);
  ASSERT_TRUE(WaitUntil(2s, [&] { return !PopUps(server).empty(); })) << "no tooltip";
  const Geometry tip = PopUps(server).front();
  EXPECT_LT(tip.Width, 300);
  EXPECT_LT(tip.Height, 40);
  // Distance from the pointer to the tooltip's nearer side, 0 when it lies within the span. With
  // px 500 and a tip from 510, 80 wide, the terms are 10, -90 and 0, giving 10.
  const int gapX = std::max({tip.X - px, px - (tip.X + tip.Width), 0});
  const int gapY = std::max({tip.Y - py, py - (tip.Y + tip.Height), 0});
  EXPECT_LE(gapX, kNear);
  EXPECT_LE(gapY, kNear);
  // A one-pixel black frame round the pale yellow.
  const Shot shot = server.Capture(DefaultRootWindow(server.Dpy()), tip.X, tip.Y, tip.Width, tip.Height);
  ASSERT_EQ(shot.Width, tip.Width);
  int frame = 0;
  // Corners are counted by both loops, which does no harm as the expected sum is 0.
  for (int x = 0; x < shot.Width; ++x) frame += (shot.At(x, 0) != 0) + (shot.At(x, shot.Height - 1) != 0);
  for (int y = 0; y < shot.Height; ++y) frame += (shot.At(0, y) != 0) + (shot.At(shot.Width - 1, y) != 0);
  EXPECT_EQ(frame, 0) << "frame pixels that are not black";
  EXPECT_EQ(shot.At(1, 1), 0xFFFFE1u);

  // The tooltip must go while the button is still down, so the release comes only after the check.
  server.Press(3);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return PopUps(server).empty(); })) << "the tooltip stayed";
  server.Release(3);
}

class WindowManagerTest : public CopiedProgramTest {
 protected:
  // The window manager must run before a test calls StartMain, so that it manages the window from
  // the start. A fatal failure here makes GoogleTest skip the test body.
  void SetUp() override {
    CopiedProgramTest::SetUp();
    ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  }
};

TEST_F(WindowManagerTest, MinimiseButtonIconifiesTheWindow) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ClickAt(server, w, kMin.CentreX(), kMin.CentreY(), 1);
  // Either sign of minimising counts: the older WM_STATE property, whose first item is the state,
  // or the hidden flag in _NET_WM_STATE.
  auto iconic = [&] {
    const std::vector<long> state = server.Property(w, "WM_STATE");
    const std::vector<std::string> net = AtomNames(server, w, "_NET_WM_STATE");
    return (!state.empty() && state[0] == IconicState) ||
           std::find(net.begin(), net.end(), "_NET_WM_STATE_HIDDEN") != net.end();
  };
  EXPECT_TRUE(WaitUntil(kShortly, iconic));
}

TEST_F(WindowManagerTest, TaskbarEntryHasTheCaptionAndTheIcon) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Text name = TextProperty(server, w, "_NET_WM_NAME");
  EXPECT_EQ(name.Type, "UTF8_STRING");
  EXPECT_EQ(name.Value, "Quarnview");
  const std::vector<long> icon = server.Property(w, "_NET_WM_ICON");
  // Width, height, then one item per pixel: 2 + 1024 = 1026 items, so exactly one picture. The
  // size is asserted before the items are read.
  ASSERT_EQ(icon.size(), 2u + 32 * 32);
  EXPECT_EQ(icon[0], 32);
  EXPECT_EQ(icon[1], 32);
}

TEST_F(WindowManagerTest, CloseButtonEndsTheProcessWithStatusZero) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ClickAt(server, w, kExt.CentreX(), kExt.CentreY(), 1);
  EXPECT_EQ(program.WaitExit(2s), 0) << ReadFile(stderrPath);
}

}  // namespace
}  // namespace e2e
