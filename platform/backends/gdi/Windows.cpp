// Top-level windows: styles for the taskbar, placement, background, the
// outline, the system's modal move and minimising.
#include "platform/backends/gdi/Win32Backend.h"

#include <algorithm>

#include "platform/services/windows/Text.h"

namespace platform::win32 {

extern const wchar_t kWindowClass[];

namespace {

// WS_SYSMENU and WS_MINIMIZEBOX draw nothing on a popup; they give the
// taskbar button its menu and let it minimise and restore the window.
constexpr DWORD kMainStyle = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kSplashStyle = WS_POPUP | WS_CLIPCHILDREN;

// Centred in the area; a window larger than the area keeps its top-left corner on it.
int CentredStart(int areaStart, int areaLength, int length) {
  return areaStart + std::max(0, (areaLength - length) / 2);
}

HICON ResourceIcon(HINSTANCE instance, int size) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size, size, 0));
}

}  // namespace

Win32Backend::Win32Backend(HINSTANCE instance, PxSize largestWindow)
    : instance_(instance), largest_(largestWindow), scale_(StartScale(largestWindow)) {
  pictureDc_ = CreateCompatibleDC(nullptr);
  pictureDcOriginal_ = GetCurrentObject(pictureDc_, OBJ_BITMAP);
}

Win32Backend::~Win32Backend() {
  DeleteDC(pictureDc_);
}

NativeWindow* Win32Backend::CreateWindow(const WindowOptions& options) {
  auto w = std::make_unique<Win32Window>();
  w->Width = std::max(1, options.Width);
  w->Height = std::max(1, options.Height);
  w->Back = static_cast<COLORREF>(options.Background);
  // The splash is a tool window (no taskbar button) above the others; the
  // main window asks for its taskbar button.
  const bool tool = options.Splash || !options.ShowInTaskbar;
  const DWORD exStyle = tool ? WS_EX_TOOLWINDOW | (options.Splash ? WS_EX_TOPMOST : 0) : WS_EX_APPWINDOW;
  const HWND hwnd = CreateWindowExW(exStyle, kWindowClass, windows_host::Widen(options.Caption).c_str(),
                                    options.Splash ? kSplashStyle : kMainStyle, 0, 0, scale_.ToDevice(w->Width),
                                    scale_.ToDevice(w->Height), nullptr, nullptr, instance_, w.get());
  w->Hwnd = hwnd;
  if (hwnd) {
    w->Dc = GetDC(hwnd);
    SetBkMode(w->Dc, TRANSPARENT);
    if (options.Icon) {
      SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ResourceIcon(instance_, GetSystemMetrics(SM_CXICON))));
      SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ResourceIcon(instance_, GetSystemMetrics(SM_CXSMICON))));
    }
  }
  windows_.push_back(std::move(w));
  return windows_.back().get();
}

void Win32Backend::DestroyWindow(NativeWindow* native) {
  auto* w = static_cast<Win32Window*>(native);
  std::vector<NativeSurface*> children;
  for (auto& s : surfaces_)
    if (s->Owner == w) children.push_back(s.get());
  for (NativeSurface* s : children) DestroySurface(s);
  HideTooltip();
  const HWND hwnd = w->Hwnd;
  w->Hwnd = nullptr;  // no message reaches the object from here on
  if (hwnd) ::DestroyWindow(hwnd);
  std::erase_if(windows_, [&](const auto& p) { return p.get() == w; });
}

void Win32Backend::ResizeWindow(NativeWindow* native, int width, int height) {
  auto* w = static_cast<Win32Window*>(native);
  w->Width = std::max(1, width);
  w->Height = std::max(1, height);
  SetWindowPos(w->Hwnd, nullptr, 0, 0, scale_.ToDevice(w->Width), scale_.ToDevice(w->Height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::ShowWindow(NativeWindow* native, bool centre) {
  auto* w = static_cast<Win32Window*>(native);
  FollowMonitor(*w);
  if (centre) {
    const PxRect area = MonitorArea(PrimaryMonitor());
    const int x = CentredStart(area.Left, area.Right - area.Left, scale_.ToDevice(w->Width));
    const int y = CentredStart(area.Top, area.Bottom - area.Top, scale_.ToDevice(w->Height));
    SetWindowPos(w->Hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The splash never takes the focus; the main window does.
  const bool tool = GetWindowLongPtrW(w->Hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW;
  ::ShowWindow(w->Hwnd, tool ? SW_SHOWNOACTIVATE : SW_SHOW);
  // No UpdateWindow: a paint here would come before the form counts as
  // shown, and before the first pump has named the toolkit that hears of it,
  // so its labels would be lost. The first paint comes with the next pump,
  // which the caller runs next.
}

void Win32Backend::SetWindowPicture(NativeWindow* native, const NativePicture* picture) {
  auto* w = static_cast<Win32Window*>(native);
  w->Picture = static_cast<const Win32Picture*>(picture);
  InvalidateRect(w->Hwnd, nullptr, FALSE);
}

void Win32Backend::ClearArea(NativeWindow* native, const PxRect& area) {
  auto* w = static_cast<Win32Window*>(native);
  if (!area.Empty()) PaintBackground(*w, w->Dc, area);
}

void Win32Backend::MinimiseWindow(NativeWindow* native) {
  ::ShowWindow(static_cast<Win32Window*>(native)->Hwnd, SW_MINIMIZE);
}

void Win32Backend::SetWindowShape(NativeWindow* native, const Region& region) {
  auto* w = static_cast<Win32Window*>(native);
  w->Shape = region;
  w->Shaped = true;
  ApplyShape(*w);
}

// The outline as the system takes it, at the factor: one rectangle region
// per run joined with RGN_OR, each deleted once it is in. The window then
// owns the region.
void Win32Backend::ApplyShape(Win32Window& w) {
  const HRGN outline = CreateRectRgn(0, 0, 0, 0);
  if (!outline) return;
  for (const PxRect& band : w.Shape.Rects()) {
    const PxRect r = scale_.ToDevice(band);
    const HRGN run = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
    CombineRgn(outline, outline, run, RGN_OR);
    DeleteObject(run);
  }
  if (!SetWindowRgn(w.Hwnd, outline, TRUE)) DeleteObject(outline);
}

// The system's modal move: the window follows the pointer until the button
// is released, Esc is pressed or the capture is lost. A request to close
// meanwhile ends the program from inside it (Events.cpp, OnClose).
void Win32Backend::DragMove(NativeWindow* native) {
  auto* w = static_cast<Win32Window*>(native);
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (!(GetAsyncKeyState(button) & 0x8000)) return;  // already released
  Flush();
  ::ReleaseCapture();  // the system's, not the toolkit's
  dragging_ = true;
  SendMessageA(w->Hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  dragging_ = false;
}

}  // namespace platform::win32
