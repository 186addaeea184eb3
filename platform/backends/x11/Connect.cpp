// Opening the display, and the X error and IO error handlers.
#include "platform/backends/x11/X11Backend.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/backends/x11/Connect.h"
#include "platform/services/linux/Services.h"

namespace platform::x11 {

X11Backend* gLive = nullptr;

namespace {

int gTrappedError = 0;
XErrorHandler gPreviousHandler = nullptr;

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

bool Connect(int largestWidth, int largestHeight, std::string& error) {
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
  XSetErrorHandler(QuietError);
  XSetIOErrorHandler(OnIoError);
  const PxSize largest{TwipsToPixels(static_cast<float>(largestWidth)),
                      TwipsToPixels(static_cast<float>(largestHeight))};
  auto backend = std::make_unique<X11Backend>(dpy, largest);
  gLive = backend.get();
  InstallBackend(std::move(backend));
  InstallLinuxServices();
  return true;
}

}  // namespace platform::x11
