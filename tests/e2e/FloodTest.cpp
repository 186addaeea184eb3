// Another client changing a property the program watches as fast as the
// server takes it: the program goes on answering a request to end, and
// ends the clean way (status 0, the log closed) while the flood goes on.
#include <signal.h>

#include <atomic>
#include <thread>

#include "Drive.h"
#include "Places.h"
#include <X11/Xatom.h>  // after GoogleTest, which cannot take Xlib's macros

namespace e2e {
namespace {

using namespace places;

// Toggles _NET_WM_STATE_HIDDEN on the window, from a connection of its own,
// until dropped; the window is left shown.
class StateFlood {
 public:
  StateFlood(const std::string& display, Window w) : dpy_(XOpenDisplay(display.c_str())) {
    if (dpy_) thread_ = std::thread([this, w] { Run(w); });
  }
  ~StateFlood() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (dpy_) XCloseDisplay(dpy_);
  }
  StateFlood(const StateFlood&) = delete;
  StateFlood& operator=(const StateFlood&) = delete;
  bool Ok() const { return dpy_ != nullptr; }
  long Toggles() const { return toggles_.load(); }

 private:
  void Run(Window w) {
    const Atom state = XInternAtom(dpy_, "_NET_WM_STATE", False);
    const long hidden = static_cast<long>(XInternAtom(dpy_, "_NET_WM_STATE_HIDDEN", False));
    while (!stop_) {
      XChangeProperty(dpy_, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&hidden), 1);
      XChangeProperty(dpy_, w, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
      if (++toggles_ % 1000 == 0) XSync(dpy_, False);
    }
    XSync(dpy_, False);
  }

  Display* dpy_;
  std::atomic<bool> stop_{false};
  std::atomic<long> toggles_{0};
  std::thread thread_;
};

TEST_F(CopiedProgramTest, SigtermEndsItCleanlyWhileAnotherClientFloodsItsState) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(3s, [&] { return LineEnds(ReadFile(LogPath())) >= 3; })) << "no first line";
  StateFlood flood(server.Name(), w);
  ASSERT_TRUE(flood.Ok());
  Pause(2s);
  program.Signal(SIGTERM);
  // Status 0 comes only from the window's own unload, which closes the log;
  // the bound is generous (the end takes a pass of the loop).
  EXPECT_EQ(program.WaitExit(10s), 0) << ReadFile(stderrPath) << flood.Toggles() << " toggles sent";
  const std::string log = ReadFile(LogPath());
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

}  // namespace
}  // namespace e2e
