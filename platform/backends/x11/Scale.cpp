// Choosing the scale factor, once at connection: the shared rule fed with
// the environment, the X resources and the primary monitor.
#include <cstdlib>

#include "platform/backends/x11/X11Backend.h"

namespace platform::x11 {

DeviceScale ScaleFor(Display* dpy, PxSize largestWindow) {
  const char* own = std::getenv("QUARNVIEW_SCALE");
  const int requested = ChooseScale(own, XGetDefault(dpy, "Xft", "dpi"), std::getenv("GDK_SCALE"));
  const PxRect area = PrimaryMonitor(dpy);
  return {StartingScale(own, requested, {area.Right - area.Left, area.Bottom - area.Top}, largestWindow)};
}

}  // namespace platform::x11
