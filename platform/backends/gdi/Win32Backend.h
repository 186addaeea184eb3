// The Win32 backend: WS_POPUP top-level windows with child windows as
// surfaces, pictures held as DIB sections, GDI lines, text as filled ink, SetWindowRgn
// outlines and the system's own modal move. Places and sizes are kept in
// picture pixels and become device pixels (S x S blocks on a dense monitor)
// only where they reach the system; retained boxes keep their drawing in
// picture pixels and are stretched to the screen. Private to this backend: the
// toolkit reaches it only through Backend.h, and the logic, above the
// toolkit, only through Platform.h and Toolkit.h.
#pragma once

#include "platform/shared/Scale.h"
#include "platform/toolkit/Backend.h"

#include <windows.h>

// The backend's own names; the system's calls are used by their W names.
#undef CreateWindow
#undef DrawText

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::win32 {

class Win32Backend;

// The backend that is connected, for the window procedures; pictures may
// outlive it (they are freed with the program's static objects).
extern Win32Backend* gLive;

constexpr int kIconResource = 1;  // the window icon in quarnview.rc

struct Win32Picture : NativePicture {
  HBITMAP Bitmap = nullptr;  // 32-bit top-down DIB section
  ~Win32Picture() override;
};

struct Win32Window : NativeWindow {
  HWND Hwnd = nullptr;
  int Width = 0, Height = 0;  // picture pixels
  Region Shape;               // the outline, picture pixels, once Shaped
  bool Shaped = false;
  COLORREF Back = 0;
  const Win32Picture* Picture = nullptr;
  HDC Dc = nullptr;  // the class's own DC, kept for the window's life
  bool Visible = true;  // as last told to the toolkit: false while minimised
};

struct Win32Surface : NativeSurface {
  Win32Window* Owner = nullptr;
  HWND Hwnd = nullptr;
  HDC Dc = nullptr;         // the child window's own DC
  SurfaceOptions Options;
  int Width = 0, Height = 0;  // picture pixels, as is the backing
  COLORREF Back = 0;
  const Win32Picture* Picture = nullptr;
  HDC Memory = nullptr;     // retained boxes: the backing bitmap's DC
  HBITMAP Backing = nullptr;
  HGDIOBJ Original = nullptr;  // the bitmap Memory came with
  PxRect Dirty;             // retained: drawn since the last flush
  HDC Target() const { return Memory ? Memory : Dc; }
};

// Asks the system for per-monitor DPI awareness where the manifest's was not
// taken, by the calls this Windows has (Scale.cpp).
void TakeDpiAwareness();
// The dpi of a monitor, and of the monitor a window is on: 96 where the
// system cannot say.
int MonitorDpi(HMONITOR monitor);
int WindowDpi(HWND hwnd);
// A monitor's place on the desktop, in device pixels.
PxRect MonitorArea(HMONITOR monitor);
HMONITOR PrimaryMonitor();
// The factor to start with, for windows up to `largestWindow` picture pixels.
DeviceScale StartScale(PxSize largestWindow);

// The system's own font drawn as ink, where GDI has the very face and
// character set asked for; null where the mapper would substitute another.
std::unique_ptr<TextFace> SystemFace(const FontDesc& font);

class Win32Backend : public Backend {
 public:
  // `largestWindow` (picture pixels) is the largest window the program will
  // show: no factor is taken at which it would not fit its monitor.
  Win32Backend(HINSTANCE instance, PxSize largestWindow);
  ~Win32Backend() override;

  std::shared_ptr<const NativePicture> CreatePicture(const PixelImage& image) override;

  NativeWindow* CreateWindow(const WindowOptions& options) override;
  void DestroyWindow(NativeWindow* w) override;
  void ResizeWindow(NativeWindow* w, int width, int height) override;
  void ShowWindow(NativeWindow* w, bool centre) override;
  void SetWindowPicture(NativeWindow* w, const NativePicture* picture) override;
  void MinimiseWindow(NativeWindow* w) override;
  void SetWindowShape(NativeWindow* w, const Region& region) override;
  void DragMove(NativeWindow* w) override;
  void ClearArea(NativeWindow* w, const PxRect& area) override;
  void FillWindowInk(NativeWindow* w, const std::vector<PxRect>& runs, Colour colour) override;
  const TextFace& FaceFor(const FontDesc& font) override;

  NativeSurface* CreateSurface(NativeWindow* w, const SurfaceOptions& options) override;
  void DestroySurface(NativeSurface* s) override;
  void PlaceSurface(NativeSurface* s, const PxRect& place, bool visible) override;
  void SetSurfaceBackground(NativeSurface* s, Colour colour) override;
  void SetSurfacePicture(NativeSurface* s, const NativePicture* picture) override;
  void ClearSurface(NativeSurface* s) override;
  void DrawLine(NativeSurface* s, int x1, int y1, int x2, int y2, Colour colour) override;
  void FillSurfaceInk(NativeSurface* s, const std::vector<PxRect>& runs, Colour colour) override;
  Colour GetPixel(NativeSurface* s, int x, int y) override;

  void ShowTooltip(NativeWindow* w, int x, int y, const std::string& text) override;
  void HideTooltip() override;

  void PumpEvents(EventSink& sink) override;
  void Flush() override;
  bool WaitForButton(int ms) override;
  double MonotonicSeconds() override;
  float SecondsSinceMidnight() override;
  bool OtherInstanceRunning() override;
  [[noreturn]] void EndProcess() override;

  // Window procedures (Events.cpp)
  LRESULT WindowMessage(Win32Window& w, UINT message, WPARAM wp, LPARAM lp);
  LRESULT SurfaceMessage(Win32Surface& s, UINT message, WPARAM wp, LPARAM lp);
  LRESULT TooltipMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp);

 private:
  void Deliver(const InputEvent& e);
  void OnMouse(Win32Window& w, UINT message, WPARAM wp, LPARAM lp);
  void OnPaint(Win32Window& w);
  void OnSize(Win32Window& w, WPARAM kind);
  void OnClose(Win32Window& w);
  void OnDpiChanged(Win32Window& w, int dpi, const RECT& suggested);
  // The factor for the program's windows on a monitor of that dpi (Scale.cpp).
  int ScaleAt(int dpi, HMONITOR monitor) const;
  // The factor of the monitor the window is on, taken for every window.
  void FollowMonitor(Win32Window& w);
  // Every window and surface laid out again, and redrawn, at a new factor.
  void Rescale(int scale);
  void ApplyShape(Win32Window& w);
  void PlaceChild(Win32Surface& s, bool shown);

  // Drawing helpers (Surfaces.cpp)
  // Areas in picture pixels; k is the factor of the DC drawn on (1 for a backing).
  void PaintBackground(Win32Window& w, HDC dc, const PxRect& area);
  void PaintSurface(Win32Surface& s, HDC dc, const PxRect& area);
  void BlitPicture(const Win32Picture& p, HDC dc, int x, int y, const PxRect& clip, DeviceScale k);
  DeviceScale TargetScale(const Win32Surface& s) const { return s.Memory ? DeviceScale{} : scale_; }
  void FillBacking(Win32Surface& s);
  void DrawPictureInto(Win32Surface& s);
  void Touch(Win32Surface& s, PxRect area);
  void MakeBacking(Win32Surface& s);
  void FreeBacking(Win32Surface& s);

  // Text (Text.cpp)
  void FillInk(HDC dc, const std::vector<PxRect>& runs, Colour colour, DeviceScale k);
  void PaintTooltip(HDC dc);

  HINSTANCE instance_;
  PxSize largest_;
  DeviceScale scale_;
  HDC pictureDc_ = nullptr;  // pictures are selected into it to be copied
  HGDIOBJ pictureDcOriginal_ = nullptr;
  EventSink* lastSink_ = nullptr;
  bool dragging_ = false;
  std::vector<std::unique_ptr<Win32Window>> windows_;
  std::vector<std::unique_ptr<Win32Surface>> surfaces_;
  std::map<std::pair<std::string, float>, std::unique_ptr<TextFace>> faces_;  // null: the program's own
  std::vector<unsigned char> inkData_;  // the region data of the text being drawn, reused
  std::vector<PxRect> lineRuns_;        // a scaled line's pixels, reused
  HWND tooltip_ = nullptr;
  std::wstring tooltipText_;
};

}  // namespace platform::win32
