/*
 * Runs child processes and private X servers for the tests, and reads and drives windows through
 * Xlib. A server is forked, reports its display number through a pipe, and is then reached over
 * one connection that the window helpers share. Programs are forked with that display in their
 * environment, and both kinds of child become their command in ExecWith. Deadlines and pauses pass
 * through Slowed, so one factor stretches them together. Temporary paths are recorded as they are
 * handed out, and a GoogleTest listener sweeps them after each test.
 */
#include "Harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default error handler ends the process; a window gone meanwhile is no failure here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

void ExecWith(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  // The tests' servers are their own: a Wayland session they run in is not
  // handed down (the program would take it); a child that wants one is given it.
  unsetenv("WAYLAND_DISPLAY");
  // Entries apply in order, so a later one overrides an earlier one. The split is at the first
  // '=': "A=b=c" sets A to "b=c", "A=" sets it empty, and a bare "A" removes it.
  for (const std::string& e : env) {
    const auto eq = e.find('=');
    if (eq == std::string::npos) unsetenv(e.c_str());
    else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  // The pointers refer into argv's strings, which must stay alive until execvp has replaced the
  // process; the null entry ends the list.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // _exit skips the atexit handlers and stdio flushing the fork inherited from the test process;
  // running them here would repeat the parent's work.
  _exit(127);
}

// ---- Child

Child Child::Start(const std::string& path, const std::vector<std::string>& env, const std::string& stderrFile,
                   const std::vector<std::string>& args, const std::string& stdoutFile) {
  Child c;
  c.pid_ = fork();
  if (c.pid_ == 0) {
    const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDWR);
    const int out = stdoutFile.empty() ? null : open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(out, 1);
    // When the file can't be opened the child keeps the test's own stderr, so its messages still
    // show up somewhere.
    if (err >= 0) dup2(err, 2);
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    // Doesn't return, so only the parent reaches the return below.
    ExecWith(argv, env);
  }
  return c;
}

Child::Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
// Swapping hands the old process to the other object, which kills it when dropped. Assigning a
// freshly started child therefore ends the previous one at the end of that statement.
Child& Child::operator=(Child&& other) noexcept {
  std::swap(pid_, other.pid_);
  return *this;
}

Child::~Child() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void Child::Signal(int sig) const {
  if (pid_ > 0) kill(pid_, sig);
}

// A value that is unset, unreadable as a number or below 1 counts as 1, so waits are never
// shortened. With 2.5, 400 ms becomes 1000 ms.
Duration Slowed(Duration time) {
  static const double factor = [] {
    const char* value = getenv("QUARN_TEST_SLOWDOWN");
    const double f = value ? std::atof(value) : 1.0;
    return f >= 1.0 ? f : 1.0;
  }();
  return std::chrono::duration_cast<Duration>(time * factor);
}

void Pause(Duration time) { std::this_thread::sleep_for(Slowed(time)); }

std::optional<int> Child::WaitExit(Duration timeout) {
  const auto end = Clock::now() + Slowed(timeout);
  // The process is checked before the clock, so even a zero timeout looks once. Once the child has
  // been reaped, a further call returns nothing at once.
  while (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Forgetting the pid after reaping keeps Signal and the destructor from hitting an unrelated
      // process that was given the same number.
      pid_ = -1;
      // An exit with status 3 gives 3; death by SIGTERM, signal 15, gives -15.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(5ms);
  }
  return std::nullopt;
}

// ---- Xvfb

// -displayfd lets the server pick a free display and tell us which, so
// tests running in parallel never collide.
Xvfb::Xvfb(int dpi, const std::vector<std::string>& serverArgs) {
  int fds[2];
  if (pipe(fds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                  std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                                  "-dpi", std::to_string(dpi), "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), serverArgs.begin(), serverArgs.end());
    ExecWith(argv, {});
  }
  // The parent must drop its copy of the write end: otherwise a server that dies early would never
  // cause the end of file that breaks the loop below.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = Clock::now() + Slowed(kMapTimeout);
  // The number may arrive in pieces, so only the newline marks it complete: "99\n" becomes ":99".
  // Polling in 100 ms slices keeps the deadline checked while nothing arrives.
  while (Clock::now() < end && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return;
  name_ = ":" + number.substr(0, number.find('\n'));
  // The handler is process-wide, not tied to this connection. With it in place, requests on a
  // vanished window report failure through their return values.
  XSetErrorHandler(IgnoreErrors);
  dpy_ = XOpenDisplay(name_.c_str());
  if (!dpy_) return;
  XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
  if (dpi != 96) {
    // What xrdb -merge leaves on the root window.
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(dpy_, DefaultRootWindow(dpy_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    // Makes sure the server has the resources before a program started next can read them.
    XSync(dpy_, False);
  }
}

// server_ stays -1 here, which is what makes Stop close the connection and signal no process.
Xvfb::Xvfb(const Running& server) : name_(server.Name) {
  XSetErrorHandler(IgnoreErrors);
  dpy_ = XOpenDisplay(name_.c_str());
  if (dpy_) XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
}

Xvfb::~Xvfb() { Stop(); }

// Can be called again, as the destructor does after an explicit call: both members are reset once
// handled. The server gets about 2 s (200 x 10 ms) to end on SIGTERM before SIGKILL.
void Xvfb::Stop() {
  if (dpy_) {
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
  }
  if (server_ > 0) {
    kill(server_, SIGTERM);
    for (int i = 0; i < 200 && waitpid(server_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
    // Succeeds only while the pid still exists; after the loop has reaped the server it fails and
    // the kill is skipped.
    if (kill(server_, 0) == 0) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
    }
    server_ = -1;
  }
}

std::string Xvfb::NameOf(Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string name;
  const Atom netName = XInternAtom(dpy_, "_NET_WM_NAME", False);
  if (XGetWindowProperty(dpy_, w, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  // A window without the newer property, or with an empty one, is named by its WM_NAME instead.
  if (name.empty()) {
    char* wmName = nullptr;
    if (XFetchName(dpy_, w, &wmName) && wmName) {
      name = wmName;
      XFree(wmName);
    }
  }
  return name;
}

std::vector<Window> Xvfb::MappedWindows(const std::string& name) {
  std::vector<Window> out;
  Window root, parent, *kids = nullptr;
  unsigned int n = 0;
  // Looks at the root's direct children only, so a window reparented into a window manager's frame
  // is not found here.
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n)) return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy_, kids[i], &a) && a.map_state == IsViewable && NameOf(kids[i]) == name)
      out.push_back(kids[i]);
  }
  if (kids) XFree(kids);
  return out;
}

Window Xvfb::WaitForWindow(const std::string& name, Duration timeout) {
  const auto end = Clock::now() + Slowed(timeout);
  for (;;) {
    // Pending events are thrown away; they serve only to wake the poll below. A test that wants to
    // see the map events must read them before calling this.
    while (XPending(dpy_)) {
      XEvent e;
      XNextEvent(dpy_, &e);
    }
    if (auto found = MappedWindows(name); !found.empty()) return found.front();
    if (Clock::now() >= end) return None;
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    // The 10 ms cap matters because a name may be set without a root event, and events Xlib has
    // already queued no longer make the socket readable.
    poll(&p, 1, 10);
  }
}

Geometry Xvfb::GeometryOf(Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(dpy_, w, &a);
  Geometry g{0, 0, a.width, a.height};
  Window child;
  // The attributes give a position relative to the parent, which may be a frame, so the origin is
  // translated to root coordinates. A window that is gone has width and height 0.
  XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &g.X, &g.Y, &child);
  return g;
}

// Read from the root window: what is on the screen, children included.
Shot Xvfb::Capture(Window w, int x, int y, int width, int height) {
  const Geometry g = GeometryOf(w);
  Shot shot;
  XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), g.X + x, g.Y + y, width, height, AllPlanes, ZPixmap);
  // A region reaching off the screen is refused by the server; the caller then gets a Shot of
  // width 0 and must check that before using At.
  if (!image) return shot;
  shot.Width = width;
  shot.Height = height;
  // Row by row, the order Shot::At indexes: in a shot 10 wide, (2, 1) is entry 12.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      shot.Pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
  XDestroyImage(image);
  return shot;
}

std::vector<long> Xvfb::Property(Window w, const char* name) {
  std::vector<long> out;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, name, False), 0, 1 << 16, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    // Xlib delivers 32-bit items as an array of long, even where long has 64 bits. Other formats
    // leave the result empty, just like a missing property.
    if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
  }
  return out;
}

std::vector<std::string> Xvfb::ClassOf(Window w) {
  XClassHint hint{};
  if (!XGetClassHint(dpy_, w, &hint)) return {};
  std::vector<std::string> out{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return out;
}

std::vector<XRectangle> Xvfb::ShapeOf(Window w) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy_, w, ShapeBounding, &count, &ordering);
  std::vector<XRectangle> out(rects, rects + count);
  if (rects) XFree(rects);
  return out;
}

// Goes in through XTest, so the server treats it as real pointer input, and the sync returns only
// once the server has processed it.
void Xvfb::MovePointer(int rootX, int rootY) {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), rootX, rootY, CurrentTime);
  XSync(dpy_, False);
}

// The button stays down in the server until Release is called for it, so a drag is a Press, some
// moves and a Release.
void Xvfb::Press(int button) {
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, CurrentTime);
  XSync(dpy_, False);
}

void Xvfb::Release(int button) {
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, CurrentTime);
  XSync(dpy_, False);
}

// Asks the window to close as a window manager would. With an empty event mask, the server
// delivers the message to the client that created the window.
void Xvfb::SendDelete(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XSync(dpy_, False);
}

// ---- helpers

const std::vector<std::string> kNoScaleSettings{"QUARNVIEW_SCALE", "GDK_SCALE"};

Child LaunchProgram(const std::string& display, const std::string& stderrFile, std::vector<std::string> extraEnv) {
  // Each launch gets a state directory path of its own, so nothing saved by an earlier run is
  // picked up. extraEnv comes last and can override DISPLAY or put back a removed scale setting.
  std::vector<std::string> env{"DISPLAY=" + display, "XDG_STATE_HOME=" + TempPath("state")};
  env.insert(env.end(), kNoScaleSettings.begin(), kNoScaleSettings.end());
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  return Child::Start(QUARNVIEW_BINARY, env, stderrFile);
}

// Binary mode keeps CR LF pairs intact for the log checks. A missing file reads as "", which lets
// callers poll for one not yet written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// A function-local static is built on first use, so paths can be recorded whatever the order of
// static initialisation.
std::vector<std::string>& TempPaths() {
  static std::vector<std::string> paths;
  return paths;
}

// What a test left under the temporary directory goes when it passed or
// skipped, and stays for a look when it failed.
class TempPathSweeper : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    std::error_code ignored;
    if (!test.result()->Failed())
      for (const std::string& path : TempPaths()) std::filesystem::remove_all(path, ignored);
    // Cleared after a failed test too, or the next passing test would delete the files kept for a
    // look.
    TempPaths().clear();
  }
};

// Initialising this constant registers the listener before main runs the tests; GoogleTest then
// owns and deletes it.
const bool kSweeperInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TempPathSweeper);
  return true;
}();

}  // namespace

// Only names a path and creates nothing. The process id separates test processes running in
// parallel, the serial separates calls: process 1234's first call with "stderr" gives
// /tmp/quarn-e2e-1234-1-stderr when TMPDIR is unset or empty.
std::string TempPath(const std::string& stem) {
  static int serial = 0;
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/quarn-e2e-" + std::to_string(getpid()) + "-" +
                           std::to_string(++serial) + "-" + stem;
  TempPaths().push_back(path);
  return path;
}

}  // namespace e2e
