// Choosing the scale factor, once at connection: the shared rule fed with
// the environment, the X resources and the primary monitor.
#include <cstdio>
#include <cstdlib>

#include "platform/backends/x11/X11Backend.h"

namespace platform::x11 {

DeviceScale ScaleFor(Display* dpy, PxSize largestWindow) {
  const char* own = std::getenv("QUARNVIEW_SCALE");
  if (own && *own && !OwnScale(own))
    std::fputs("quarnview: QUARNVIEW_SCALE is not a whole number from 1 to 4; ignored\n", stderr);
  const int requested = ChooseScale(own, XGetDefault(dpy, "Xft", "dpi"), std::getenv("GDK_SCALE"));
  const PxRect area = PrimaryMonitor(dpy);
  const PxSize monitor{area.Right - area.Left, area.Bottom - area.Top};
  const int scale = FittingScale(requested, monitor, largestWindow);
  // Only the user's own setting is worth a word: the desktop's dpi is a hint.
  if (scale < requested && OwnScale(own))
    std::fprintf(stderr, "quarnview: QUARNVIEW_SCALE=%d does not fit the %dx%d monitor; using %d\n", requested,
                 monitor.Width, monitor.Height, scale);
  return {scale};
}

}  // namespace platform::x11
