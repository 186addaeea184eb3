// The splash as the window system sees it: mapped first, centred, typed as a
// splash without a taskbar entry, and gone before the main window maps.
#include <poll.h>

#include <algorithm>
#include <map>

#include "Drive.h"

namespace e2e {
namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kSplashWidth = 200, kSplashHeight = 101;  // 3000 x 1515 twips

// What was seen of a window when it was mapped.
struct Mapping {
  Window Id = None;
  std::string Name;
  Geometry Place;
  std::vector<std::string> Types, States;
  bool GoneBeforeMainMapped = false;
};

class SplashTest : public ProgramTest {
 protected:
  // Follows the root's MapNotify events from the launch until the main window maps.
  std::vector<Mapping> WatchStart() {
    Display* dpy = server.Dpy();  // it has followed the root's children since the server started
    program = LaunchProgram(server.Name(), stderrPath);
    std::vector<Mapping> maps;
    std::map<Window, bool> gone;
    const auto end = std::chrono::steady_clock::now() + kMapTimeout;
    while (std::chrono::steady_clock::now() < end) {
      if (!XPending(dpy)) {
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 10);
        continue;
      }
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == UnmapNotify && e.xunmap.event == DefaultRootWindow(dpy)) gone[e.xunmap.window] = true;
      if (e.type == DestroyNotify && e.xdestroywindow.event == DefaultRootWindow(dpy))
        gone[e.xdestroywindow.window] = true;
      if (e.type != MapNotify || e.xmap.event != DefaultRootWindow(dpy)) continue;
      // The splash may live only milliseconds: the server is held while it is read.
      XGrabServer(dpy);
      Mapping m;
      m.Id = e.xmap.window;
      m.Name = server.NameOf(m.Id);
      m.Place = server.GeometryOf(m.Id);
      m.Types = AtomNames(server, m.Id, "_NET_WM_WINDOW_TYPE");
      m.States = AtomNames(server, m.Id, "_NET_WM_STATE");
      XUngrabServer(dpy);
      XSync(dpy, False);
      maps.push_back(m);
      if (m.Name == "Quarnview") break;
    }
    for (Mapping& m : maps) m.GoneBeforeMainMapped = gone[m.Id];
    return maps;
  }
};

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(SplashTest, SplashMapsFirstAndIsGoneWhenTheMainWindowMaps) {
  const std::vector<Mapping> maps = WatchStart();
  ASSERT_GE(maps.size(), 2u) << "the splash or the main window never mapped\n" << ReadFile(stderrPath);
  ASSERT_EQ(maps.back().Name, "Quarnview") << "the main window never mapped";
  const Mapping& splash = maps.front();
  EXPECT_EQ(splash.Place.Width, kSplashWidth);
  EXPECT_EQ(splash.Place.Height, kSplashHeight);
  EXPECT_NEAR(splash.Place.X, (kScreenWidth - kSplashWidth) / 2, 1);
  EXPECT_NEAR(splash.Place.Y, (kScreenHeight - kSplashHeight) / 2, 1);
  EXPECT_TRUE(Has(splash.Types, "_NET_WM_WINDOW_TYPE_SPLASH"));
  EXPECT_TRUE(Has(splash.States, "_NET_WM_STATE_SKIP_TASKBAR"));
  for (std::size_t i = 0; i + 1 < maps.size(); ++i)
    EXPECT_TRUE(maps[i].GoneBeforeMainMapped) << "window " << i << " (\"" << maps[i].Name << "\") still mapped";
}

}  // namespace
}  // namespace e2e
