// The X11 backend: top-level windows with child windows as surfaces,
// pictures uploaded once to server pixmaps, text filled as rectangles,
// XShape outlines.
// Private to the X11 backend: the toolkit reaches it only through Backend.h,
// and the logic, above the toolkit, only through Platform.h and Toolkit.h.
#pragma once

// The toolkit's headers come first: Xlib defines Expose as a macro.
#include "platform/toolkit/Backend.h"
#include "platform/services/linux/Services.h"
#include "platform/services/linux/Signals.h"
#include "platform/shared/Scale.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr int kXExpose = Expose;  // Xlib's event type, under a name that clashes with nothing
#undef Expose

namespace platform::x11 {

class X11Backend;

// The backend that is connected and whose server is alive, or null; pictures
// may outlive it (they are freed with the program's static objects).
extern X11Backend* gLive;

// Width and Height are the picture's own pixels; Pix holds each as an S x S block.
struct X11Picture : NativePicture {
  Pixmap Pix = None;
  ~X11Picture() override;
};

// Sizes and areas below are device pixels; PxRects handed in and out of the
// backend are picture pixels, converted by the backend's DeviceScale.
struct X11Window : NativeWindow {
  Window Win = None;
  int Width = 0, Height = 0;
  bool Placed = false;       // centred at its first showing, at X, Y (root coordinates)
  int X = 0, Y = 0;
  unsigned long BackPixel = 0;
  const X11Picture* Picture = nullptr;
  PxRect ExposeArea;         // gathered over one Expose series
  bool Shown = false;        // shown once; a second start brings it back
  bool Mapped = false;
  bool Viewable = false;     // mapped, and so is every window above it
  bool Covered = false;      // VisibilityFullyObscured
  bool Iconic = false;       // WM_STATE IconicState or _NET_WM_STATE_HIDDEN, mapped or not
  std::vector<Window> Frames; // the window manager's frames over it, whose mapping is followed
  bool Visible = true;       // as last told to the toolkit, which starts out drawing
  // Changed during this pump, asked of the server once at its end.
  bool StateChanged = false;  // WM_STATE or _NET_WM_STATE
  bool MapChanged = false;    // the window or a frame over it was mapped or unmapped
  bool FramesChanged = false; // put into a frame or out of one
  bool CoverChanged = false;  // wholly covered or no longer
};

struct X11Surface : NativeSurface {
  X11Window* Owner = nullptr;
  Window Win = None;
  SurfaceOptions Options;    // as given: picture pixels
  int Width = 0, Height = 0;
  unsigned long BackPixel = 0;
  const X11Picture* Picture = nullptr;
  Pixmap Backing = None;     // retained boxes only
  PxRect Dirty;              // retained: drawn since the last flush
  std::vector<Colour> Snapshot;  // retained: a band of picture rows read back, until the next draw
  int SnapshotTop = 0;
  Drawable Target() const { return Backing != None ? Backing : Win; }
};

struct Atoms {
  Atom WmProtocols, WmDelete, NetWmName, NetWmIcon, NetWmPid, NetWmState, NetWmStateSkipTaskbar,
      NetWmStateSkipPager, NetWmWindowType, NetWmWindowTypeSplash, NetWmWindowTypeNormal, NetSupported,
      NetActiveWindow, QuarnviewShow, MotifWmHints, Utf8String, WmState, NetWmStateHidden, NetWmMoveResize,
      NetSupportingWmCheck, NetWmDesktop, NetCurrentDesktop, NetStartupId, QuarnviewStartupId;
};

class X11Backend : public Backend {
 public:
  // The scale is chosen here, once: the largest window the program will
  // show (picture pixels) must fit the monitor at it.
  X11Backend(Display* display, PxSize largestWindow);
  ~X11Backend() override;

  // The server is gone: every call from now on does nothing.
  void MarkDead();
  Display* Dpy() const { return dpy_; }
  EventSink* LastSink() const { return lastSink_; }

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

 private:
  struct PendingLine {
    X11Surface* Surface = nullptr;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // picture pixels
    unsigned long Pixel = 0;
  };

  // Events (Events.cpp)
  void OnButton(XEvent& e);
  void OnMotion(XEvent& e);
  void OnLeave(XEvent& e);
  void OnExpose(XEvent& e);
  void OnClientMessage(XEvent& e);
  void OnVisibility(XEvent& e);  // MapNotify, UnmapNotify and VisibilityNotify
  void OnProperty(XEvent& e);
  void OnReparent(XEvent& e);
  void FollowFrames(X11Window& w);
  void ReadState(X11Window& w);
  void Restate(X11Window& w);  // what the pump's events changed, then UpdateVisible
  void UpdateVisible(X11Window& w);
  bool ButtonQueued();
  void Deliver(const InputEvent& e);

  // Drawing helpers (Surfaces.cpp)
  unsigned long PixelOf(Colour c) const;
  Colour ColourOf(unsigned long pixel) const;
  void EmitPendingLine();
  void Touch(X11Surface& s, PxRect area);  // a draw into a retained box
  void DropSnapshot(X11Surface& s);
  void FillBacking(X11Surface& s);
  void DrawPictureInto(X11Surface& s);
  void RepaintFromBacking(X11Surface& s, const PxRect& area);
  void SetForeground(unsigned long pixel);
  void FillLineBlocks(X11Surface& s, const PendingLine& line);
  void PaintMargin(X11Window& w, const PxRect& area);

  // Text (Text.cpp)
  void FillInk(Drawable d, const std::vector<PxRect>& runs, Colour colour);
  void Settle();  // the loop has paused once: what start-up alone needed goes back
  void PaintTooltip();

  // Window properties (Windows.cpp)
  void SetProperties(X11Window& w, const WindowOptions& options);
  void SetIcon(Window win, const PixelImage& icon);
  void SetNormalHints(X11Window& w);  // WM_NORMAL_HINTS: its one size and where it was placed
  // Maps, raises and activates every window shown so far, on the desktop
  // shown; startupId is the launch's DESKTOP_STARTUP_ID, or "".
  void Reveal(const std::string& startupId);
  void BringToCurrentDesktop(Window win);
  void AskWindowManager(Window win, Atom request, long first, long second);  // a 32-bit ClientMessage to the root
  Time ServerTime();        // the server's time now, from a property change
  void TakeAlphaVisual();
  bool WindowManagerMoves();  // a running window manager takes _NET_WM_MOVERESIZE
  void HandMoveOver(X11Window& w);
  std::vector<long> PropertyLongs(Window win, Atom property, Atom type);  // 32-bit items

  // The single instance (Events.cpp): whether the selection's owner is a
  // Quarnview's, and asking it to show.
  bool QuarnviewOwns(Window owner);
  void AskToShow(Window owner);
  std::string TakeStartupId();  // what another start left on instanceOwner_

  X11Window* WindowOf(Window win);
  X11Window* WindowUnder(Window frame);  // the window a followed frame holds
  X11Surface* SurfaceOf(Window win);

  Display* dpy_;
  DeviceScale scale_;
  int screen_;
  Window root_;
  Visual* visual_;
  int depth_;
  Colormap colormap_;
  Atoms atoms_{};
  bool dead_ = false;
  bool hasShape_ = false;
  bool rgb888_ = false;  // the visual keeps red, green and blue in bytes 2, 1, 0
  unsigned long alphaBits_ = 0;  // set in every pixel: the alpha of a 32-bit visual
  GC gc_;
  unsigned long gcForeground_ = 0;
  EventSink* lastSink_ = nullptr;
  int pressRootX_ = 0, pressRootY_ = 0;  // the last button press, root coordinates
  bool settled_ = false;  // start-up is over: the loop has paused once
  PendingLine pending_;
  std::vector<XRectangle> lineBlocks_;  // reused by every scaled line
  std::vector<XRectangle> inkRects_;    // reused by every text
  std::vector<std::unique_ptr<X11Window>> windows_;
  std::vector<std::unique_ptr<X11Surface>> surfaces_;
  Window instanceOwner_ = None;  // holds the single-instance selection
  Window tooltip_ = None;
  std::string tooltipText_;
  int tooltipWidth_ = 0, tooltipHeight_ = 0;  // picture pixels, frame included
  unsigned long flushedRequest_ = 0;  // XNextRequest at the last flush
  TimeOfDay timeOfDay_;
};

// The scale factor this display asks for, cut back to what lets the
// largest window fit its monitor (Scale.h).
DeviceScale ScaleFor(Display* dpy, PxSize largestWindow);

// The monitor the user looks at, root coordinates (Windows.cpp).
PxRect PrimaryMonitor(Display* dpy);

// Traps X errors between the two calls; Release syncs and tells whether one came.
void GrabErrorHandler();
bool ReleaseErrorHandler(Display* dpy);  // true when an error was trapped

}  // namespace platform::x11
