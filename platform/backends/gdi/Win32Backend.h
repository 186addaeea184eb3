// The Win32 backend: WS_POPUP top-level windows with child windows as
// surfaces, pictures held as DIB sections, GDI lines, text as filled ink, SetWindowRgn
// outlines and the system's own modal move. Private to this backend: the
// toolkit reaches it only through Backend.h, and the logic, above the
// toolkit, only through Platform.h and Toolkit.h.
#pragma once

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
  int Width = 0, Height = 0;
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
  int Width = 0, Height = 0;
  COLORREF Back = 0;
  const Win32Picture* Picture = nullptr;
  HDC Memory = nullptr;     // retained boxes: the backing bitmap's DC
  HBITMAP Backing = nullptr;
  HGDIOBJ Original = nullptr;  // the bitmap Memory came with
  PxRect Dirty;             // retained: drawn since the last flush
  HDC Target() const { return Memory ? Memory : Dc; }
};

// The system's own font drawn as ink, where GDI has the very face and
// character set asked for; null where the mapper would substitute another.
std::unique_ptr<TextFace> SystemFace(const FontDesc& font);

class Win32Backend : public Backend {
 public:
  explicit Win32Backend(HINSTANCE instance);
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

  // Drawing helpers (Surfaces.cpp)
  void PaintBackground(Win32Window& w, HDC dc, const PxRect& area);
  void PaintSurface(Win32Surface& s, HDC dc, const PxRect& area);
  void BlitPicture(const Win32Picture& p, HDC dc, int x, int y, const PxRect& clip);
  void FillBacking(Win32Surface& s);
  void DrawPictureInto(Win32Surface& s);
  void Touch(Win32Surface& s, PxRect area);
  void MakeBacking(Win32Surface& s);
  void FreeBacking(Win32Surface& s);

  // Text (Text.cpp)
  void FillInk(HDC dc, const std::vector<PxRect>& runs, Colour colour);
  void PaintTooltip(HDC dc);

  HINSTANCE instance_;
  HDC pictureDc_ = nullptr;  // pictures are selected into it to be copied
  HGDIOBJ pictureDcOriginal_ = nullptr;
  EventSink* lastSink_ = nullptr;
  bool dragging_ = false;
  std::vector<std::unique_ptr<Win32Window>> windows_;
  std::vector<std::unique_ptr<Win32Surface>> surfaces_;
  std::map<std::pair<std::string, float>, std::unique_ptr<TextFace>> faces_;  // null: the program's own
  std::vector<unsigned char> inkData_;  // the region data of the text being drawn, reused
  HWND tooltip_ = nullptr;
  std::wstring tooltipText_;
};

}  // namespace platform::win32
