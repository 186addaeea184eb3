// The event pump and the loop's pause on the compositor's socket, the
// pointer, frame callbacks as the sign of being seen, the single instance
// and its activation, the cursor, the clocks and the end of the process.
#include <linux/input-event-codes.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/services/linux/Services.h"
#include "platform/services/linux/Signals.h"
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

namespace {

// A frame asked for and not called back within this is not being shown.
constexpr double kUnseenAfter = 0.25;

int ButtonOf(uint32_t code) {
  switch (code) {
    case BTN_LEFT: return 1;
    case BTN_RIGHT: return 2;
    case BTN_MIDDLE: return 4;
    default: return 0;
  }
}

const xdg_activation_token_v1_listener kToken = {[](void* data, xdg_activation_token_v1* t, const char* token) {
  xdg_activation_token_v1_destroy(t);
  static_cast<WaylandBackend*>(data)->OnActivationToken(token);
}};

}  // namespace

void WaylandBackend::MarkDead() {
  if (dead_) return;
  dead_ = true;
  gLive = nullptr;
  const int error = wl_display_get_error(dpy_);
  std::fprintf(stderr, "quarnview: Wayland: the connection to the compositor was lost (%s)\n",
               std::strerror(error ? error : EPIPE));
}

void WaylandBackend::Deliver(const InputEvent& e) {
  if (lastSink_) lastSink_->Input(e);
}

void WaylandBackend::OnPointerEnter(wl_surface* surface, uint32_t serial, double x, double y) {
  lastSerial_ = serial;
  pointerWindow_ = WindowOf(surface);
  if (pointerWindow_ == tooltip_.get()) pointerWindow_ = nullptr;
  SetCursor(serial);
  OnPointerMotion(x, y);
}

// A press whose release never comes (the compositor took the pointer for a
// move) is released here, where the pointer left.
void WaylandBackend::OnPointerLeave() {
  WlWindow* w = pointerWindow_;
  pointerWindow_ = nullptr;
  if (!w) return;
  InputEvent e;
  e.Window = w;
  for (int button : {1, 2, 4})
    if (buttonsHeld_ & button) {
      e.What = InputEvent::Kind::MouseUp;
      e.Button = button;
      queued_.push_back(e);
    }
  buttonsHeld_ = 0;
  e.What = InputEvent::Kind::Leave;
  queued_.push_back(e);
}

void WaylandBackend::OnPointerMotion(double x, double y) {
  pointerX_ = x;
  pointerY_ = y;
  WlWindow* w = pointerWindow_;
  if (!w) return;
  InputEvent e;
  e.What = InputEvent::Kind::MouseMove;
  e.Window = w;
  e.X = static_cast<int>(std::floor(x / w->PerX));
  e.Y = static_cast<int>(std::floor(y / w->PerY));
  // Only the newest of a run of moves matters.
  if (!queued_.empty() && queued_.back().What == InputEvent::Kind::MouseMove && queued_.back().Window == w)
    queued_.back() = e;
  else queued_.push_back(e);
}

void WaylandBackend::OnPointerButton(uint32_t serial, uint32_t code, bool pressed) {
  lastSerial_ = serial;
  WlWindow* w = pointerWindow_;
  const int button = ButtonOf(code);
  if (!w || !button) return;
  if (pressed) {
    pressSerial_ = serial;
    buttonsHeld_ |= button;
  } else buttonsHeld_ &= ~button;
  InputEvent e;
  e.What = pressed ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
  e.Window = w;
  e.X = static_cast<int>(std::floor(pointerX_ / w->PerX));
  e.Y = static_cast<int>(std::floor(pointerY_ / w->PerY));
  e.Button = button;
  queued_.push_back(e);
}

// The frame the compositor asked for: a window that was not seen is seen
// again and drawn whole (boxes that keep no drawing show their background,
// as after an X Expose); then what changed meanwhile goes out.
void WaylandBackend::OnFrame(WlWindow& w) {
  if (!w.Visible && &w != tooltip_.get()) {
    w.Visible = true;
    for (auto& s : surfaces_)
      if (s->Owner == &w && !s->Options.IsImage && !s->Options.Retained) {
        s->Pixels.Clear();
        s->PictureShown = false;
      }
    queued_.push_back(VisibilityEvent(&w, true));
    InputEvent expose;
    expose.What = InputEvent::Kind::Expose;
    expose.Window = &w;
    expose.Area = {0, 0, w.Width, w.Height};
    queued_.push_back(expose);
    TouchAll(w);
  }
  Present(w);
}

// A frame asked for long ago and never called back: the compositor is not
// showing the window (minimised, on a workspace not shown, covered).
void WaylandBackend::CheckSeen() {
  const double now = MonotonicSeconds();
  for (auto& w : windows_)
    if (w->Visible && w->Frame && now - w->FrameAskedAt > kUnseenAfter) {
      w->Visible = false;
      Deliver(VisibilityEvent(w.get(), false));
    }
}

// Reads what the compositor sent, waiting up to timeoutMs (for the
// compositor, where `wake`, and for a second start), and runs the
// listeners; false once the connection is gone.
bool WaylandBackend::Dispatch(int timeoutMs, bool wake) {
  if (dead_) return false;
  while (wl_display_prepare_read(dpy_) != 0)
    if (wl_display_dispatch_pending(dpy_) < 0) return MarkDead(), false;
  if (wl_display_flush(dpy_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(dpy_);
    return MarkDead(), false;
  }
  pollfd fds[2] = {{wake ? wl_display_get_fd(dpy_) : -1, POLLIN, 0}, {instance_ ? instance_->ListenFd() : -1, POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
    if (wl_display_read_events(dpy_) < 0) return MarkDead(), false;
  } else wl_display_cancel_read(dpy_);
  if (wl_display_dispatch_pending(dpy_) < 0) return MarkDead(), false;
  if (fds[1].revents & POLLIN) ServeInstance();
  return true;
}

void WaylandBackend::PumpEvents(EventSink& sink) {
  lastSink_ = &sink;
  if (!Dispatch(0) && !queued_.empty()) queued_.clear();
  // What the listeners queued, and no more: a handler may unload a window.
  std::vector<InputEvent> events;
  events.swap(queued_);
  for (std::size_t i = 0; i < events.size() && !TerminateSignalPending(); ++i) Deliver(events[i]);
  if (!dead_) CheckSeen();
  if (dead_ || TakeTerminateSignal()) {
    InputEvent e;
    e.What = InputEvent::Kind::Terminate;
    sink.Input(e);
  }
}

void WaylandBackend::Flush() {
  if (dead_) return;
  for (auto& w : windows_) Present(*w);
  if (tooltip_) Present(*tooltip_);
  wl_display_flush(dpy_);
}

// The pause waits on the compositor's socket while the pointer is over a
// window: whatever arrives is read, and a button's press or release ends
// it. With the pointer elsewhere no press can come, and what the compositor
// sends (the frame callback and the buffer's release, after every frame)
// waits for the next pass instead of waking the program.
bool WaylandBackend::WaitForButton(int ms) {
  static bool settled = false;
  if (!settled) {
    settled = true;
    malloc_trim(0);  // start-up decoded every picture; the heap it grew goes back
  }
  Flush();
  const double end = MonotonicSeconds() + ms / 1000.0;
  auto button = [&] {
    return std::any_of(queued_.begin(), queued_.end(), [](const InputEvent& e) {
      return e.What == InputEvent::Kind::MouseDown || e.What == InputEvent::Kind::MouseUp;
    });
  };
  for (;;) {
    if (button()) return true;
    const int left = static_cast<int>(std::ceil((end - MonotonicSeconds()) * 1000.0));
    if (left <= 0 || dead_) return false;
    if (!Dispatch(left, pointerWindow_ != nullptr)) return false;
    Flush();
  }
}

double WaylandBackend::MonotonicSeconds() { return MonotonicClockSeconds(); }

float WaylandBackend::SecondsSinceMidnight() { return timeOfDay_.SecondsSinceMidnight(); }

// A later start hands over the launch's token and ends.
bool WaylandBackend::OtherInstanceRunning() {
  if (!instance_ || !instance_->Other()) return false;
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  instance_->AskToShow(token && UsableToken(token) ? token : "");
  return true;
}

void WaylandBackend::ServeInstance() {
  if (const auto token = instance_->TakeRequest()) Activate(*token);
}

// With the launch's token the window is activated at once; without one the
// program asks for a token of its own, from the last input it had.
void WaylandBackend::Activate(const std::string& token) {
  if (!activation_ || dead_) return;
  if (!token.empty()) return OnActivationToken(token.c_str());
  xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation_);
  xdg_activation_token_v1_add_listener(request, &kToken, this);
  if (seat_ && lastSerial_) xdg_activation_token_v1_set_serial(request, lastSerial_, seat_);
  for (auto& w : windows_)
    if (w->Toplevel) {
      xdg_activation_token_v1_set_surface(request, w->Surface);
      break;
    }
  xdg_activation_token_v1_commit(request);
}

void WaylandBackend::OnActivationToken(const char* token) {
  if (!activation_ || dead_) return;
  for (auto& w : windows_)
    if (w->Toplevel) xdg_activation_v1_activate(activation_, token, w->Surface);
  wl_display_flush(dpy_);
}

void WaylandBackend::EndProcess() { _exit(0); }

}  // namespace platform::wayland
