/*
 * Shared tools for driving the program on a test X server: they send pointer input, find windows
 * and read their properties, compare captured pixels with expected ones, and start the program and
 * openbox. What the program does shows up only after a delay, so starting it, starting openbox and
 * checking pixels all poll through WaitUntil. WatchMaps works from the connection's event queue
 * instead and consumes what it reads. In the fixture, SetUp must have copied the binary before
 * StartMain runs it, and tests that need a window manager start that first.
 */
#include "Drive.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "Places.h"
#include "platform/TextFace.h"

namespace e2e {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = TempPath("dir-XXXXXX");
  // mkdtemp writes the final name into pattern, so it is a real path only on success. After a
  // failure path_ stays empty, which SetUp checks and the destructor respects.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

bool HasPixel(const Shot& shot, uint32_t rgb) {
  return std::find(shot.Pixels.begin(), shot.Pixels.end(), rgb) != shot.Pixels.end();
}

bool StripBlank(Xvfb& x, Window w) {
  using namespace places;
  const Shot strip = x.Capture(w, kStat.X, kStat.Y, kStat.Width, kStat.Height);
  // all_of is true for an empty range, so a failed capture has to be ruled out first or it would
  // pass as blank.
  return !strip.Pixels.empty() &&
         std::all_of(strip.Pixels.begin(), strip.Pixels.end(), [](uint32_t p) { return p == kStripGrey; });
}

::testing::AssertionResult StripStartsWith(const Shot& strip, const std::string& text) {
  using namespace places;
  const platform::TextFace& face = platform::ProgramFace();
  std::vector<platform::PxRect> ink;
  face.Ink(text, 1, -1, ink);
  // The comparison ends with the text, so whatever follows it in the strip is ignored. A text 60
  // pixels wide, drawn from x = 1, checks columns 0 to 60, or fewer if the strip is narrower.
  const int columns = std::min(strip.Width, 1 + face.Width(text));
  for (int y = 0; y < strip.Height; ++y)
    for (int x = 0; x < columns; ++x) {
      // Ink rectangles are half-open: Right and Bottom lie just outside. Each pixel must be black
      // inside one and strip grey elsewhere, so stray marks fail as well as missing ones.
      const bool set = std::any_of(ink.begin(), ink.end(), [&](const platform::PxRect& r) {
        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      });
      if (strip.At(x, y) != (set ? 0x000000u : kStripGrey))
        return ::testing::AssertionFailure() << "the strip differs from \"" << text << "\" at " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

int OtherColours(const Shot& shot, uint32_t one, uint32_t two) {
  return static_cast<int>(
      std::count_if(shot.Pixels.begin(), shot.Pixels.end(), [&](uint32_t p) { return p != one && p != two; }));
}

// The pens start at the left: the plots' right parts stay black for seconds.
const std::vector<PixelSample> kSkinSamples = {
    {"skin, top band", places::kSkinX, places::kSkinY, places::kSkinGrey},
    {"skin, left of the panel", 7, 100, places::kSkinGrey},
    {"skin, grip ridge", 20, 10, 0xFFFFFF},
    {"skin, grip furrow", 20, 11, 0x797979},
    {"panel between the plots", places::kPanelX, places::kPanelY, places::kPanelGrey},
    {"panel left of the plots", places::kDesk.X + 5, places::kDesk.Y + 50, places::kPanelGrey},
    {"CPU plot", places::kProc.X + 190, places::kProc.Y + 10, 0x000000},
    {"CPU plot, low", places::kProc.X + 190, places::kProc.Y + 70, 0x000000},
    {"memory plot", places::kMem.X + 190, places::kMem.Y + 40, 0x000000},
    {"status strip", places::kStat.X + 100, places::kStat.Y + 5, places::kStripGrey},
    {"Record bevel", places::kRec.X, places::kRec.Y, places::kBevelLight},
    {"minimise bevel", places::kMin.X, places::kMin.Y, places::kBevelLight},
};

// The wait's result is dropped on purpose: the samples are read once more afterwards, so a failure
// names each wrong one with its colour.
void ExpectPixels(Xvfb& x, Window w, const std::vector<PixelSample>& samples, Duration timeout) {
  WaitUntil(timeout, [&] {
    return std::all_of(samples.begin(), samples.end(),
                       [&](const PixelSample& s) { return PixelAt(x, w, s.X, s.Y) == s.Colour; });
  });
  for (const PixelSample& s : samples)
    EXPECT_EQ(PixelAt(x, w, s.X, s.Y), s.Colour) << s.What << " at " << s.X << "," << s.Y;
}

void ExpectCentred(const Geometry& g, int width, int height, int screenWidth, int screenHeight) {
  EXPECT_EQ(g.Width, width);
  EXPECT_EQ(g.Height, height);
  // One pixel of tolerance allows for either rounding when the space left over is odd.
  EXPECT_NEAR(g.X, (screenWidth - width) / 2, 1);
  EXPECT_NEAR(g.Y, (screenHeight - height) / 2, 1);
}

void ExpectMaskOutline(const std::vector<XRectangle>& shape, int scale) {
  // Returns from this function on a mismatch, so shape[0] below is not read from an empty list.
  ASSERT_EQ(shape.size(), 1u);
  EXPECT_EQ(shape[0].x, 1 * scale);
  EXPECT_EQ(shape[0].y, 7 * scale);
  EXPECT_EQ(shape[0].width, 468 * scale);
  EXPECT_EQ(shape[0].height, 256 * scale);
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout. A
// slow condition can make the wait outlast the timeout.
bool WaitUntil(Duration timeout, const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

void MoveTo(Xvfb& x, Window w, int wx, int wy) {
  const Geometry g = x.GeometryOf(w);
  x.MovePointer(g.X + wx, g.Y + wy);
}

void ClickAt(Xvfb& x, Window w, int wx, int wy, int button) {
  MoveTo(x, w, wx, wy);
  x.Press(button);
  x.Release(button);
}

// Small steps with pauses, as a hand moves: the program reads a few moves per
// pass of its loop, not only the last.
void DragFrom(Xvfb& x, Window w, int wx, int wy, int button, int dx, int dy) {
  constexpr int kSteps = 10;
  // Read once, before the press: the path stays fixed on the screen even if the window moves along
  // with the drag.
  const Geometry g = x.GeometryOf(w);
  const int startX = g.X + wx, startY = g.Y + wy;
  x.MovePointer(startX, startY);
  x.Press(button);
  std::this_thread::sleep_for(100ms);
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the target: for dx = 25 the
    // first step is 2 and the tenth 25, where adding 25 / 10 ten times would reach only 20.
    x.MovePointer(startX + dx * i / kSteps, startY + dy * i / kSteps);
    std::this_thread::sleep_for(20ms);
  }
  x.Release(button);
}

uint32_t PixelAt(Xvfb& x, Window w, int wx, int wy) {
  const Shot shot = x.Capture(w, wx, wy, 1, 1);
  // The value for a failed capture has its top byte set, unlike the 0xRRGGBB colours of the
  // samples, so it cannot match one by chance.
  return shot.Pixels.empty() ? 0xFFFFFFFFu : shot.At(0, 0);
}

namespace {

// Depth-first search for a viewable window of this name. It goes below the root's children because
// a window manager may reparent the client into a frame of its own.
Window FindBelow(Xvfb& x, Window parent, const std::string& name) {
  Window root, up, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(x.Dpy(), parent, &root, &up, &kids, &n)) return None;
  Window found = None;
  for (unsigned int i = 0; i < n && found == None; ++i) {
    XWindowAttributes a{};
    // Skipping an unviewable window skips its whole subtree, which loses nothing: a window is
    // viewable only if all its ancestors are mapped.
    if (!XGetWindowAttributes(x.Dpy(), kids[i], &a) || a.map_state != IsViewable) continue;
    found = x.NameOf(kids[i]) == name ? kids[i] : FindBelow(x, kids[i], name);
  }
  if (kids) XFree(kids);
  return found;
}

}  // namespace

Window FindClient(Xvfb& x, const std::string& name) { return FindBelow(x, DefaultRootWindow(x.Dpy()), name); }

std::vector<std::string> AtomNames(Xvfb& x, Window w, const char* property) {
  std::vector<std::string> names;
  for (long atom : x.Property(w, property)) {
    char* name = XGetAtomName(x.Dpy(), static_cast<Atom>(atom));
    if (!name) continue;
    names.emplace_back(name);
    XFree(name);
  }
  return names;
}

// An empty Type means that the property is absent or could not be read, which tells it apart from
// a property with an empty value. Data that is not in 8-bit units leaves Value empty but still
// gives the Type.
Text TextProperty(Xvfb& x, Window w, const char* property) {
  Text text;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 bytes are read.
  if (XGetWindowProperty(x.Dpy(), w, XInternAtom(x.Dpy(), property, False), 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success)
    return text;
  if (data && format == 8) text.Value.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  if (type != None) {
    char* name = XGetAtomName(x.Dpy(), type);
    if (name) {
      text.Type = name;
      XFree(name);
    }
  }
  return text;
}

bool FileExists(const std::string& path) { return fs::exists(path); }

// Counts CRLF pairs only, so a last line still being written is not counted: "a\r\nb" gives 1.
int LineEnds(const std::string& text) {
  int n = 0;
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

// Events already queued are handed out even after the end; false means that the queue was empty
// and the time was up.
bool NextEvent(Xvfb& x, std::chrono::steady_clock::time_point end, XEvent& e) {
  Display* dpy = x.Dpy();
  while (!XPending(dpy)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    // The short poll brings the loop back to the clock at least every 10 ms or so when nothing
    // arrives.
    poll(&p, 1, 10);
  }
  XNextEvent(dpy, &e);
  return true;
}

// Records the root's children in the order they map, until the main window maps or time runs out.
// A caller sees a timeout by the main window missing from the end of the list.
std::vector<Mapping> WatchMaps(Xvfb& x, Duration timeout) {
  Display* dpy = x.Dpy();  // it has followed the root's children since the server started
  const Window root = DefaultRootWindow(dpy);
  std::vector<Mapping> maps;
  std::map<Window, bool> gone;
  const auto end = std::chrono::steady_clock::now() + timeout;
  XEvent e;
  while (NextEvent(x, end, e)) {
    // Unmapping and destruction both count as gone, since a window may be destroyed without the
    // test seeing it in between.
    if (e.type == UnmapNotify && e.xunmap.event == root) gone[e.xunmap.window] = true;
    if (e.type == DestroyNotify && e.xdestroywindow.event == root) gone[e.xdestroywindow.window] = true;
    if (e.type != MapNotify || e.xmap.event != root) continue;
    // The splash may live only milliseconds: the server is held while it is read.
    XGrabServer(dpy);
    Mapping m;
    m.Id = e.xmap.window;
    m.Name = x.NameOf(m.Id);
    m.Place = x.GeometryOf(m.Id);
    m.Types = AtomNames(x, m.Id, "_NET_WM_WINDOW_TYPE");
    m.States = AtomNames(x, m.Id, "_NET_WM_STATE");
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy, m.Id, &a)) m.Depth = a.depth;
    XUngrabServer(dpy);
    // Pushes the ungrab out to the server at once; left in Xlib's buffer, it would keep the other
    // clients stalled.
    XSync(dpy, False);
    maps.push_back(m);
    if (m.Name == "Quarnview") break;
  }
  // The loop stopped at the main window's map, so gone holds only what was seen before it. A
  // window without an entry gets false from the map's default.
  for (Mapping& m : maps) m.GoneBeforeMainMapped = gone[m.Id];
  return maps;
}

std::vector<Geometry> PopUps(Xvfb& x) {
  std::vector<Geometry> out;
  Window root, parent, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(x.Dpy(), DefaultRootWindow(x.Dpy()), &root, &parent, &kids, &n)) return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a{};
    // Override-redirect windows bypass the window manager and stay direct children of the root, so
    // one level of the tree is enough.
    if (XGetWindowAttributes(x.Dpy(), kids[i], &a) && a.map_state == IsViewable && a.override_redirect)
      out.push_back(x.GeometryOf(kids[i]));
  }
  if (kids) XFree(kids);
  return out;
}

void CopiedProgramTest::SetUp() {
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on the
  // server and directory.
  ASSERT_TRUE(server.Ok()) << "Xvfb did not start";
  ASSERT_FALSE(dir.Path().empty()) << "no temporary directory";
  fs::copy_file(QUARNVIEW_BINARY, dir.Path() + "/quarnview");
}

Window CopiedProgramTest::StartMain(const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env{"DISPLAY=" + server.Name(), "XDG_STATE_HOME=" + dir.Path() + "/state", "LC_ALL=C.UTF-8"};
  env.insert(env.end(), kNoScaleSettings.begin(), kNoScaleSettings.end());
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  program = Child::Start(dir.Path() + "/quarnview", env, stderrPath);
  Window w = None;
  // The lambda keeps the last result in w, so a timeout returns None and the caller has to check
  // for it.
  WaitUntil(kMapTimeout, [&] { return (w = FindClient(server, "Quarnview")) != None; });
  return w;
}

// Child starts a program without arguments, so openbox's options go through a script.
bool CopiedProgramTest::StartWindowManager() {
  const std::string script = dir.Path() + "/openbox.sh";
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is run; a file still open for writing cannot be executed. The exec replaces the shell, so the
  // child process is openbox itself.
  std::ofstream(script) << "#!/bin/sh\nexec openbox --sm-disable\n";
  fs::permissions(script, fs::perms::owner_all);
  windowManager = Child::Start(script, {"DISPLAY=" + server.Name(), "HOME=" + dir.Path()}, dir.Path() + "/openbox.err");
  Display* dpy = server.Dpy();
  const Window root = DefaultRootWindow(dpy);
  if (!WaitUntil(kMapTimeout, [&] { return !server.Property(root, "_NET_SUPPORTING_WM_CHECK").empty(); }))
    return false;
  // NOTE: openbox announces itself before it has finished starting and may
  // drop the requests that come meanwhile, leaving a window unmapped for
  // good. It has taken over once it manages a probe window, which is mapped
  // again until it does.
  const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0);
  const bool managed = WaitUntil(kMapTimeout, [&] {
    // Mapping a window that is already mapped does nothing, so repeating the request is harmless.
    // WM_STATE is set by the window manager on windows it manages, which makes it the sign to wait
    // for.
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    return !server.Property(probe, "WM_STATE").empty();
  });
  // Removed whether or not it was managed, so that no later search or stacking check meets the
  // probe.
  XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  return managed;
}

}  // namespace e2e
