// The window classes, their procedures, and connecting the backend.
#include "platform/backends/gdi/Win32Backend.h"

#include <memory>

#include "platform/Connect.h"
#include "platform/PerfSource.h"
#include "platform/services/windows/RegistryPerfSource.h"

namespace platform::win32 {

Win32Backend* gLive = nullptr;

extern const wchar_t kWindowClass[] = L"QuarnviewWindow";
extern const wchar_t kSurfaceClass[] = L"QuarnviewSurface";
extern const wchar_t kTooltipClass[] = L"QuarnviewTooltip";

namespace {

// Each window keeps its backend object in GWLP_USERDATA, set from the
// creation parameter before any other message is handled.
template <typename Object>
Object* Attached(HWND hwnd, UINT message, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* object = static_cast<Object*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return object;
  }
  return reinterpret_cast<Object*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  Win32Window* w = Attached<Win32Window>(hwnd, message, lp);
  if (!w || !gLive || !w->Hwnd) return DefWindowProcW(hwnd, message, wp, lp);
  return gLive->WindowMessage(*w, message, wp, lp);
}

LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  Win32Surface* s = Attached<Win32Surface>(hwnd, message, lp);
  if (!s || !gLive || !s->Hwnd) return DefWindowProcW(hwnd, message, wp, lp);
  return gLive->SurfaceMessage(*s, message, wp, lp);
}

LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (!gLive) return DefWindowProcW(hwnd, message, wp, lp);
  return gLive->TooltipMessage(hwnd, message, wp, lp);
}

bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.hInstance = instance;
  c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // Own DCs: every draw reuses the window's DC with its pen, font and modes.
  c.style = CS_OWNDC;
  c.lpfnWndProc = WindowProc;
  c.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&c)) return false;
  c.lpfnWndProc = SurfaceProc;
  c.lpszClassName = kSurfaceClass;
  if (!RegisterClassExW(&c)) return false;
  c.style = 0;
  c.lpfnWndProc = TooltipProc;
  c.lpszClassName = kTooltipClass;
  return RegisterClassExW(&c) != 0;
}

}  // namespace

}  // namespace platform::win32

namespace platform {

bool ConnectDefaultBackend(int largestWidth, int largestHeight, std::string& error) {
  // Before any window: the system then gives the real dpi, and stretches nothing.
  win32::TakeDpiAwareness();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!win32::RegisterClasses(instance)) {
    error = "cannot register the window classes";
    return false;
  }
  const PxSize largest{TwipsToPixels(static_cast<float>(largestWidth)), TwipsToPixels(static_cast<float>(largestHeight))};
  auto backend = std::make_unique<win32::Win32Backend>(instance, largest);
  win32::gLive = backend.get();
  InstallBackend(std::move(backend));
  static RegistryPerfSource perf;
  SetPerf(&perf);
  return true;
}

}  // namespace platform
