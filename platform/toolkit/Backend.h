// What each window backend (backends/x11, backends/gdi, backends/headless)
// provides to the toolkit and the runtime services. Everything is in pixels; twips stay above this line.
// Backends report input upward through EventSink and never touch the logic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/shared/Region.h"
#include "platform/shared/TextFace.h"
#include "platform/Toolkit.h"

namespace platform {

// Backend objects; each backend derives its own and casts back.
struct NativePicture {
  virtual ~NativePicture() = default;
  int Width = 0;
  int Height = 0;
};
struct NativeWindow {
  virtual ~NativeWindow() = default;
};
struct NativeSurface {
  virtual ~NativeSurface() = default;
};

struct WindowOptions {
  std::string Caption;
  bool ShowInTaskbar = true;
  bool Splash = false;
  const PixelImage* Icon = nullptr;
  Colour Background = 0;
  int Width = 1, Height = 1;
};

// A picture box (Retained or not) or an image control, placed in its window.
struct SurfaceOptions {
  bool IsImage = false;
  bool Retained = false;
  PxRect Place;
  bool Visible = true;
  Colour Background = 0;
};

struct InputEvent {
  enum class Kind { MouseDown, MouseUp, MouseMove, Leave, Expose, Visibility, CloseRequest, Terminate };
  Kind What = Kind::MouseMove;
  NativeWindow* Window = nullptr;
  int X = 0, Y = 0;    // pointer, pixels in the window
  int Button = 0;      // 1 left, 2 right, 4 middle
  int Shift = 0;       // 1 shift, 2 control, 4 alt
  PxRect Area;         // Expose
  // Visibility: false once the window is minimised (unmapped) or wholly
  // covered, true when some of it can be seen again. Sent on changes only.
  bool Visible = true;
};

// The event that says the window can be seen again, or can no longer be.
inline InputEvent VisibilityEvent(NativeWindow* w, bool visible) {
  InputEvent e;
  e.What = InputEvent::Kind::Visibility;
  e.Window = w;
  e.Visible = visible;
  return e;
}

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void Input(const InputEvent& event) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual std::shared_ptr<const NativePicture> CreatePicture(const PixelImage& image) = 0;

  virtual NativeWindow* CreateWindow(const WindowOptions& options) = 0;  // hidden
  virtual void DestroyWindow(NativeWindow* w) = 0;
  virtual void ResizeWindow(NativeWindow* w, int width, int height) = 0;
  virtual void ShowWindow(NativeWindow* w, bool centre) = 0;
  virtual void SetWindowPicture(NativeWindow* w, const NativePicture* picture) = 0;
  virtual void MinimiseWindow(NativeWindow* w) = 0;
  virtual void SetWindowShape(NativeWindow* w, const Region& region) = 0;
  // The modal move: returns when the button is released, when the pointer
  // grab is lost or cannot be had, when the window is unmapped and when the
  // program is asked to end (the request stays for the next pump). Where the
  // system's move cannot be ended (Win32), a request to end is told to the
  // sink from inside the move instead. Where the window manager moves
  // windows itself (X11), the move is handed to it and the call returns at
  // once.
  virtual void DragMove(NativeWindow* w) = 0;
  // Repaints the window's background (colour, then picture) in the area.
  virtual void ClearArea(NativeWindow* w, const PxRect& area) = 0;
  // Fills the ink of text (runs from a TextFace, window pixels) in one colour.
  virtual void FillWindowInk(NativeWindow* w, const std::vector<PxRect>& runs, Colour colour) = 0;
  // The face that sets text in the font: the program's own, unless the
  // system has the very font asked for and the backend draws with it.
  virtual const TextFace& FaceFor(const FontDesc& font);

  virtual NativeSurface* CreateSurface(NativeWindow* w, const SurfaceOptions& options) = 0;
  virtual void DestroySurface(NativeSurface* s) = 0;
  virtual void PlaceSurface(NativeSurface* s, const PxRect& place, bool visible) = 0;
  virtual void SetSurfaceBackground(NativeSurface* s, Colour colour) = 0;
  // Images show the picture; picture boxes draw it at their top-left corner.
  virtual void SetSurfacePicture(NativeSurface* s, const NativePicture* picture) = 0;
  virtual void ClearSurface(NativeSurface* s) = 0;
  // A one-pixel solid line, both end points drawn. Coordinates are clipped
  // to a sane range by the caller.
  virtual void DrawLine(NativeSurface* s, int x1, int y1, int x2, int y2, Colour colour) = 0;
  // Fills the ink of text (runs in the box's pixels) in one colour.
  virtual void FillSurfaceInk(NativeSurface* s, const std::vector<PxRect>& runs, Colour colour) = 0;
  virtual Colour GetPixel(NativeSurface* s, int x, int y) = 0;

  virtual void ShowTooltip(NativeWindow* w, int x, int y, const std::string& text) = 0;
  virtual void HideTooltip() = 0;

  // Drains pending native events into the sink, then returns.
  virtual void PumpEvents(EventSink& sink) = 0;
  // Sends everything drawn so far to the screen.
  virtual void Flush() = 0;
  // The loop's pause: sends what was drawn to the screen, then gives the
  // processor up for ms at most. True, as soon as it comes, when a mouse
  // button is pressed or released in one of the windows meanwhile; the
  // press waits in the queue for the next pump. True as well when a request
  // to end or a backlog of events should be pumped before the pause is over.
  virtual bool WaitForButton(int ms) = 0;
  virtual double MonotonicSeconds() = 0;
  virtual float SecondsSinceMidnight() = 0;
  // True when another instance runs; it is asked to show its windows.
  virtual bool OtherInstanceRunning() = 0;
  [[noreturn]] virtual void EndProcess() = 0;
};

void InstallBackend(std::unique_ptr<Backend> backend);
Backend& TheBackend();
bool HaveBackend();

}  // namespace platform
