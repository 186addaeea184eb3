// The conversation with the window manager: a second start's request to
// show the windows, the desktop they go to, and the properties asked of it.
#include "platform/backends/x11/X11Backend.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::x11 {

namespace {

// The time a launch's startup id carries, the convention's "_TIME<n>" at its
// end; 0 when it carries none.
Time TimeOfStartupId(const std::string& id) {
  const std::size_t at = id.rfind("_TIME");
  if (at == std::string::npos) return 0;
  const std::string digits = id.substr(at + 5);
  const bool decimal = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits.empty() || digits.size() > 10 || !decimal) return 0;
  const unsigned long long time = std::stoull(digits);
  return time <= 0xFFFFFFFFull ? static_cast<Time>(time) : 0;
}

}  // namespace

// Another start asked for the program: its windows come to the desktop that
// is shown, out of the taskbar and to the front. Mapping an iconic window
// asks for the normal state. A window manager that activates windows is
// asked to, as an application (source 1) does in answer to the user: with
// the time of the launch, or else the server's time now, and the launch's
// startup id on the window, as the startup-notification convention has it.
void X11Backend::Reveal(const std::string& startupId) {
  const std::vector<long> supported = PropertyLongs(root_, atoms_.NetSupported, XA_ATOM);
  auto lists = [&](Atom a) {
    return std::find(supported.begin(), supported.end(), static_cast<long>(a)) != supported.end();
  };
  const bool desktops = lists(atoms_.NetWmDesktop) && lists(atoms_.NetCurrentDesktop);
  Time time = TimeOfStartupId(startupId);
  if (time == 0) time = ServerTime();
  for (const auto& w : windows_) {
    if (!w->Shown) continue;
    if (!startupId.empty())
      XChangeProperty(dpy_, w->Win, atoms_.NetStartupId, atoms_.Utf8String, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(startupId.data()), static_cast<int>(startupId.size()));
    if (desktops) BringToCurrentDesktop(w->Win);
    XMapRaised(dpy_, w->Win);
    if (lists(atoms_.NetActiveWindow)) AskWindowManager(w->Win, atoms_.NetActiveWindow, 1, static_cast<long>(time));
  }
  XFlush(dpy_);
}

// A window on another virtual desktop is asked onto the one shown; one on
// every desktop (0xFFFFFFFF) stays so.
void X11Backend::BringToCurrentDesktop(Window win) {
  const std::vector<long> current = PropertyLongs(root_, atoms_.NetCurrentDesktop, XA_CARDINAL);
  const std::vector<long> on = PropertyLongs(win, atoms_.NetWmDesktop, XA_CARDINAL);
  if (current.empty() || on.empty() || on[0] == current[0] || (on[0] & 0xFFFFFFFF) == 0xFFFFFFFF) return;
  AskWindowManager(win, atoms_.NetWmDesktop, current[0], 1);
}

// A request about a window, to whoever manages the root's children.
void X11Backend::AskWindowManager(Window win, Atom request, long first, long second) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  e.xclient.data.l[0] = first;
  e.xclient.data.l[1] = second;
  XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

std::vector<long> X11Backend::PropertyLongs(Window win, Atom property, Atom type) {
  std::vector<long> out;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, win, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
  }
  return out;
}

}  // namespace platform::x11
