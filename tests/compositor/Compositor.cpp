#include "Compositor.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <png.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "../e2e/Drive.h"
#include "Outline.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr Duration kStartTimeout = kSlowMapTimeout;
// Where Debian's kwin-wayland puts it.
constexpr const char* kKwin = "/usr/bin/kwin_wayland";
// sway refuses to run as root; run as root, the tests start it as this
// system user (tools/test makes it).
constexpr const char* kSwayUser = "quarnview-test";

// In a forked child: a process group of its own, its output to the log,
// run as the user given.
[[noreturn]] void ExecAsGroup(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                              const std::string& log, uid_t uid, gid_t gid) {
  setpgid(0, 0);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
  ExecWith(argv, env);
}

// The one mapped top-level window of the outer server: the compositor's.
bool FindOutput(Xvfb& outer, Geometry& output) {
  Window root, parent, *kids = nullptr;
  unsigned int n = 0;
  bool found = false;
  if (!XQueryTree(outer.Dpy(), DefaultRootWindow(outer.Dpy()), &root, &parent, &kids, &n)) return false;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(outer.Dpy(), kids[i], &a) && a.map_state == IsViewable) {
      output = outer.GeometryOf(kids[i]);
      found = true;
    }
  }
  if (kids) XFree(kids);
  return found;
}

// A shot of a picture's RGB bytes, row after row.
Shot FromRgb(int width, int height, const std::vector<unsigned char>& rgb) {
  Shot shot{width, height, {}};
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    shot.Pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return shot;
}

// Binary PPM, as grim and the kwin screenshot write it: "P6", the width,
// the height and 255, then RGB. Empty when it is not that.
Shot ReadPpm(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(std::max(0, width)) * std::max(0, height) * 3);
  if (magic != "P6" || maxValue != 255 || !in.read(reinterpret_cast<char*>(rgb.data()), rgb.size())) return {};
  return FromRgb(width, height, rgb);
}

// A PNG, as weston-screenshooter writes it; empty when it cannot be read.
Shot ReadPng(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return FromRgb(static_cast<int>(image.width), static_cast<int>(image.height), rgb);
}

// The first path that matches the pattern, or "".
std::string Found(const std::string& pattern) {
  glob_t found{};
  std::string path;
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) path = found.gl_pathv[0];
  globfree(&found);
  return path;
}

// For what a case says.
const char* NameOf(Compositor::Kind kind) {
  constexpr const char* kNames[] = {"mutter", "weston", "kwin", "sway"};
  return kNames[static_cast<int>(kind)];
}

// The first Wayland socket name of a runtime directory that neither a socket
// nor a lock file holds: given to the compositors that take one, where sway
// takes that name by itself.
std::string FreeWaylandName(const std::string& runtime) {
  for (int n = 0;; ++n) {
    const std::string name = "wayland-" + std::to_string(n), path = runtime + "/" + name;
    if (access(path.c_str(), F_OK) != 0 && access((path + ".lock").c_str(), F_OK) != 0) return name;
  }
}

// Every process whose environment holds `entry`: a compositor's helpers
// that left its process group (sway starts its programs in sessions of
// their own) carry its runtime directory.
std::vector<pid_t> ProcessesWith(const std::string& entry) {
  std::vector<pid_t> found;
  const std::string needle = '\0' + entry + '\0';
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", error)) {
    const std::string pid = e.path().filename();
    if (pid.find_first_not_of("0123456789") == std::string::npos &&
        ('\0' + ReadFile("/proc/" + pid + "/environ")).find(needle) != std::string::npos)
      found.push_back(std::stoi(pid));
  }
  return found;
}

// The X display lock files left by processes now gone, with their sockets:
// a compositor that ends as its Xwayland does, or is killed, leaves them.
void RemoveLocksOf(const std::vector<pid_t>& gone) {
  glob_t found{};
  if (glob("/tmp/.X*-lock", 0, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      const std::string lock = found.gl_pathv[i];
      const pid_t owner = static_cast<pid_t>(std::strtol(ReadFile(lock).c_str(), nullptr, 10));
      if (std::find(gone.begin(), gone.end(), owner) == gone.end()) continue;
      const std::string display = lock.substr(strlen("/tmp/.X"), lock.size() - strlen("/tmp/.X") - strlen("-lock"));
      unlink(("/tmp/.X11-unix/X" + display).c_str());
      unlink(lock.c_str());
    }
  }
  globfree(&found);
}

}  // namespace

bool Compositor::MakeRuntime() {
  runtime_ = TempPath("runtime");
  log_ = TempPath("compositor.log");
  return mkdir(runtime_.c_str(), 0700) == 0 || Fail("cannot make " + runtime_);
}

void Compositor::Run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  group_ = fork();
  if (group_ == 0) ExecAsGroup(argv, env, log_, uid_, gid_);
  if (group_ < 0) Fail("cannot fork");
}

Compositor::Compositor(Xvfb& outer, Kind kind) : uid_(geteuid()), gid_(getegid()) {
  if (!MakeRuntime()) return;
  std::vector<std::string> env{"DISPLAY=" + outer.Name(), "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + runtime_,
                               "WAYLAND_DISPLAY", "XAUTHORITY"};
  std::vector<std::string> argv;
  std::regex announced("(:[0-9]+)");
  const std::string socket = FreeWaylandName(runtime_);
  // Each compositor takes its Xwayland's display number itself, passing over
  // those a lock file or socket holds (none takes one from outside but kwin,
  // and kwin only with the sockets made for it), and names it here.
  std::string announcedIn = log_;
  if (kind == Kind::Mutter) {
    // Mutter wants a session bus; its screen is one monitor of the tests' size.
    env.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(kScreenWidth) + "x" +
                  std::to_string(kScreenHeight));
    argv = {"dbus-run-session", "--", "mutter", "--wayland", "--nested", "--wayland-display=" + socket};
    announced = std::regex("Using public X11 display (:[0-9]+)");
  } else if (kind == Kind::Weston) {
    argv = {"weston", "--backend=x11-backend.so", "--xwayland", "--idle-time=0", "--socket=" + socket,
            "--width=" + std::to_string(kNestedWidth), "--height=" + std::to_string(kNestedHeight)};
    announced = std::regex("xserver listening on display (:[0-9]+)");
  } else if (kind == Kind::Sway) {
    if (!PrepareSway()) return;
    announcedIn = runtime_ + "/display";
    env.insert(env.end(), {"WLR_BACKENDS=x11", "WLR_RENDERER=pixman"});
    argv = {"sway"};
  } else if (!PrepareKwin(outer, socket, argv, env, announcedIn)) {
    return;
  }
  Run(argv, env);
  if (group_ < 0) return;
  std::smatch m;
  std::string text;
  const bool asked = kind != Kind::Sway || (WaitForSwaySocket() && AskSwayForDisplay(announcedIn));
  if (asked && !WaitWhileRunning([&] { return std::regex_search(text = ReadFile(announcedIn), m, announced); }))
    Fail("no Xwayland display announced");
  if (ended_) failure_ = std::string(NameOf(kind)) + " cannot run here: it ended before its Xwayland came up\n" + failure_;
  if (!failure_.empty()) return;
  xDisplay_ = m[1];
  if (kind == Kind::Mutter) xauthority_ = Found(runtime_ + "/.mutter-Xwaylandauth.*");
  // This process's own connections to Xwayland need the same authority.
  if (xauthority_.empty()) unsetenv("XAUTHORITY");
  else setenv("XAUTHORITY", xauthority_.c_str(), 1);
  // Weston starts its Xwayland on the first connection.
  if (!WaitUntil(kStartTimeout, [&] {
        Display* d = XOpenDisplay(xDisplay_.c_str());
        if (d) XCloseDisplay(d);
        return d != nullptr;
      })) {
    Fail("Xwayland on " + xDisplay_ + " takes no connection");
    return;
  }
  if (!WaitUntil(kStartTimeout, [&] { return FindOutput(outer, output_); })) Fail("no window on the outer server");
}

// kwin_wayland carries a file capability (cap_sys_resource) that a
// container cannot grant, and the kernel refuses to execute it there; a copy
// of the binary has none.
bool Compositor::CopyKwin(const std::string& copy) {
  std::error_code error;
  if (fs::copy_file(kKwin, copy, error)) return true;
  ended_ = !fs::exists(kKwin);  // not installed: it cannot run here
  return Fail(std::string(ended_ ? "kwin cannot run here: " : "") + "cannot copy " + kKwin + ": " + error.message());
}

// kwin, like mutter, wants a session bus. kwin
// names its Xwayland display in no log: once Xwayland is up it starts the
// programs given to it with DISPLAY set, and the one given here writes
// DISPLAY down.
bool Compositor::PrepareKwin(const Xvfb& outer, const std::string& socket, std::vector<std::string>& argv,
                             std::vector<std::string>& env, std::string& announcedIn) {
  const std::string kwin = runtime_ + "/kwin_wayland", announce = runtime_ + "/announce";
  announcedIn = runtime_ + "/display";
  if (!CopyKwin(kwin)) return false;
  {
    std::ofstream script(announce);
    script << "#!/bin/sh\necho \"$DISPLAY\" > " << announcedIn << "\n";
  }
  if (chmod(announce.c_str(), 0755) != 0) return Fail("cannot make " + announce);
  // Its OpenGL scene needs a way to bind pixmaps that software Mesa lacks,
  // and would fall back to QPainter after failing: QPainter from the start.
  env.push_back("KWIN_COMPOSE=Q");
  argv = {"dbus-run-session", "--", kwin, "--x11-display", outer.Name(), "--socket", socket,
          "--xwayland", "--width", std::to_string(kNestedWidth), "--height", std::to_string(kNestedHeight),
          "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities", announce};
  return true;
}

// sway nested through wlroots' X11 backend or headless, drawing with pixman
// (no GPU). Run as root, it is another user's, whose runtime directory this is.
bool Compositor::PrepareSway() {
  if (geteuid() != 0) return true;
  const passwd* user = getpwnam(kSwayUser);
  if (!user)
    return Fail(std::string("sway refuses root, and there is no user ") + kSwayUser +
                " to run it as (useradd --system " + kSwayUser + ")");
  uid_ = user->pw_uid;
  gid_ = user->pw_gid;
  return chown(runtime_.c_str(), uid_, gid_) == 0 || Fail("cannot hand " + runtime_ + " to " + kSwayUser);
}

bool Compositor::WaitForSwaySocket() {
  return WaitWhileRunning([&] { return !(swaySocket_ = Found(runtime_ + "/sway-ipc.*.sock")).empty(); }) ||
         Fail("sway never listened for its messages");
}

// sway names its Xwayland display only to the programs it starts: once it
// listens, it is asked to start one that writes DISPLAY down, after letting
// this process's user into a server that is another user's.
bool Compositor::AskSwayForDisplay(const std::string& announcedIn) {
  // sway splits a command at ';' and ',': the lines go in a script.
  const std::string announce = runtime_ + "/announce";
  {
    std::ofstream script(announce);
    script << "#!/bin/sh\n";
    if (uid_ != geteuid()) script << "xhost +si:localuser:" << getpwuid(geteuid())->pw_name << "\n";
    script << "echo \"$DISPLAY\" > " << announcedIn << "\n";
  }
  if (chmod(announce.c_str(), 0755) != 0) return Fail("cannot make " + announce);
  // The socket may be there a moment before sway takes messages on it.
  const std::string err = TempPath("swaymsg-stderr");
  if (!WaitUntil(kStartTimeout, [&] {
        return Child::Start("swaymsg", {}, err, {"-s", swaySocket_, "exec", announce}).WaitExit(kStartTimeout) == 0;
      }))
    return Fail("swaymsg exec failed: " + ReadFile(err));
  return true;
}

std::string Compositor::SwayQuery(const std::string& type) const {
  const std::string answer = TempPath("swaymsg");
  Child swaymsg = Child::Start("swaymsg", {}, TempPath("swaymsg-stderr"), {"-s", swaySocket_, "-r", "-t", type}, answer);
  return swaymsg.WaitExit(kStartTimeout) == 0 ? ReadFile(answer) : "";
}

// sway's own defaults but for Xwayland, which is off, and the backdrop, a
// colour that no picture of the program has, drawn by swaybg. weston's
// desktop of that colour, with no panel and no fade as it starts; its
// screenshooter wants --debug. kwin's
// virtual output, drawn with OpenGL (software Mesa), which its screenshots
// want, and mutter's virtual monitor, each under a session bus of its own.
bool Compositor::PrepareHeadless(Kind kind, double scale, std::vector<std::string>& argv) {
  std::ostringstream factor;
  factor << scale;
  if (kind == Kind::Sway) {
    if (!PrepareSway()) return false;
    const std::string config = runtime_ + "/config";
    char backdrop[8];
    std::snprintf(backdrop, sizeof backdrop, "#%06X", kBackdrop);
    std::ofstream(config) << "xwayland disable\noutput * bg " << backdrop << " solid_color scale " << factor.str()
                          << "\n";
    argv = {"sway", "-c", config};
    return true;
  }
  waylandDisplay_ = FreeWaylandName(runtime_);
  if ((kind == Kind::Mutter || kind == Kind::Weston) && scale != 1)
    return Fail(std::string("a headless ") + NameOf(kind) + " takes no scale here");
  if (kind == Kind::Weston) {
    const std::string config = runtime_ + "/weston.ini";
    char backdrop[11];
    std::snprintf(backdrop, sizeof backdrop, "0xFF%06X", kBackdrop);
    std::ofstream(config) << "[shell]\nbackground-color=" << backdrop
                          << "\npanel-position=none\nstartup-animation=none\n";
    argv = {"weston", "--backend=headless-backend.so", "--use-pixman", "--debug", "--idle-time=0",
            "--socket=" + waylandDisplay_, "--width=" + std::to_string(kHeadlessWidth),
            "--height=" + std::to_string(kHeadlessHeight), "--config=" + config};
    return true;
  }
  if (kind == Kind::Mutter) {
    argv = {"dbus-run-session", "--", "mutter", "--wayland", "--headless", "--no-x11",
            "--virtual-monitor", std::to_string(kHeadlessWidth) + "x" + std::to_string(kHeadlessHeight),
            "--wayland-display=" + waylandDisplay_};
    return true;
  }
  if (kind != Kind::Kwin) return Fail(std::string(NameOf(kind)) + " runs here only nested");
  const std::string kwin = runtime_ + "/kwin_wayland";
  // kwin lets a program take screenshots only where its desktop entry asks for it.
  const std::string entries = runtime_ + "/.local/share/applications";
  std::error_code error;
  fs::create_directories(entries, error);
  std::ofstream(entries + "/quarn-kwin-shot.desktop")
      << "[Desktop Entry]\nType=Application\nName=Screenshot\nNoDisplay=true\nExec=" << QUARN_KWIN_SHOT
      << "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
  argv = {"dbus-run-session", "--", kwin, "--virtual", "--width", std::to_string(kHeadlessWidth), "--height",
          std::to_string(kHeadlessHeight), "--scale", factor.str(), "--socket", waylandDisplay_, "--no-lockscreen",
          "--no-global-shortcuts", "--no-kactivities"};
  return CopyKwin(kwin);
}

// dbus-run-session names its bus only to the program it starts: the
// compositor's environment has it.
std::vector<std::string> Compositor::SessionEnv() const {
  static const std::string kAddress = "DBUS_SESSION_BUS_ADDRESS=";
  std::vector<std::string> env = WaylandEnv();
  for (pid_t pid : ProcessesWith("XDG_RUNTIME_DIR=" + runtime_)) {
    std::istringstream environ(ReadFile("/proc/" + std::to_string(pid) + "/environ"));
    for (std::string entry; std::getline(environ, entry, '\0');)
      if (entry.rfind(kAddress, 0) == 0) {
        env.push_back(entry);
        return env;
      }
  }
  return {};
}

bool Compositor::PressKeys(const std::vector<std::string>& keysyms) const {
  const std::vector<std::string> env = SessionEnv();
  return !env.empty() && Child::Start(QUARN_REMOTE_KEYS, env, runtime_ + "/keys.log", keysyms).WaitExit(kStartTimeout) == 0;
}

Shot Compositor::ActiveWindow() const {
  const std::vector<std::string> env = SessionEnv();
  const std::string file = TempPath("shot");
  if (env.empty() || Child::Start(QUARN_KWIN_SHOT, env, file + ".stderr", {}, file).WaitExit(kStartTimeout) != 0)
    return {};
  return ReadPpm(file);
}

bool Compositor::WaitForWaylandSocket(const std::string& pattern) {
  std::string socket;
  if (!WaitWhileRunning([&] { return !(socket = Found(runtime_ + "/" + pattern)).empty(); }))
    return Fail("no Wayland socket made");
  waylandDisplay_ = fs::path(socket).filename();
  return true;
}

Compositor::Compositor(Kind kind, double scale) : uid_(geteuid()), gid_(getegid()) {
  std::vector<std::string> argv;
  if (!MakeRuntime() || !PrepareHeadless(kind, scale, argv)) return;
  Run(argv, {"XDG_RUNTIME_DIR=" + runtime_, "HOME=" + runtime_, "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
             "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
  const bool up = group_ >= 0 && (kind != Kind::Sway || WaitForSwaySocket()) &&
                  WaitForWaylandSocket(kind == Kind::Sway ? "wayland-[0-9]" : waylandDisplay_);
  if (ended_) failure_ = std::string(NameOf(kind)) + " cannot run here: it ended before it made its socket\n" + failure_;
  if (!up || (kind != Kind::Sway && kind != Kind::Weston)) return;
  // Their desktops draw the backdrop a moment after the socket is there.
  if (!WaitUntil(kStartTimeout, [&] {
        const Shot corner = kind == Kind::Sway ? Grab({0, 0, 1, 1}) : Screenshot();
        return !corner.Pixels.empty() && corner.Pixels[0] == kBackdrop;
      }))
    Fail("the backdrop never showed");
}

std::vector<std::string> Compositor::WaylandEnv() const {
  return {"XDG_RUNTIME_DIR=" + runtime_, "WAYLAND_DISPLAY=" + waylandDisplay_, "DISPLAY", "XAUTHORITY"};
}

bool Compositor::SwayCommand(const std::string& command) const {
  return Child::Start("swaymsg", {}, TempPath("swaymsg-stderr"), {"-s", swaySocket_, command}).WaitExit(kStartTimeout) == 0;
}

Shot Compositor::Grab(const Geometry& box) const {
  const std::string file = TempPath("grab");
  const std::string where = std::to_string(box.X) + "," + std::to_string(box.Y) + " " + std::to_string(box.Width) + "x" +
                            std::to_string(box.Height);
  Child grim = Child::Start("grim", WaylandEnv(), file + ".stderr", {"-t", "ppm", "-g", where, "-"}, file);
  return grim.WaitExit(kStartTimeout) == 0 ? ReadPpm(file) : Shot{};
}

// weston-screenshooter names its picture by the time and writes it to its
// working directory: a directory of its own for each.
Shot Compositor::Screenshot() const {
  const std::string dir = TempPath("screenshot");
  if (mkdir(dir.c_str(), 0700) != 0) return {};
  Child shooter = Child::Start("/bin/sh", WaylandEnv(), dir + ".stderr",
                               {"-c", "cd \"$1\" && exec weston-screenshooter", "sh", dir});
  return shooter.WaitExit(kStartTimeout) == 0 ? ReadPng(Found(dir + "/*.png")) : Shot{};
}

// weston-debug's dump of the scene graph names each toplevel's title and
// app_id, then its place and size on the layout (its corners).
std::vector<Geometry> Compositor::Toplevels(const std::string& appId) const {
  const std::string file = TempPath("scene-graph");
  if (Child::Start("weston-debug", WaylandEnv(), file + ".stderr", {"scene-graph"}, file).WaitExit(kStartTimeout) != 0)
    return {};
  const std::string scene = ReadFile(file);
  const std::regex view("top-level window '[^\n]*' of " + appId +
                        R"re(, [^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))re");
  std::vector<Geometry> found;
  for (std::sregex_iterator m(scene.begin(), scene.end(), view), end; m != end; ++m) {
    const int x = std::stoi((*m)[1]), y = std::stoi((*m)[2]);
    found.push_back({x, y, std::stoi((*m)[3]) - x, std::stoi((*m)[4]) - y});
  }
  return found;
}

// The headless output has no input device, so its seat gives clients no
// pointer; and sway's `seat cursor` commands move the cursor without
// driving an interactive move. A virtual pointer does both, as a mouse would.
bool Compositor::Point(const std::string& request) {
  if (pointerRequests_ < 0) {
    const std::string fifo = runtime_ + "/pointer";
    if (mkfifo(fifo.c_str(), 0600) != 0) return Fail("cannot make " + fifo);
    pointer_ = Child::Start(QUARN_SEAT_POINTER, WaylandEnv(), runtime_ + "/pointer.log", {fifo});
    // The FIFO opens for writing once the pointer has it open for reading.
    WaitUntil(kStartTimeout, [&] { return (pointerRequests_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
    if (pointerRequests_ < 0) return Fail("the virtual pointer did not start: " + ReadFile(runtime_ + "/pointer.log"));
    fcntl(pointerRequests_, F_SETFL, 0);
  }
  const std::string line = request + "\n";
  return write(pointerRequests_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// The layout is the output's size over its scale: the absolute moves are
// given in it.
void Compositor::PointerAt(int x, int y) {
  std::smatch m;
  const std::string tree = SwayQuery("get_tree");
  static const std::regex root(R"re("rect": \{\s*"x": 0,\s*"y": 0,\s*"width": (\d+),\s*"height": (\d+))re");
  if (!std::regex_search(tree, m, root)) {
    ADD_FAILURE() << "no layout in sway's tree";
    return;
  }
  EXPECT_TRUE(Point("move " + std::to_string(x) + " " + std::to_string(y) + " " + m[1].str() + " " + m[2].str()))
      << failure_;
}

void Compositor::Press() { EXPECT_TRUE(Point("press")) << failure_; }
void Compositor::Release() { EXPECT_TRUE(Point("release")) << failure_; }

template <typename Ready>
bool Compositor::WaitWhileRunning(Ready ready) {
  WaitUntil(kStartTimeout, [&] { return ready() || (ended_ = waitpid(group_, nullptr, WNOHANG) == group_); });
  return !ended_ && ready();
}

// Every process the compositor started is asked to end, given the time to,
// and killed after; where /tmp is the machine's, the display locks any of
// them left go too.
Compositor::~Compositor() {
  if (pointerRequests_ >= 0) close(pointerRequests_);
  if (group_ <= 0) return;
  const std::string entry = "XDG_RUNTIME_DIR=" + runtime_;
  std::vector<pid_t> started = ProcessesWith(entry);
  started.push_back(group_);
  auto signal = [&](int sig) {
    kill(-group_, sig);
    for (pid_t helper : ProcessesWith(entry)) kill(helper, sig);
  };
  auto running = [&] {
    if (!ended_) ended_ = waitpid(group_, nullptr, WNOHANG) == group_;
    return kill(-group_, 0) == 0 || !ProcessesWith(entry).empty();
  };
  signal(SIGTERM);
  for (int i = 0; i < 100 && running(); ++i) std::this_thread::sleep_for(20ms);
  signal(SIGKILL);
  if (!ended_) waitpid(group_, nullptr, 0);
  RemoveLocksOf(started);
}

bool Compositor::Fail(const std::string& why) {
  failure_ = why + "\n" + ReadFile(log_);
  return false;
}

// NOTE: weston's X11 backend takes the pointer's place only as it comes
// into its window and follows it by the moves' differences after that.
void Compositor::EnterPointer(Xvfb& outer) const {
  outer.MovePointer(output_.X + output_.Width + 10, output_.Y + output_.Height + 10);
  std::this_thread::sleep_for(100ms);
  outer.MovePointer(output_.X + output_.Width / 2, output_.Y + output_.Height / 2);
  std::this_thread::sleep_for(100ms);
}

std::vector<std::string> Compositor::ClientEnv() const {
  std::vector<std::string> env{"DISPLAY=" + xDisplay_, "WAYLAND_DISPLAY"};
  env.push_back(xauthority_.empty() ? "XAUTHORITY" : "XAUTHORITY=" + xauthority_);
  return env;
}

namespace {

bool WriteFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) close(fd);
  return ok;
}

// Without root, a user namespace of its own gives the rights the others
// need, the user staying who they are.
bool IntoUserNamespace() {
  const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
  return unshare(CLONE_NEWUSER) == 0 && WriteFile("/proc/self/setgroups", "deny") &&
         WriteFile("/proc/self/uid_map", uid + " " + uid + " 1") &&
         WriteFile("/proc/self/gid_map", gid + " " + gid + " 1");
}

// A program built under /tmp (a clone made there) would be hidden by the
// private /tmp: the top directory holding it is bound back at its own path,
// from the /tmp that `oldTmp` still opens.
bool KeepReachable(int oldTmp, const std::string& path) {
  if (path.rfind("/tmp/", 0) != 0) return true;
  const std::string top = path.substr(5, path.find('/', 5) - 5);
  const std::string place = "/tmp/" + top;
  const std::string source = "/proc/self/fd/" + std::to_string(oldTmp) + "/" + top;
  return mkdir(place.c_str(), 0700) == 0 && mount(source.c_str(), place.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
}

// Makes every mount of the new namespace private, so that what the tests
// mount there goes nowhere else. In a chroot / is a directory of some mount
// and no change of propagation can name it; binding / onto itself is no way
// round, as the bind, and the /tmp then mounted on it, go back out to that
// mount's peers (the machine's own). So the namespace's root is reached from
// outside the chroot, made private with all below it, and the chroot entered
// again.
bool MakeMountsPrivate() {
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
  if (errno != EINVAL) return false;
  const int chrootDir = open("/", O_PATH | O_DIRECTORY), workDir = open(".", O_PATH | O_DIRECTORY);
  if (chrootDir < 0 || workDir < 0) return false;
  // Rooted one directory down, the working directory lies outside the root
  // and ".." climbs to the namespace's root, where "." and ".." are one.
  bool ok = chdir("/") == 0 && chroot("/tmp") == 0;
  struct stat here{}, up{};
  while (ok && stat(".", &here) == 0 && stat("..", &up) == 0 && (here.st_dev != up.st_dev || here.st_ino != up.st_ino))
    ok = chdir("..") == 0;
  ok = ok && chroot(".") == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  const bool back = fchdir(chrootDir) == 0 && chroot(".") == 0 && fchdir(workDir) == 0;
  const int error = errno;
  close(chrootDir);
  close(workDir);
  errno = error;
  return ok && back;
}

// A private mount namespace: as root, or else in a user namespace of its
// own (which the kernel refuses to a chrooted process), or in one anyway
// where root may not make the other (a container's root without the rights).
bool IntoMountNamespace() {
  if (geteuid() != 0) return IntoUserNamespace() && unshare(CLONE_NEWNS) == 0;
  return unshare(CLONE_NEWNS) == 0 || (errno == EPERM && IntoUserNamespace() && unshare(CLONE_NEWNS) == 0);
}

// The private /tmp; false, and the one before it still there, when it cannot be had.
bool PrivateTmp() {
  const int oldTmp = open("/tmp", O_PATH | O_DIRECTORY);
  bool ok = oldTmp >= 0 && mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0;
  if (ok && !KeepReachable(oldTmp, QUARNVIEW_BINARY)) {
    const int error = errno;
    umount2("/tmp", MNT_DETACH);
    errno = error;
    ok = false;
  }
  if (oldTmp >= 0) close(oldTmp);
  return ok;
}

}  // namespace

// Each step that fails leaves what came before it as good as the machine's
// own: a namespace no other mounts in, a /tmp no other writes to.
std::string Isolate() {
  auto why = [](const std::string& what) { return what + ": " + std::strerror(errno); };
  if (!IntoMountNamespace()) return why("no mount namespace to be had");
  if (!MakeMountsPrivate()) return why("cannot make the mounts private");
  if (!PrivateTmp()) return why("cannot mount a private /tmp with the program reachable");
  // Every namespace's X servers number themselves from :0, and each writes
  // its compiled keymap to /var/lib/xkb/server-<display>.xkm: shared, two
  // cases starting together would take each other's file.
  if (access("/var/lib/xkb", F_OK) == 0 && mount("tmpfs", "/var/lib/xkb", "tmpfs", 0, "mode=0755") != 0)
    return why("cannot mount a private /var/lib/xkb");
  if (unshare(CLONE_NEWNET | CLONE_NEWPID) != 0) return why("no network and process namespaces to be had");
  // The tests run in the namespace's first process; when it ends, so does
  // everything it started. This one waits and hands on its status.
  const pid_t tests = fork();
  if (tests < 0) return "cannot fork";
  if (tests == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    mount("proc", "/proc", "proc", 0, nullptr);
    return "";
  }
  int status = 0;
  while (waitpid(tests, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace e2e
