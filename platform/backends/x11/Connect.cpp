// Opening the display, the X error and IO error handlers, and the signals
// that ask the program to end.
#include "platform/backends/x11/X11Backend.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "platform/Connect.h"
#include "platform/PerfSource.h"
#include "platform/services/linux/ProcPerfSource.h"

namespace platform::x11 {

X11Backend* gLive = nullptr;

namespace {

volatile sig_atomic_t gTerminate = 0;
int gTrappedError = 0;
XErrorHandler gPreviousHandler = nullptr;

void OnSignal(int) { gTerminate = 1; }

void InstallSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// Errors outside a trap come from requests on windows that are already gone;
// Xlib's default handler would end the process, so they are ignored: nothing
// records them and the request simply has no effect.
int QuietError(Display*, XErrorEvent*) { return 0; }

int TrapError(Display*, XErrorEvent* e) {
  gTrappedError = e->error_code;
  return 0;
}

// The server is gone: the program's own shutdown still runs, with every
// backend call a no-op, and the process ends here if that ever returns.
int OnIoError(Display*) {
  if (X11Backend* backend = gLive) {
    backend->MarkDead();
    if (EventSink* sink = backend->LastSink()) {
      InputEvent e;
      e.What = InputEvent::Kind::Terminate;
      sink->Input(e);
    }
  }
  _exit(0);
}

}  // namespace

void GrabErrorHandler() {
  gTrappedError = 0;
  gPreviousHandler = XSetErrorHandler(TrapError);
}

bool ReleaseErrorHandler(Display* dpy) {
  XSync(dpy, False);
  XSetErrorHandler(gPreviousHandler);
  return gTrappedError != 0;
}

bool TerminateSignalPending() { return gTerminate != 0; }

bool TakeTerminateSignal() {
  if (!gTerminate) return false;
  gTerminate = 0;
  return true;
}

}  // namespace platform::x11

namespace platform {

bool ConnectDefaultBackend(int largestWidth, int largestHeight, std::string& error) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    error = "DISPLAY is not set";
    return false;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    error = std::string("cannot open display \"") + name + "\"";
    return false;
  }
  if (DefaultVisual(dpy, DefaultScreen(dpy))->c_class != TrueColor) {
    XCloseDisplay(dpy);
    error = std::string("display \"") + name + "\" has no TrueColor visual";
    return false;
  }
  XSetErrorHandler(x11::QuietError);
  XSetIOErrorHandler(x11::OnIoError);
  const PxSize largest{TwipsToPixels(static_cast<float>(largestWidth)),
                            TwipsToPixels(static_cast<float>(largestHeight))};
  auto backend = std::make_unique<x11::X11Backend>(dpy, largest);
  x11::gLive = backend.get();
  InstallBackend(std::move(backend));
  static ProcPerfSource perf;
  SetPerf(&perf);
  x11::InstallSignals();
  return true;
}

}  // namespace platform
