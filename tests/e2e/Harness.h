// End-to-end harness: a private Xvfb per test, the real program started on
// it, and helpers to look at its windows and drive the pointer.
#pragma once

// GoogleTest comes before Xlib, whose None and Bool macros it cannot take.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Every server's screen, in pixels.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// How long the tests wait, the one set every harness uses. A bounded wait
// ends as soon as its condition holds: these are its ceilings on a loaded
// machine. On a slower one QUARN_TEST_SLOWDOWN (a factor, default 1)
// stretches every wait and pause the harness takes.
constexpr Duration kSettle = 400ms;          // for a press or a move to be handled, or to have no effect
constexpr Duration kShortly = 1500ms;        // for the program to show a change
constexpr Duration kSlowly = 5s;             // the same under wine or a software-rendering compositor
constexpr Duration kMapTimeout = 10s;        // for the program's window to map
constexpr Duration kSlowMapTimeout = 60s;    // the same for wine, or a compositor to come up
// The time stretched by QUARN_TEST_SLOWDOWN, read once.
Duration Slowed(Duration time);
// Sleeps for the time, stretched.
void Pause(Duration time);

// In a forked child: sets the env entries as Child::Start takes them and
// executes argv; the child ends with status 127 when that fails.
[[noreturn]] void ExecWith(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// A started child process; killed and reaped when dropped.
class Child {
 public:
  // env entries "NAME=value" are added; "NAME" alone removes NAME. Standard
  // output goes to stdoutFile, or nowhere when it is empty.
  static Child Start(const std::string& path, const std::vector<std::string>& env, const std::string& stderrFile,
                     const std::vector<std::string>& args = {}, const std::string& stdoutFile = "");
  Child() = default;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  ~Child();

  pid_t Pid() const { return pid_; }
  void Signal(int sig) const;
  // The exit status, or nothing when it did not exit in time (stretched) (or died of a signal: -signal).
  std::optional<int> WaitExit(Duration timeout);

 private:
  pid_t pid_ = -1;
};

struct Geometry {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// Pixels read back from the screen, 0x00RRGGBB.
struct Shot {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

class Xvfb {
 public:
  // Starts the server; Ok() tells whether it came up. A dpi other than 96 is
  // the screen's density, with Xft.dpi in the resources saying so, as a
  // desktop sets it for a dense screen. serverArgs go to Xvfb as well.
  explicit Xvfb(int dpi = 96, const std::vector<std::string>& serverArgs = {});
  // A connection to a server that runs already (a compositor's Xwayland),
  // with the same helpers; dropping it leaves the server alone.
  struct Running {
    std::string Name;
  };
  explicit Xvfb(const Running& server);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool Ok() const { return dpy_ != nullptr; }
  const std::string& Name() const { return name_; }
  Display* Dpy() const { return dpy_; }
  void Stop();  // ends the server now

  // Waits for a top-level window with that name to be mapped.
  Window WaitForWindow(const std::string& name, Duration timeout);
  // Mapped top-level windows with that name.
  std::vector<Window> MappedWindows(const std::string& name);
  std::string NameOf(Window w);
  Geometry GeometryOf(Window w);  // root coordinates
  // A region of the screen, in the window's coordinates.
  Shot Capture(Window w, int x, int y, int width, int height);
  std::vector<long> Property(Window w, const char* name);  // 32-bit items
  std::vector<std::string> ClassOf(Window w);
  std::vector<XRectangle> ShapeOf(Window w);

  void MovePointer(int rootX, int rootY);
  void Press(int button);
  void Release(int button);
  void SendDelete(Window w);

 private:
  pid_t server_ = -1;
  std::string name_;
  Display* dpy_ = nullptr;
};

// Settings that would scale the program, removed so that the environment the
// tests run in does not.
extern const std::vector<std::string> kNoScaleSettings;

// The program under test, with DISPLAY set to the server (or as env says).
Child LaunchProgram(const std::string& display, const std::string& stderrFile,
                    std::vector<std::string> extraEnv = {});
std::string ReadFile(const std::string& path);
// A fresh path under the temporary directory; whatever is made there is
// removed when the test passes.
std::string TempPath(const std::string& stem);

// A fresh server per test and the program started on it.
class ProgramTest : public ::testing::Test {
 protected:
  explicit ProgramTest(int dpi = 96, const std::vector<std::string>& serverArgs = {}) : server(dpi, serverArgs) {}
  void SetUp() override { ASSERT_TRUE(server.Ok()) << "Xvfb did not start"; }
  // Starts the program and waits for its main window; None if it never maps.
  Window StartMain() {
    program = LaunchProgram(server.Name(), stderrPath);
    return server.WaitForWindow("Quarnview", kMapTimeout);
  }
  Xvfb server;
  std::string stderrPath = TempPath("stderr");
  Child program;
};

}  // namespace e2e
