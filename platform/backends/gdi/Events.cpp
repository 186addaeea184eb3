// The window procedures, the event pump, the loop's pace (sleep and clocks),
// the single instance and the end of the process.
#include "platform/backends/gdi/Win32Backend.h"

#include <windowsx.h>

#include "platform/services/windows/Host.h"

namespace platform::win32 {

extern const wchar_t kWindowClass[];

namespace {

constexpr WPARAM kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

int ButtonOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return 2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return 4;
    default: return 0;
  }
}

int ShiftOf(WPARAM keys) {
  return (keys & MK_SHIFT ? 1 : 0) | (keys & MK_CONTROL ? 2 : 0) | (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

PxRect AreaOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

void Win32Backend::Deliver(const InputEvent& e) {
  if (lastSink_) lastSink_->Input(e);
}

// A press holds the capture until the last button is up, so the release
// comes back here even off the window.
void Win32Backend::OnMouse(Win32Window& w, UINT message, WPARAM wp, LPARAM lp) {
  InputEvent e;
  e.Window = &w;
  e.X = scale_.ToPicture(GET_X_LPARAM(lp));
  e.Y = scale_.ToPicture(GET_Y_LPARAM(lp));
  e.Shift = ShiftOf(wp);
  e.Button = ButtonOf(message);
  switch (message) {
    case WM_MOUSEMOVE: {
      e.What = InputEvent::Kind::MouseMove;
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, w.Hwnd, 0};
      TrackMouseEvent(&track);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      e.What = InputEvent::Kind::MouseDown;
      SetCapture(w.Hwnd);
      break;
    default:
      e.What = InputEvent::Kind::MouseUp;
      if (!(wp & kButtons) && GetCapture() == w.Hwnd) ::ReleaseCapture();
      break;
  }
  Deliver(e);
}

// The labels paint themselves again inside the paint, with the window's own
// DC (the one BeginPaint hands out), so the frame the system shows at
// EndPaint has them on its background.
void Win32Backend::OnPaint(Win32Window& w) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(w.Hwnd, &ps);
  const PxRect area = scale_.Covering(AreaOf(ps.rcPaint));
  if (!area.Empty()) {
    PaintBackground(w, dc, area);
    InputEvent e;
    e.What = InputEvent::Kind::Expose;
    e.Window = &w;
    e.Area = area;
    Deliver(e);
  }
  EndPaint(w.Hwnd, &ps);
}

// Minimised, the window cannot be seen; the toolkit hears only of changes.
// (Windows says nothing of a window wholly covered by others.)
void Win32Backend::OnSize(Win32Window& w, WPARAM kind) {
  const bool visible = kind != SIZE_MINIMIZED;
  if (visible == w.Visible) return;
  w.Visible = visible;
  Deliver(VisibilityEvent(&w, visible));
}

// A request to close (the taskbar, Alt+F4, another program): the toolkit
// unloads the form, which ends the process for the main window. During a
// drag too it is told at once, from inside the system's move: that move
// cannot always be ended (where wine hands it to a window manager, its loop
// waits for the button's release and nothing else), and a request to end
// must not wait for the user's hand.
void Win32Backend::OnClose(Win32Window& w) {
  InputEvent e;
  e.What = InputEvent::Kind::CloseRequest;
  e.Window = &w;
  Deliver(e);
}

LRESULT Win32Backend::WindowMessage(Win32Window& w, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_PAINT:
      OnPaint(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      // The system's move loop has the pointer while a drag runs.
      if (!dragging_) OnMouse(w, message, wp, lp);
      return 0;
    case WM_MOUSELEAVE:
      // With a button held the capture keeps the moves coming here.
      if (!dragging_ && GetCapture() != w.Hwnd) {
        InputEvent e;
        e.What = InputEvent::Kind::Leave;
        e.Window = &w;
        Deliver(e);
      }
      return 0;
    case WM_SIZE:
      OnSize(w, wp);
      return 0;
    case WM_CLOSE:
      OnClose(w);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(w, LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Log-off or shut-down: the same clean end as a close, file closed.
      if (wp) {
        InputEvent e;
        e.What = InputEvent::Kind::Terminate;
        if (lastSink_) lastSink_->Input(e);
        EndProcess();
      }
      return 0;
    default:
      return DefWindowProcW(w.Hwnd, message, wp, lp);
  }
}

// Surfaces let the mouse through to their window, where the toolkit finds
// the control by its place.
LRESULT Win32Backend::SurfaceMessage(Win32Surface& s, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(s.Hwnd, &ps);
      if (!IsRectEmpty(&ps.rcPaint)) PaintSurface(s, dc, scale_.Covering(AreaOf(ps.rcPaint)));
      EndPaint(s.Hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(s.Hwnd, message, wp, lp);
  }
}

LRESULT Win32Backend::TooltipMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      PaintTooltip(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wp, lp);
  }
}

void Win32Backend::PumpEvents(EventSink& sink) {
  lastSink_ = &sink;
  // A handler may end the process or unload a window; each message is taken afresh.
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// The pause wakes for a mouse button's message that is new in the queue.
bool Win32Backend::WaitForButton(int ms) {
  Flush();
  return MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms), QS_MOUSEBUTTON) == WAIT_OBJECT_0;
}

double Win32Backend::MonotonicSeconds() { return windows_host::MonotonicSeconds(); }
float Win32Backend::SecondsSinceMidnight() { return windows_host::SecondsSinceMidnight(); }
// The other instance's windows come back: restored if minimised, and to the front.
bool Win32Backend::OtherInstanceRunning() {
  if (!windows_host::OtherInstanceRunning()) return false;
  EnumWindows(
      [](HWND hwnd, LPARAM) -> BOOL {
        wchar_t name[64] = {};
        DWORD process = 0;
        GetWindowThreadProcessId(hwnd, &process);
        if (process == GetCurrentProcessId() || !IsWindowVisible(hwnd) ||
            !GetClassNameW(hwnd, name, static_cast<int>(std::size(name))) || lstrcmpW(name, kWindowClass) != 0)
          return TRUE;
        if (IsIconic(hwnd)) ShowWindowAsync(hwnd, SW_RESTORE);
        SetForegroundWindow(hwnd);
        return TRUE;
      },
      0);
  return true;
}

void Win32Backend::EndProcess() { ExitProcess(0); }

}  // namespace platform::win32
