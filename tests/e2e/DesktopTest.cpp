// How the program sits on a desktop: centred on the monitor the user looks
// at (RandR monitors made with xrandr), a second start that brings the
// running window back, and a drag that a window manager carries out.
// Drive.h brings GoogleTest, which has to come before Xlib's macros.
#include "Drive.h"
#include "Places.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <thread>

namespace e2e {
namespace {

using namespace places;

constexpr Duration kShortly = 1500ms;

struct Monitor {
  const char* Name;  // a leading '*' makes it the primary one
  int X, Y, Width, Height;
};

struct MonitorCase {
  const char* Name;
  std::vector<Monitor> Monitors;
  Monitor Expected;  // where both windows go
};

void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.Name; }

// Adds a monitor with no outputs, as xrandr --setmonitor does.
bool SetMonitor(Xvfb& x, const Monitor& m) {
  const std::string geometry = std::to_string(m.Width) + "/100x" + std::to_string(m.Height) + "/100+" +
                               std::to_string(m.X) + "+" + std::to_string(m.Y);
  Child xrandr = Child::Start("xrandr", {"DISPLAY=" + x.Name()}, TempPath("xrandr-stderr"),
                              {"--setmonitor", m.Name, geometry, "none"});
  return xrandr.WaitExit(5s) == 0;
}

// Centred on the monitor; a window larger than it keeps its top-left corner on it.
int Start(int monitorStart, int monitorLength, int length) {
  return monitorStart + std::max(0, (monitorLength - length) / 2);
}

// Starts the program on the server and checks where its two windows map.
void ExpectBothOn(Xvfb& server, const Monitor& on) {
  const std::string err = TempPath("stderr");
  Child program = LaunchProgram(server.Name(), err);
  const std::vector<Mapping> maps = WatchMaps(server, 10s);
  ASSERT_GE(maps.size(), 2u) << "the splash or the main window never mapped\n" << ReadFile(err);
  const Geometry splash = maps.front().Place, main = maps.back().Place;
  EXPECT_NEAR(splash.X, Start(on.X, on.Width, kSplashWidth), 1);
  EXPECT_NEAR(splash.Y, Start(on.Y, on.Height, kSplashHeight), 1);
  EXPECT_NEAR(main.X, Start(on.X, on.Width, kWidth), 1);
  EXPECT_NEAR(main.Y, Start(on.Y, on.Height, kHeight), 1);
}

class PlacementTest : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(PlacementTest, SplashAndMainWindowOpenOnTheMonitor) {
  Xvfb server;
  ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
  for (const Monitor& m : GetParam().Monitors) ASSERT_TRUE(SetMonitor(server, m)) << m.Name;
  ExpectBothOn(server, GetParam().Expected);
}

TEST(PlacementWithoutRandrTest, BothWindowsCentreOnTheWholeScreen) {
  Xvfb server(96, {"-extension", "RANDR"});
  ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
  ExpectBothOn(server, {"screen", 0, 0, 1024, 768});
}

constexpr Monitor kLeft{"left", 0, 0, 512, 768}, kRight{"right", 512, 0, 512, 768};

INSTANTIATE_TEST_SUITE_P(
    Monitors, PlacementTest,
    ::testing::Values(MonitorCase{"PrimaryOnTheRight", {kLeft, {"*right", 512, 0, 512, 768}}, kRight},
                      MonitorCase{"PrimaryBelow", {{"top", 0, 0, 1024, 300}, {"*low", 0, 300, 1024, 468}},
                                  {"low", 0, 300, 1024, 468}},
                      MonitorCase{"FirstWhenNoneIsPrimary", {kRight, kLeft}, kRight},
                      MonitorCase{"SmallerThanTheWindow", {kLeft, {"*small", 600, 400, 320, 200}},
                                  {"small", 600, 400, 320, 200}}),
    [](const auto& info) { return std::string(info.param.Name); });

bool Iconic(Xvfb& x, Window w) {
  const std::vector<long> state = x.Property(w, "WM_STATE");
  return !state.empty() && state[0] == IconicState;
}

bool ShownNormally(Xvfb& x, Window w) {
  const std::vector<long> state = x.Property(w, "WM_STATE");
  const std::vector<std::string> net = AtomNames(x, w, "_NET_WM_STATE");
  XWindowAttributes a{};
  return XGetWindowAttributes(x.Dpy(), w, &a) && a.map_state == IsViewable && !state.empty() &&
         state[0] == NormalState && std::find(net.begin(), net.end(), "_NET_WM_STATE_HIDDEN") == net.end();
}

class SecondStartTest : public CopiedProgramTest {
 protected:
  // A second start of the same program; it should end at once.
  std::optional<int> StartAgain() {
    Child second = Child::Start(dir.Path() + "/quarnview",
                                {"DISPLAY=" + server.Name(), "XDG_STATE_HOME=" + dir.Path() + "/state"},
                                dir.Path() + "/second-stderr");
    return second.WaitExit(2s);
  }
};

TEST_F(SecondStartTest, RestoresTheMinimisedWindowUnderAWindowManager) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ClickAt(server, w, kMin.CentreX(), kMin.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return Iconic(server, w); })) << "the window did not minimise";
  EXPECT_EQ(StartAgain(), 0);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return ShownNormally(server, w); })) << "the window stayed minimised";
  auto active = [&] {
    return server.Property(DefaultRootWindow(server.Dpy()), "_NET_ACTIVE_WINDOW") ==
           std::vector<long>{static_cast<long>(w)};
  };
  EXPECT_TRUE(WaitUntil(kShortly, active)) << "the window was not activated";
  EXPECT_FALSE(program.WaitExit(0ms).has_value()) << "the first instance ended";
}

TEST_F(SecondStartTest, RaisesACoveredWindowWithoutAWindowManager) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Display* dpy = server.Dpy();
  const Geometry g = server.GeometryOf(w);
  const Window cover = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), g.X, g.Y, g.Width, g.Height, 0, 0, 0);
  XMapRaised(dpy, cover);
  XSync(dpy, False);
  // The topmost of the two among the root's children, which come bottom first.
  auto topmost = [&] {
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    Window top = None;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n))
      for (unsigned int i = 0; i < n; ++i)
        if (kids[i] == w || kids[i] == cover) top = kids[i];
    if (kids) XFree(kids);
    return top;
  };
  ASSERT_EQ(topmost(), cover);
  EXPECT_EQ(StartAgain(), 0);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return topmost() == w; })) << "the window stayed covered";
}

// openbox lists _NET_WM_MOVERESIZE, so a drag on the skin is its move: the
// window follows the pointer, and the monitor runs on meanwhile.
TEST_F(CopiedProgramTest, UnderAWindowManagerItsMoveFollowsTheDragAndTheLoopRunsOn) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(3s, [&] { return LineEnds(ReadFile(LogPath())) >= 3; })) << "no first line";
  const Geometry before = server.GeometryOf(w);
  const int x = before.X + kSkinX, y = before.Y + kSkinY;
  server.MovePointer(x, y);
  server.Press(1);
  std::this_thread::sleep_for(200ms);
  // The path: right, then down and left; the window keeps the pointer's offset.
  const struct {
    int Dx, Dy;
  } path[] = {{40, 0}, {80, 0}, {80, 60}, {20, 90}};
  for (const auto& p : path) {
    server.MovePointer(x + p.Dx, y + p.Dy);
    EXPECT_TRUE(WaitUntil(kShortly, [&] {
      const Geometry g = server.GeometryOf(w);
      return g.X == before.X + p.Dx && g.Y == before.Y + p.Dy;
    })) << "the window did not follow to " << p.Dx << "," << p.Dy;
  }
  const int lines = LineEnds(ReadFile(LogPath()));
  EXPECT_TRUE(WaitUntil(3s, [&] { return LineEnds(ReadFile(LogPath())) > lines; })) << "the loop stood still";
  server.Release(1);
  std::this_thread::sleep_for(200ms);
  server.MovePointer(x, y);
  std::this_thread::sleep_for(200ms);
  const Geometry after = server.GeometryOf(w);
  EXPECT_EQ(after.X, before.X + 20);
  EXPECT_EQ(after.Y, before.Y + 90);
}

// A quick drag, pressed, moved and released within some 30 ms, well inside
// one pause of the loop: the press reaches openbox while the button is
// still down, so the move is its own and the window follows. Each drag
// starts wherever the loop happens to be.
TEST_F(CopiedProgramTest, UnderAWindowManagerAQuickDragMovesTheWindow) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  std::this_thread::sleep_for(500ms);  // the loop runs
  const struct {
    int Dx, Dy;
  } drags[] = {{40, 0}, {0, 30}, {-25, -20}};
  for (const auto& d : drags) {
    const Geometry before = server.GeometryOf(w);
    const int x = before.X + kSkinX, y = before.Y + kSkinY;
    server.MovePointer(x, y);
    server.Press(1);
    std::this_thread::sleep_for(10ms);
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) {
      server.MovePointer(x + d.Dx * i / kSteps, y + d.Dy * i / kSteps);
      std::this_thread::sleep_for(4ms);
    }
    server.Release(1);
    EXPECT_TRUE(WaitUntil(kShortly, [&] {
      const Geometry g = server.GeometryOf(w);
      return g.X == before.X + d.Dx && g.Y == before.Y + d.Dy;
    })) << "the quick drag by " << d.Dx << "," << d.Dy << " did not move the window";
    std::this_thread::sleep_for(200ms);
  }
}

}  // namespace
}  // namespace e2e
