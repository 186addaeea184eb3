// The scale factor on Windows: per-monitor DPI awareness, the monitors'
// dpi, and the shared rule fed with them. The calls of newer Windows are
// found at run time, so the program starts on the older ones as before.
#include <cstdlib>

#include "platform/backends/gdi/Win32Backend.h"

namespace platform::win32 {

namespace {

constexpr int kBaseDpi = 96;

// A call of a system library, or null where this Windows lacks it. shcore
// (Windows 8.1 on) is loaded on first use; user32 is there already.
template <typename Call>
Call* Find(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryW(library);
  return module ? reinterpret_cast<Call*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The names of winuser.h and shellscalingapi.h, which older SDKs lack.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
constexpr int kProcessPerMonitorAware = 2;  // PROCESS_PER_MONITOR_DPI_AWARE
constexpr int kEffectiveDpi = 0;            // MDT_EFFECTIVE_DPI

PxSize SizeOf(const PxRect& r) { return {r.Right - r.Left, r.Bottom - r.Top}; }

}  // namespace

// Windows 10 1703 on: per-monitor v2; 8.1 on: per-monitor; Vista on: system
// awareness. A process whose manifest has set it already is refused, harmlessly.
void TakeDpiAwareness() {
  if (auto* set = Find<BOOL WINAPI(HANDLE)>(L"user32.dll", "SetProcessDpiAwarenessContext"); set && set(kPerMonitorAwareV2))
    return;
  if (auto* set = Find<HRESULT WINAPI(int)>(L"shcore.dll", "SetProcessDpiAwareness");
      set && set(kProcessPerMonitorAware) == S_OK)
    return;
  if (auto* set = Find<BOOL WINAPI()>(L"user32.dll", "SetProcessDPIAware")) set();
}

// Before Windows 8.1 every monitor has the system's dpi, the screen's.
int MonitorDpi(HMONITOR monitor) {
  UINT x = 0, y = 0;
  if (auto* get = Find<HRESULT WINAPI(HMONITOR, int, UINT*, UINT*)>(L"shcore.dll", "GetDpiForMonitor");
      get && monitor && get(monitor, kEffectiveDpi, &x, &y) == S_OK && x > 0)
    return static_cast<int>(x);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

int WindowDpi(HWND hwnd) {
  if (auto* get = Find<UINT WINAPI(HWND)>(L"user32.dll", "GetDpiForWindow"))
    if (const UINT dpi = get(hwnd)) return static_cast<int>(dpi);
  return MonitorDpi(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

HMONITOR PrimaryMonitor() { return MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY); }

PxRect MonitorArea(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info))
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
}

// The window opens centred on the primary monitor: its dpi sets the start.
DeviceScale StartScale(PxSize largestWindow) {
  const char* own = std::getenv("QUARNVIEW_SCALE");
  const HMONITOR primary = PrimaryMonitor();
  return {StartingScale(own, ChooseScale(own, MonitorDpi(primary)), SizeOf(MonitorArea(primary)), largestWindow)};
}

int Win32Backend::ScaleAt(int dpi, HMONITOR monitor) const {
  return FittingScale(ChooseScale(std::getenv("QUARNVIEW_SCALE"), dpi), SizeOf(MonitorArea(monitor)), largest_);
}

void Win32Backend::FollowMonitor(Win32Window& w) {
  Rescale(ScaleAt(WindowDpi(w.Hwnd), MonitorFromWindow(w.Hwnd, MONITOR_DEFAULTTONEAREST)));
}

// A window that has moved to a monitor of another dpi, or whose monitor's
// setting changed: the factor the rule gives there, and the window at that
// size where the system suggests.
void Win32Backend::OnDpiChanged(Win32Window& w, int dpi, const RECT& suggested) {
  Rescale(ScaleAt(dpi, MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST)));
  SetWindowPos(w.Hwnd, nullptr, suggested.left, suggested.top, scale_.ToDevice(w.Width), scale_.ToDevice(w.Height),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Backend::Rescale(int scale) {
  if (scale == scale_.S) return;
  scale_ = {scale};
  HideTooltip();
  for (auto& w : windows_) {
    SetWindowPos(w->Hwnd, nullptr, 0, 0, scale_.ToDevice(w->Width), scale_.ToDevice(w->Height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (w->Shaped) ApplyShape(*w);
  }
  for (auto& s : surfaces_) PlaceChild(*s, s->Options.Visible && !s->Options.Place.Empty());
  for (auto& w : windows_) RedrawWindow(w->Hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

}  // namespace platform::win32
