// The Windows program's window under wine, as the X server shows it: placed
// and cut like the X11 build's, its pictures, the pens, the readout, the
// drag, and one instance at a time.
#include <algorithm>

#include "Places.h"
#include "WineProgram.h"

namespace e2e {
namespace {

using namespace places;


TEST_F(WineProgramTest, MapsCentredWithTheOutlineOfTheMask) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectCentred(server.GeometryOf(w), kWidth, kHeight);
  // SetWindowRgn reaches the X window as its shape.
  std::vector<XRectangle> shape;
  WaitUntil(kSlowly, [&] { return (shape = server.ShapeOf(w)).size() == 1; });
  ExpectMaskOutline(shape);
}

TEST_F(WineProgramTest, PicturesLieAtTheirPlacesAndThePensDraw) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);

  ExpectPixels(server, w, kPictureSamples, kSlowly);
  // The CPU pen draws straight to the screen, the memory pen into its retained box.
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    return HasPixel(server.Capture(w, kProc.X, kProc.Y, kProc.Width, kProc.Height), 0xFF0000);
  })) << "no red pen";
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    return HasPixel(server.Capture(w, kMem.X, kMem.Y, kMem.Width, kMem.Height), 0x00FFFF);
  })) << "no cyan pen";
}

// Without a Cyrillic "Small Fonts" (wine has none) the strip is set in the
// program's own face, the very pixels the Linux build shows.
TEST_F(WineProgramTest, TheReadoutIsTheProgramsOwnFace) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  MoveTo(server, w, kMemZoneX, kMemZoneY);
  Shot strip;
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    strip = server.Capture(w, kStat.X, kStat.Y, kStat.Width, kStat.Height);
    return StripStartsWith(strip, "Свободно физической памяти: ");
  })) << StripStartsWith(strip, "Свободно физической памяти: ").message();
  EXPECT_EQ(OtherColours(strip, kStripGrey, 0x000000), 0) << "pixels neither grey nor black";
}

TEST_F(WineProgramTest, HoverPrintsTheReadoutAndThePanelClearsIt) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return StripBlank(server, w); })) << "the strip is not blank at the start";
  MoveTo(server, w, kMemZoneX, kMemZoneY);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return !StripBlank(server, w); })) << "no readout";
  MoveTo(server, w, kPanelX, kPanelY);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return StripBlank(server, w); })) << "the readout stayed";
}

TEST_F(WineProgramTest, TheSkinDragsTheWindowThroughTheSystemsMove) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);  // well into the monitoring loop: wine starts slowly
  const Geometry before = server.GeometryOf(w);
  DragFrom(server, w, kSkinX, kSkinY, 1, 60, 40);
  Geometry after;
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    after = server.GeometryOf(w);
    return after.X == before.X + 60 && after.Y == before.Y + 40;
  })) << "from " << before.X << "," << before.Y << " to " << after.X << "," << after.Y;
}

TEST_F(WineProgramTest, ASecondStartExitsAtOnceWithoutAWindow) {
  ASSERT_NE(StartMain(), None) << ReadFile(stderrPath);
  Child second = StartCopy();
  EXPECT_EQ(second.WaitExit(10s), 0);
  EXPECT_EQ(server.MappedWindows("Quarnview").size(), 1u);
  EXPECT_FALSE(program.WaitExit(0ms).has_value()) << "the first instance ended";
}

TEST_F(WineProgramTest, TheSplashMapsFirstCentredAndGoesAway) {
  program = StartCopy();
  const std::vector<Mapping> maps = WatchMaps(server, kMapTimeout);
  ASSERT_FALSE(maps.empty()) << ReadFile(stderrPath);
  ASSERT_EQ(maps.back().Name, "Quarnview") << "the main window never mapped";
  const auto splash = std::find_if(maps.begin(), maps.end(), [](const Mapping& m) {
    return m.Place.Width == kSplashWidth && m.Place.Height == kSplashHeight;
  });
  ASSERT_NE(splash, maps.end()) << "no splash before the main window";
  EXPECT_NEAR(splash->Place.X, (kScreenWidth - kSplashWidth) / 2, 1);
  EXPECT_NEAR(splash->Place.Y, (kScreenHeight - kSplashHeight) / 2, 1);
  // Without a window manager wine unmaps a window a little late.
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    XWindowAttributes a{};
    return !XGetWindowAttributes(server.Dpy(), splash->Id, &a) || a.map_state != IsViewable;
  })) << "the splash stayed";
}

TEST_F(WineProgramTest, ATooltipShowsWhenThePointerRestsAndAPressHidesIt) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);  // the splash gone, well into the monitoring loop
  const std::size_t before = PopUps(server).size();
  MoveTo(server, w, kRec.CentreX(), kRec.CentreY());
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return PopUps(server).size() > before; })) << "no tooltip";
  server.Press(3);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return PopUps(server).size() == before; })) << "the tooltip stayed";
  server.Release(3);
}

// Minimising needs a window manager: without one wine leaves the window as it is.
TEST_F(WineProgramTest, MinimiseHidesTheWindowAndASecondStartBringsItBack) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);
  ClickAt(server, w, kMin.CentreX(), kMin.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return FindClient(server, "Quarnview") == None; })) << "still shown";
  Child second = StartCopy();
  EXPECT_EQ(second.WaitExit(10s), 0);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return FindClient(server, "Quarnview") != None; })) << "not brought back";
}

}  // namespace
}  // namespace e2e
