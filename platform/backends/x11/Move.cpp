// The window's move with the pointer: handed to the window manager where
// one moves windows, else run here until the button is released.
#include "platform/backends/x11/X11Backend.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <vector>

namespace platform::x11 {

namespace {

// How long a held drag waits for the server before it looks at the pointer
// and for a request to end.
constexpr int kDragWakeMs = 100;

// Whether a mouse button is down.
bool ButtonHeld(Display* dpy, Window win) {
  Window root, child;
  int rootX, rootY, winX, winY;
  unsigned int mask = 0;
  return XQueryPointer(dpy, win, &root, &child, &rootX, &rootY, &winX, &winY, &mask) &&
         (mask & (Button1Mask | Button2Mask | Button3Mask));
}

}  // namespace

// A window manager that is running (its check window names itself) and
// lists _NET_WM_MOVERESIZE. The list stays on the root when one ends.
bool X11Backend::WindowManagerMoves() {
  const std::vector<long> check = PropertyLongs(root_, atoms_.NetSupportingWmCheck, XA_WINDOW);
  if (check.empty() || PropertyLongs(static_cast<Window>(check[0]), atoms_.NetSupportingWmCheck, XA_WINDOW) != check)
    return false;
  const std::vector<long> supported = PropertyLongs(root_, atoms_.NetSupported, XA_ATOM);
  return std::find(supported.begin(), supported.end(), static_cast<long>(atoms_.NetWmMoveResize)) != supported.end();
}

// The window manager moves the window, as from a press on a title bar: the
// press's grab is let go and the move asked for from where the press was
// (move 8, left button, from an application: 1). The move is the window
// manager's from here on; its end is not reported.
void X11Backend::HandMoveOver(X11Window& w) {
  XUngrabPointer(dpy_, CurrentTime);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w.Win;
  e.xclient.message_type = atoms_.NetWmMoveResize;
  e.xclient.format = 32;
  e.xclient.data.l[0] = pressRootX_;
  e.xclient.data.l[1] = pressRootY_;
  e.xclient.data.l[2] = 8;
  e.xclient.data.l[3] = 1;
  e.xclient.data.l[4] = 1;
  XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(dpy_);
}

// Where no window manager moves windows, the move runs here: the window
// follows the pointer's root position until the left button is released,
// keeping the offset from where the press was (the pointer may have gone
// on before the loop came to the press).
// It ends as well when the grab is lost or was never had, when the window
// is unmapped and when the program is asked to end. Each event is taken off
// the queue once: the pointer's moves and the ConfigureNotify each move
// brings back are used up here, retained boxes still repaint, and
// everything else is put back for the pump, in its order. The wait wakes
// often enough to see a signal or a release that went elsewhere.
void X11Backend::DragMove(NativeWindow* native) {
  auto* w = static_cast<X11Window*>(native);
  if (dead_) return;
  Flush();
  if (!ButtonHeld(dpy_, w->Win)) return;  // already released
  if (WindowManagerMoves()) return HandMoveOver(*w);
  int left = 0, top = 0;
  Window child;
  XTranslateCoordinates(dpy_, w->Win, root_, 0, 0, &left, &top, &child);
  if (XGrabPointer(dpy_, w->Win, False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                   None, CurrentTime) != GrabSuccess)
    return;
  auto ours = [&](const XEvent& e, int type) { return e.type == type && e.xany.window == w->Win; };
  std::vector<XEvent> kept;
  pollfd connection{ConnectionNumber(dpy_), POLLIN, 0};
  bool ended = false;
  while (!ended && !TerminateSignalPending()) {
    if (XPending(dpy_) == 0) {
      if (poll(&connection, 1, kDragWakeMs) == 0 && !ButtonHeld(dpy_, w->Win)) break;
      continue;
    }
    XEvent e;
    XNextEvent(dpy_, &e);
    if (ours(e, MotionNotify)) {
      // Only the newest of the moves queued now matters.
      XEvent next;
      while (XEventsQueued(dpy_, QueuedAlready) > 0 && (XPeekEvent(dpy_, &next), ours(next, MotionNotify) ||
                                                        ours(next, ConfigureNotify)))
        XNextEvent(dpy_, next.type == MotionNotify ? &e : &next);
      XMoveWindow(dpy_, w->Win, left + e.xmotion.x_root - pressRootX_, top + e.xmotion.y_root - pressRootY_);
      continue;
    }
    if (ours(e, ButtonRelease) && e.xbutton.button == Button1) {
      XMoveWindow(dpy_, w->Win, left + e.xbutton.x_root - pressRootX_, top + e.xbutton.y_root - pressRootY_);
      break;
    }
    if (ours(e, ConfigureNotify)) continue;
    if (e.type == kXExpose) {
      X11Surface* s = SurfaceOf(e.xexpose.window);
      if (s && s->Backing != None) {
        OnExpose(e);
        continue;
      }
    }
    ended = ours(e, UnmapNotify) || (e.type == LeaveNotify && e.xcrossing.mode == NotifyUngrab) ||
            (e.type == ClientMessage && e.xclient.message_type == atoms_.WmProtocols &&
             static_cast<Atom>(e.xclient.data.l[0]) == atoms_.WmDelete);
    kept.push_back(e);
  }
  XUngrabPointer(dpy_, CurrentTime);
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) XPutBackEvent(dpy_, &*it);
  XFlush(dpy_);
}

}  // namespace platform::x11
