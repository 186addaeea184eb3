// How the program sits on a desktop: centred on the monitor the user looks
// at (RandR monitors made with xrandr), a second start that brings the
// running window back (from another virtual desktop too, and activated as
// the startup-notification convention has it), one that finds the display
// held by another client, and a drag that a window manager carries out.
// Drive.h brings GoogleTest, which has to come before Xlib's macros.
#include "Drive.h"
#include "Places.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace e2e {
namespace {

using namespace places;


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
  // A second start of the same program, with its launcher's startup id or
  // none; it should end at once.
  std::optional<int> StartAgain(const char* startupId = nullptr) {
    const std::string id = startupId ? std::string("DESKTOP_STARTUP_ID=") + startupId : "DESKTOP_STARTUP_ID";
    Child second = Child::Start(dir.Path() + "/quarnview",
                                {"DISPLAY=" + server.Name(), "XDG_STATE_HOME=" + dir.Path() + "/state", id},
                                secondStderr);
    return second.WaitExit(2s);
  }
  std::string secondStderr = dir.Path() + "/second-stderr";
};

// Another client owns the instance selection: the start refuses to run, as
// it would beside a Quarnview, and says why nothing comes back.
TEST_F(SecondStartTest, SaysSoWhenTheDisplayIsHeldByAnotherClient) {
  Display* dpy = server.Dpy();
  const Window holder = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  const std::string name = "_QUARNVIEW_S" + std::to_string(getuid());
  XSetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False), holder, CurrentTime);
  XSync(dpy, False);
  EXPECT_EQ(StartAgain(), 0);
  const std::string err = ReadFile(secondStderr);
  EXPECT_NE(err.find("another instance holds the display"), std::string::npos) << err;
  EXPECT_NE(err.find("no window was found to bring back"), std::string::npos) << err;
  EXPECT_EQ(FindClient(server, "Quarnview"), None) << "it started after all";
}

// A window manager of the test's own, on a connection and thread of its own:
// it maps and configures what asks to be, lists _NET_ACTIVE_WINDOW, and
// keeps the requests for it.
class RecordingWindowManager {
 public:
  explicit RecordingWindowManager(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
    if (!dpy_) return;
    const Window root = DefaultRootWindow(dpy_);
    active_ = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(dpy_, root, XInternAtom(dpy_, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active_), 1);
    XSelectInput(dpy_, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(dpy_, False);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RecordingWindowManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool Ok() const { return dpy_ != nullptr; }
  std::vector<XClientMessageEvent> Activations() {
    std::lock_guard<std::mutex> lock(mutex_);
    return activations_;
  }

 private:
  void Serve() {
    pollfd connection{ConnectionNumber(dpy_), POLLIN, 0};
    while (!stop_) {
      if (!XPending(dpy_)) {
        poll(&connection, 1, 20);
        continue;
      }
      XEvent e;
      XNextEvent(dpy_, &e);
      if (e.type == MapRequest) {
        XMapWindow(dpy_, e.xmaprequest.window);
      } else if (e.type == ConfigureRequest) {
        const XConfigureRequestEvent& c = e.xconfigurerequest;
        XWindowChanges changes{c.x, c.y, c.width, c.height, c.border_width, c.above, c.detail};
        XConfigureWindow(dpy_, c.window, static_cast<unsigned int>(c.value_mask), &changes);
      } else if (e.type == ClientMessage && e.xclient.message_type == active_) {
        std::lock_guard<std::mutex> lock(mutex_);
        activations_.push_back(e.xclient);
      }
      XFlush(dpy_);
    }
  }

  Display* dpy_;
  Atom active_ = None;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<XClientMessageEvent> activations_;
  std::thread thread_;
};

struct ActivationCase {
  const char* Name;
  const char* StartupId;   // the second start's DESKTOP_STARTUP_ID, or none
  unsigned long Time;      // the time the request carries; 0: the server's, whatever it is but 0
  bool IdOnTheWindow;      // _NET_STARTUP_ID is the id given
};

void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.Name; }

class ActivationTest : public SecondStartTest, public ::testing::WithParamInterface<ActivationCase> {};

// The request for activation comes from the application (source 1) with a
// real time, never 0: the launch's, or the server's when the launch gave none.
TEST_P(ActivationTest, AsksForActivationWithTheLaunchsTime) {
  const ActivationCase& c = GetParam();
  RecordingWindowManager manager(server.Name());
  ASSERT_TRUE(manager.Ok());
  const Window w = StartMain({"DESKTOP_STARTUP_ID"});
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  EXPECT_EQ(StartAgain(c.StartupId), 0);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return !manager.Activations().empty(); })) << "no _NET_ACTIVE_WINDOW";
  const XClientMessageEvent a = manager.Activations().back();
  EXPECT_EQ(a.window, w);
  EXPECT_EQ(a.data.l[0], 1) << "not from an application";
  if (c.Time != 0) EXPECT_EQ(static_cast<unsigned long>(a.data.l[1]), c.Time);
  else EXPECT_NE(a.data.l[1], 0) << "timestamp 0";
  const Text id = TextProperty(server, w, "_NET_STARTUP_ID");
  if (c.IdOnTheWindow) EXPECT_EQ(id.Value, c.StartupId);
  else EXPECT_EQ(id.Type, "") << "the window carries \"" << id.Value << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    StartupIds, ActivationTest,
    ::testing::Values(ActivationCase{"NoneGiven", nullptr, 0, false},
                      ActivationCase{"WithItsTime", "launcher-12-quarnview-0_TIME123456", 123456, true},
                      ActivationCase{"WithoutATime", "launcher-12-quarnview-0", 0, true},
                      ActivationCase{"TimeNotANumber", "launcher_TIMEnow", 0, true},
                      ActivationCase{"ControlCharacters", "launcher\n_TIME123456", 0, false},
                      ActivationCase{"TooLong", "launcher-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx_TIME7",
                                     0, false}),
    [](const auto& info) { return std::string(info.param.Name); });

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

// Shows another of openbox's virtual desktops, as a pager asks to.
void ShowDesktop(Xvfb& x, long desktop) {
  Display* dpy = x.Dpy();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = DefaultRootWindow(dpy);
  e.xclient.message_type = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = desktop;
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(dpy, False);
}

class OtherDesktopTest : public SecondStartTest, public ::testing::WithParamInterface<bool> {};

// The window is on the first desktop, shown or minimised, and the user looks
// at the second: a second start brings it there, shown and activated.
TEST_P(OtherDesktopTest, BringsTheWindowToTheDesktopShown) {
  const bool minimised = GetParam();
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Window root = DefaultRootWindow(server.Dpy());
  ASSERT_EQ(server.Property(w, "_NET_WM_DESKTOP"), std::vector<long>{0});
  if (minimised) {
    ClickAt(server, w, kMin.CentreX(), kMin.CentreY(), 1);
    ASSERT_TRUE(WaitUntil(kShortly, [&] { return Iconic(server, w); })) << "the window did not minimise";
  }
  ShowDesktop(server, 1);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return server.Property(root, "_NET_CURRENT_DESKTOP") == std::vector<long>{1}; }))
      << "openbox did not show the second desktop";
  // openbox announces the desktop before it hides the windows of the other.
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return !ShownNormally(server, w); })) << "the window is still shown";
  EXPECT_EQ(StartAgain(), 0);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return server.Property(w, "_NET_WM_DESKTOP") == std::vector<long>{1}; }))
      << "the window stayed on its desktop";
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return ShownNormally(server, w); })) << "the window is not shown";
  EXPECT_TRUE(WaitUntil(kShortly, [&] {
    return server.Property(root, "_NET_ACTIVE_WINDOW") == std::vector<long>{static_cast<long>(w)};
  })) << "the window was not activated";
  EXPECT_EQ(server.Property(root, "_NET_CURRENT_DESKTOP"), std::vector<long>{1}) << "the desktop shown changed";
}

INSTANTIATE_TEST_SUITE_P(Windows, OtherDesktopTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Minimised" : "Shown"); });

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
  Pause(200ms);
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
  Pause(200ms);
  server.MovePointer(x, y);
  Pause(200ms);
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
  Pause(500ms);  // the loop runs
  const struct {
    int Dx, Dy;
  } drags[] = {{40, 0}, {0, 30}, {-25, -20}};
  for (const auto& d : drags) {
    const Geometry before = server.GeometryOf(w);
    const int x = before.X + kSkinX, y = before.Y + kSkinY;
    server.MovePointer(x, y);
    server.Press(1);
    Pause(10ms);
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) {
      server.MovePointer(x + d.Dx * i / kSteps, y + d.Dy * i / kSteps);
      Pause(4ms);
    }
    server.Release(1);
    EXPECT_TRUE(WaitUntil(kShortly, [&] {
      const Geometry g = server.GeometryOf(w);
      return g.X == before.X + d.Dx && g.Y == before.Y + d.Dy;
    })) << "the quick drag by " << d.Dx << "," << d.Dy << " did not move the window";
    Pause(200ms);
  }
}

}  // namespace
}  // namespace e2e
