// The event pump, the loop's pace (sleep and clocks), the single-instance
// selection and the end of the process.
#include "platform/backends/x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::x11 {

namespace {

// X buttons 1, 2, 3 are left, middle, right; the wheel (4, 5) is not a button here.
int ButtonOf(unsigned int xbutton) {
  switch (xbutton) {
    case Button1: return 1;
    case Button2: return 4;
    case Button3: return 2;
    default: return 0;
  }
}

int ShiftOf(unsigned int state) {
  return (state & ShiftMask ? 1 : 0) | (state & ControlMask ? 2 : 0) | (state & Mod1Mask ? 4 : 0);
}

using Handler = void (X11Backend::*)(XEvent&);

}  // namespace

void X11Backend::MarkDead() {
  dead_ = true;
  gLive = nullptr;
}

void X11Backend::Deliver(const InputEvent& e) {
  if (lastSink_) lastSink_->Input(e);
}

void X11Backend::OnButton(XEvent& xe) {
  const XButtonEvent& b = xe.xbutton;
  X11Window* w = WindowOf(b.window);
  const int button = ButtonOf(b.button);
  if (!w || !button) return;
  if (xe.type == ButtonPress) {
    pressRootX_ = b.x_root;
    pressRootY_ = b.y_root;
  }
  InputEvent e;
  e.What = xe.type == ButtonPress ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
  e.Window = w;
  e.X = scale_.ToPicture(b.x);
  e.Y = scale_.ToPicture(b.y);
  e.Button = button;
  e.Shift = ShiftOf(b.state);
  Deliver(e);
}

void X11Backend::OnMotion(XEvent& xe) {
  // Only the newest of a run of moves matters.
  XEvent next;
  while (XEventsQueued(dpy_, QueuedAlready) && (XPeekEvent(dpy_, &next), next.type == MotionNotify) &&
         next.xmotion.window == xe.xmotion.window)
    XNextEvent(dpy_, &xe);
  const XMotionEvent& m = xe.xmotion;
  X11Window* w = WindowOf(m.window);
  if (!w) return;
  InputEvent e;
  e.What = InputEvent::Kind::MouseMove;
  e.Window = w;
  e.X = scale_.ToPicture(m.x);
  e.Y = scale_.ToPicture(m.y);
  e.Shift = ShiftOf(m.state);
  Deliver(e);
}

// The pointer left the window with no button held (a held button keeps the
// moves coming to the window that has it).
void X11Backend::OnLeave(XEvent& xe) {
  const XCrossingEvent& c = xe.xcrossing;
  X11Window* w = WindowOf(c.window);
  if (!w || c.mode != NotifyNormal || (c.state & (Button1Mask | Button2Mask | Button3Mask))) return;
  InputEvent e;
  e.What = InputEvent::Kind::Leave;
  e.Window = w;
  Deliver(e);
}

void X11Backend::OnExpose(XEvent& xe) {
  const XExposeEvent& x = xe.xexpose;
  const PxRect area{x.x, x.y, x.x + x.width, x.y + x.height};
  if (X11Surface* s = SurfaceOf(x.window)) {
    if (s->Backing != None) RepaintFromBacking(*s, area);
    return;
  }
  if (x.window == tooltip_ && x.window != None) {
    if (x.count == 0) PaintTooltip();
    return;
  }
  X11Window* w = WindowOf(x.window);
  if (!w) return;
  PaintMargin(*w, area);
  w->ExposeArea = Enclosing(w->ExposeArea, area);
  if (x.count > 0) return;  // the toolkit repaints once per series
  Restate(*w);               // it paints only a window that it knows can be seen
  InputEvent e;
  e.What = InputEvent::Kind::Expose;
  e.Window = w;
  e.Area = scale_.Covering(w->ExposeArea);
  w->ExposeArea = {};
  Deliver(e);
}

void X11Backend::OnClientMessage(XEvent& xe) {
  const XClientMessageEvent& c = xe.xclient;
  if (c.window == instanceOwner_ && c.window != None && c.message_type == atoms_.QuarnviewShow) {
    Reveal(TakeStartupId());
    return;
  }
  X11Window* w = WindowOf(c.window);
  if (!w || c.message_type != atoms_.WmProtocols || static_cast<Atom>(c.data.l[0]) != atoms_.WmDelete) return;
  InputEvent e;
  e.What = InputEvent::Kind::CloseRequest;
  e.Window = w;
  Deliver(e);
}

// A window cannot be seen while it is unmapped, unviewable (another client
// unmapped the frame it sits in), minimised (a compositing window manager
// keeps a minimised window mapped, saying so in WM_STATE or _NET_WM_STATE)
// or wholly covered; the toolkit hears only of changes.
void X11Backend::UpdateVisible(X11Window& w) {
  const bool visible = w.Mapped && w.Viewable && !w.Iconic && !w.Covered;
  if (visible == w.Visible) return;
  w.Visible = visible;
  Deliver(VisibilityEvent(&w, visible));
}

// Map, unmap and property changes only mark what they changed: the server
// is asked once per pump, however many of them came (another client may
// change a property as fast as it can), and the toolkit hears of the
// outcome.
void X11Backend::OnVisibility(XEvent& xe) {
  X11Window* w = WindowOf(xe.xany.window);
  if (!w) {
    if (xe.type == VisibilityNotify || !(w = WindowUnder(xe.xany.window))) return;
  } else if (xe.type == VisibilityNotify) {
    w->Covered = xe.xvisibility.state == VisibilityFullyObscured;
    w->CoverChanged = true;
  } else {
    w->Mapped = xe.type == MapNotify;
  }
  if (xe.type != VisibilityNotify) w->MapChanged = true;
}

void X11Backend::OnProperty(XEvent& xe) {
  const XPropertyEvent& p = xe.xproperty;
  X11Window* w = WindowOf(p.window);
  if (w && (p.atom == atoms_.WmState || p.atom == atoms_.NetWmState)) w->StateChanged = true;
}

// A window manager put the window, or a frame over it, into a frame (or out
// of it): the frames between the window and the root are followed from now
// on.
void X11Backend::OnReparent(XEvent& xe) {
  X11Window* w = WindowOf(xe.xreparent.event);
  if (!w) w = WindowUnder(xe.xreparent.event);
  if (w) w->FramesChanged = true;
}

void X11Backend::FollowFrames(X11Window& w) {
  for (Window frame : w.Frames) XSelectInput(dpy_, frame, NoEventMask);
  w.Frames.clear();
  for (Window at = w.Win;;) {
    Window root = None, parent = None, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy_, at, &root, &parent, &kids, &n)) break;
    if (kids) XFree(kids);
    if (parent == None || parent == root) break;
    XSelectInput(dpy_, parent, StructureNotifyMask);
    w.Frames.push_back(parent);
    at = parent;
  }
}

void X11Backend::ReadState(X11Window& w) {
  const std::vector<long> state = PropertyLongs(w.Win, atoms_.WmState, atoms_.WmState);
  const std::vector<long> net = PropertyLongs(w.Win, atoms_.NetWmState, XA_ATOM);
  w.Iconic = (!state.empty() && state[0] == IconicState) ||
             std::find(net.begin(), net.end(), static_cast<long>(atoms_.NetWmStateHidden)) != net.end();
}

// Only the server knows whether the window and every frame over it are
// mapped; a frame may have been mapped before it was followed. A window
// that no event spoke of keeps what the toolkit was told (it has been told
// nothing of a window not yet shown).
void X11Backend::Restate(X11Window& w) {
  if (!(w.StateChanged || w.MapChanged || w.FramesChanged || w.CoverChanged)) return;
  if (w.FramesChanged) FollowFrames(w);
  if (w.StateChanged) ReadState(w);
  if (w.FramesChanged || w.MapChanged) {
    XWindowAttributes a{};
    w.Viewable = XGetWindowAttributes(dpy_, w.Win, &a) && a.map_state == IsViewable;
  }
  w.StateChanged = w.MapChanged = w.FramesChanged = w.CoverChanged = false;
  UpdateVisible(w);
}

void X11Backend::PumpEvents(EventSink& sink) {
  static const auto handlers = [] {
    std::array<Handler, LASTEvent> h{};
    h[ButtonPress] = &X11Backend::OnButton;
    h[ButtonRelease] = &X11Backend::OnButton;
    h[MotionNotify] = &X11Backend::OnMotion;
    h[LeaveNotify] = &X11Backend::OnLeave;
    h[kXExpose] = &X11Backend::OnExpose;
    h[ClientMessage] = &X11Backend::OnClientMessage;
    h[MapNotify] = &X11Backend::OnVisibility;
    h[UnmapNotify] = &X11Backend::OnVisibility;
    h[VisibilityNotify] = &X11Backend::OnVisibility;
    h[PropertyNotify] = &X11Backend::OnProperty;
    h[ReparentNotify] = &X11Backend::OnReparent;
    return h;
  }();
  lastSink_ = &sink;
  // The pump takes the events queued when it starts and no more, so that a
  // client sending faster than they are handled waits for the next pump; a
  // request to end is looked at between any two. A handler may end the
  // process, unload a window or take events off the queue itself.
  for (int budget = XPending(dpy_); budget > 0 && !dead_ && !TerminateSignalPending() &&
                                    XEventsQueued(dpy_, QueuedAlready) > 0;
       --budget) {
    XEvent e;
    XNextEvent(dpy_, &e);
    if (e.type >= 0 && e.type < LASTEvent && handlers[e.type]) (this->*handlers[e.type])(e);
  }
  for (std::size_t i = 0; i < windows_.size() && !dead_; ++i) Restate(*windows_[i]);
  if (TakeTerminateSignal()) {
    InputEvent e;
    e.What = InputEvent::Kind::Terminate;
    sink.Input(e);
  }
}

// Start-up decoded every picture; the heap it grew for them goes back.
void X11Backend::Settle() {
  settled_ = true;
  malloc_trim(0);
}

// Whether a press or a release waits in the queue (nothing is taken off it).
bool X11Backend::ButtonQueued() {
  bool found = false;
  XEvent e;
  XCheckIfEvent(
      dpy_, &e,
      [](Display*, XEvent* event, XPointer found) {
        if (event->type == ButtonPress || event->type == ButtonRelease) *reinterpret_cast<bool*>(found) = true;
        return False;
      },
      reinterpret_cast<XPointer>(&found));
  return found;
}

// Past this many queued events the pause hands them to the pump, so that a
// client flooding the connection is served in bounded pumps, with a request
// to end looked at between them, and the queue never grows all pause long.
constexpr int kPauseBacklog = 256;

// The pause waits on the connection: whatever arrives is read, and a
// button's press or release ends it, as do a backlog and a request to end.
bool X11Backend::WaitForButton(int ms) {
  Flush();
  // Pixels read back serve one burst of reads (the start-up mask scan) and
  // are not kept for the rest of the run.
  for (auto& s : surfaces_) DropSnapshot(*s);
  if (!settled_) Settle();
  const double end = MonotonicSeconds() + ms / 1000.0;
  pollfd connection{dead_ ? -1 : ConnectionNumber(dpy_), POLLIN, 0};
  for (;;) {
    if (TerminateSignalPending()) return true;
    if (!dead_ && (XEventsQueued(dpy_, QueuedAlready) > kPauseBacklog || ButtonQueued())) return true;
    const int left = static_cast<int>(std::ceil((end - MonotonicSeconds()) * 1000.0));
    if (left <= 0) return false;
    if (poll(&connection, 1, left) > 0 && !dead_) XEventsQueued(dpy_, QueuedAfterReading);
  }
}

double X11Backend::MonotonicSeconds() { return MonotonicClockSeconds(); }

float X11Backend::SecondsSinceMidnight() { return timeOfDay_.SecondsSinceMidnight(); }

namespace {

// A launch's startup id as it may travel between instances: bounded, and
// printable ASCII only.
constexpr std::size_t kMaxStartupId = 200;

bool UsableStartupId(const std::string& id) {
  return !id.empty() && id.size() <= kMaxStartupId &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The instance owner is named as the program's windows are.
char kOwnerName[] = "quarnview";
char kOwnerClass[] = "Quarnview";

}  // namespace

// One instance per user and display: the owner of a selection named for the
// user. The server drops the ownership with the connection, so a crashed
// instance never blocks the next start. A later start asks the owner's
// window to show the running instance; an owner that is not a Quarnview's
// has no window to show, and the later start says so and does not run.
bool X11Backend::OtherInstanceRunning() {
  if (dead_) return false;
  const std::string name = "_QUARNVIEW_S" + std::to_string(getuid());
  const Atom selection = XInternAtom(dpy_, name.c_str(), False);
  XGrabServer(dpy_);
  const Window owner = XGetSelectionOwner(dpy_, selection);
  const bool other = owner != None && owner != instanceOwner_;
  if (!other && instanceOwner_ == None) {
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;  // for ServerTime
    instanceOwner_ = XCreateWindow(dpy_, root_, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
    XClassHint cls{kOwnerName, kOwnerClass};
    XSetClassHint(dpy_, instanceOwner_, &cls);
    XSetSelectionOwner(dpy_, selection, instanceOwner_, CurrentTime);
  }
  XUngrabServer(dpy_);
  if (other && QuarnviewOwns(owner)) AskToShow(owner);
  else if (other)
    std::fprintf(stderr, "quarnview: another instance holds the display (a client that is not Quarnview owns %s); "
                         "no window was found to bring back\n", name.c_str());
  XFlush(dpy_);
  return other;
}

bool X11Backend::QuarnviewOwns(Window owner) {
  XClassHint cls{};
  if (!XGetClassHint(dpy_, owner, &cls)) return false;
  const bool ours = cls.res_name && cls.res_class && std::strcmp(cls.res_name, kOwnerName) == 0 &&
                    std::strcmp(cls.res_class, kOwnerClass) == 0;
  if (cls.res_name) XFree(cls.res_name);
  if (cls.res_class) XFree(cls.res_class);
  return ours;
}

// The launch's startup id, when its launcher gave one, goes on the owner's
// window before the request, which the server delivers after it.
void X11Backend::AskToShow(Window owner) {
  const char* launch = std::getenv("DESKTOP_STARTUP_ID");
  const std::string id = launch ? launch : "";
  if (UsableStartupId(id))
    XChangeProperty(dpy_, owner, atoms_.QuarnviewStartupId, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = owner;
  e.xclient.message_type = atoms_.QuarnviewShow;
  e.xclient.format = 32;
  XSendEvent(dpy_, owner, False, NoEventMask, &e);
  XSync(dpy_, False);  // the process ends next; the server may drop what it has not read yet
}

// Any client may write the property: what is not a usable id is dropped.
std::string X11Backend::TakeStartupId() {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string id;
  if (XGetWindowProperty(dpy_, instanceOwner_, atoms_.QuarnviewStartupId, 0, (kMaxStartupId + 3) / 4, False,
                         XA_STRING, &type, &format, &count, &after, &data) == Success && data) {
    if (format == 8 && after == 0) id.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  XDeleteProperty(dpy_, instanceOwner_, atoms_.QuarnviewStartupId);
  return UsableStartupId(id) ? id : "";
}

// A change of a property of its own comes back with the server's time.
Time X11Backend::ServerTime() {
  XChangeProperty(dpy_, instanceOwner_, atoms_.QuarnviewShow, XA_STRING, 8, PropModeAppend, nullptr, 0);
  struct Wanted {
    Window Win;
    Atom Property;
  } wanted{instanceOwner_, atoms_.QuarnviewShow};
  auto matches = [](Display*, XEvent* e, XPointer arg) -> Bool {
    const auto* w = reinterpret_cast<const Wanted*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == w->Win && e->xproperty.atom == w->Property;
  };
  XEvent e;
  XIfEvent(dpy_, &e, matches, reinterpret_cast<XPointer>(&wanted));
  return e.xproperty.time;
}

void X11Backend::EndProcess() { _exit(0); }

}  // namespace platform::x11
