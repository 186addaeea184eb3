// A Wayland compositor nested on a private Xvfb (the "outer" server), with
// its Xwayland for the program. The pointer is driven with XTest on the
// outer server, whose window the compositor reads its seat from, and the
// composited picture is read back from there too. Or one alone, headless,
// for native Wayland clients: sway, its picture read back with grim, its
// pointer a virtual one of the tests' own; kwin's virtual output; mutter's
// virtual monitor; weston's headless output, its picture taken with
// weston-screenshooter.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "../e2e/Harness.h"

namespace e2e {

// The screen of weston and of kwin, each drawn in a window of the outer
// server: smaller than the outer screen, so that the pointer can come into
// it (EnterPointer).
constexpr int kNestedWidth = kScreenWidth - 64, kNestedHeight = kScreenHeight - 48;
// The layout of a headless compositor's one output (its logical size).
constexpr int kHeadlessWidth = 1280, kHeadlessHeight = 720;

class Compositor {
 public:
  enum class Kind { Mutter, Weston, Kwin, Sway };
  // Starts it on the outer server and waits for its Xwayland and its window.
  Compositor(Xvfb& outer, Kind kind);
  // Headless with Xwayland off, for nothing but native Wayland clients: one
  // output of kHeadlessWidth x kHeadlessHeight at `scale` (mutter's only at
  // 1, weston's too); sway's HEADLESS-1 and weston's desktop with kBackdrop
  // (Outline.h) for their background.
  Compositor(Kind kind, double scale);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Empty when it came up; else what went wrong, with its output.
  const std::string& Failure() const { return failure_; }
  // Whether it ended before it came up: it cannot run where the tests do.
  bool Ended() const { return ended_; }
  std::string Printed() const { return ReadFile(log_); }  // its output so far
  const std::string& XDisplay() const { return xDisplay_; }
  // What a client of its Xwayland needs: DISPLAY and, for mutter, XAUTHORITY.
  std::vector<std::string> ClientEnv() const;
  // The compositor's window on the outer server: where its screen is drawn.
  Geometry Output() const { return output_; }
  // Brings the outer pointer into the compositor's window from outside.
  void EnterPointer(Xvfb& outer) const;
  // sway's answer to `swaymsg -t <type>` (JSON), or "" when it gave none.
  std::string SwayQuery(const std::string& type) const;

  // Headless only: what a Wayland client of it needs, DISPLAY removed.
  std::vector<std::string> WaylandEnv() const;

  // Headless mutter only: keysyms (0xffe9 for Alt_L) pressed in order and
  // released in the reverse one, through a remote desktop session of its
  // own; whether mutter took them.
  bool PressKeys(const std::vector<std::string>& keysyms) const;
  // Headless kwin only: its active window as its output shows it, one pixel
  // per output pixel; empty when kwin gave none.
  Shot ActiveWindow() const;

  // Headless weston only: its output's picture, one pixel per output pixel
  // (empty when the screenshooter gave none), and where its scene graph
  // puts each toplevel with that app_id.
  Shot Screenshot() const;
  std::vector<Geometry> Toplevels(const std::string& appId) const;

  // Headless sway only.
  // Runs a sway command (`swaymsg CMD`); whether sway took it.
  bool SwayCommand(const std::string& command) const;
  // The output's pixels in a box of the layout, one per output pixel
  // (scale x scale per layout pixel); empty when grim gave none.
  Shot Grab(const Geometry& box) const;
  // The seat's pointer, to a place of the layout, and its left button.
  void PointerAt(int x, int y);
  void Press();
  void Release();

 private:
  bool Fail(const std::string& why);
  // Waits until `ready` holds or the compositor has ended; false then, or on timeout.
  template <typename Ready>
  bool WaitWhileRunning(Ready ready);
  // kwin's command line and environment; false when it cannot run.
  bool PrepareKwin(const Xvfb& outer, const std::string& socket, std::vector<std::string>& argv,
                   std::vector<std::string>& env, std::string& announcedIn);
  bool CopyKwin(const std::string& copy);
  // What a client of its session bus needs; empty when it has none.
  std::vector<std::string> SessionEnv() const;
  // sway's: who it runs as; then, once it listens, the request that names its Xwayland display.
  bool MakeRuntime();
  void Run(const std::vector<std::string>& argv, const std::vector<std::string>& env);
  bool PrepareSway();
  // The headless ones' command lines; false when it cannot run.
  bool PrepareHeadless(Kind kind, double scale, std::vector<std::string>& argv);
  bool WaitForWaylandSocket(const std::string& pattern);
  bool WaitForSwaySocket();
  bool AskSwayForDisplay(const std::string& announcedIn);
  bool Point(const std::string& request);  // to the virtual pointer

  pid_t group_ = -1;  // the compositor, its Xwayland and its helpers
  std::string runtime_, log_, xDisplay_, xauthority_, failure_;
  std::string swaySocket_;  // sway's IPC socket
  std::string waylandDisplay_;  // a headless one's socket's name
  Child pointer_;               // the virtual pointer, once used
  int pointerRequests_ = -1;    // the FIFO it reads
  uid_t uid_ = 0;           // who the compositor runs as: this process's user but for sway as root
  gid_t gid_ = 0;
  bool ended_ = false;
  Geometry output_;
};

// Joins a private mount, network and process namespace with its own /tmp,
// before any test, where they can be had: there no compositor meets another
// server's sockets, and every process a test leaves behind ends with the
// namespace. Returns "" then; else why not, and the tests run beside the
// machine's own servers, where each compositor takes display numbers that
// no lock file holds and its case ends every process it started.
std::string Isolate();

}  // namespace e2e
