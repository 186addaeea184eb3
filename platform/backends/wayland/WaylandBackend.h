// The Wayland backend: every window is drawn by the program itself, at one
// picture pixel per pixel, and composed (its picture, the text upon it, the
// boxes over it) into wl_shm buffers S times the size. Frames go out only
// when the compositor asks for one, which is also how the window learns it
// is not seen. Private to platform/wayland; the logic sees only Backend.h.
#pragma once

#include <wayland-client.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/toolkit/Backend.h"
#include "platform/services/linux/Services.h"
#include "platform/backends/wayland/Damage.h"
#include "platform/backends/wayland/Indexed.h"
#include "platform/backends/wayland/Ink.h"
#include "platform/backends/wayland/Instance.h"
#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

struct WlPicture : NativePicture {
  explicit WlPicture(const PixelImage& image);
  IndexedImage Pixels;
};

// One wl_shm buffer; Stale is what changed since it was last drawn into.
struct ShmBuffer {
  wl_buffer* Buffer = nullptr;
  uint32_t* Data = nullptr;
  std::size_t Bytes = 0;
  int Width = 0, Height = 0;  // buffer pixels
  bool Busy = false;          // the compositor holds it
  Damage Stale;               // picture pixels
};

struct Output {
  wl_output* Handle = nullptr;
  uint32_t Name = 0;
  int Scale = 1;
  int Width = 0, Height = 0;  // the current mode, output pixels
};

struct WlSurface;

// A toplevel, or the tooltip's popup. Sizes are picture pixels.
struct WlWindow : NativeWindow {
  WindowOptions Options;
  int Width = 0, Height = 0;
  const WlPicture* Picture = nullptr;  // over the background colour
  InkLayer Ink;                        // the labels' text
  std::vector<PxRect> Outline;         // its bands, where HasShape; else all is inside
  bool HasShape = false;
  wl_surface* Surface = nullptr;
  xdg_surface* Xdg = nullptr;
  xdg_toplevel* Toplevel = nullptr;
  xdg_popup* Popup = nullptr;
  zxdg_toplevel_decoration_v1* Decoration = nullptr;
  wp_viewport* Viewport = nullptr;
  wp_fractional_scale_v1* Fractional = nullptr;
  bool Shown = false, Configured = false;
  int S = 1;                     // buffer pixels per picture pixel
  int BufferScale = 1;           // wl_surface.set_buffer_scale
  int LogicalWidth = 0, LogicalHeight = 0;  // the surface's size on the desktop
  int PadRight = 0, PadBottom = 0;          // the buffer's pixels beyond the picture's
  double PerX = 1, PerY = 1;                // the surface's points a picture pixel
  int Preferred120 = 0;          // the preferred fractional scale, 120ths
  std::vector<wl_output*> Outputs;  // the outputs the surface is on
  ShmBuffer Buffers[2];
  const ShmBuffer* Front = nullptr;  // of them, the one committed last
  Damage Dirty;                  // drawn since the last commit
  wl_callback* Frame = nullptr;  // asked for with the last commit
  double FrameAskedAt = 0;
  bool Visible = true;           // as last told to the toolkit
};

struct WlSurface : NativeSurface {
  WlWindow* Owner = nullptr;
  SurfaceOptions Options;
  const WlPicture* Picture = nullptr;
  // Until something is drawn into a picture box it is its background colour
  // with, where PictureShown, its picture at the corner, and keeps no pixels
  // of its own (the hidden mask box never has any); an image is always so.
  bool PictureShown = false;
  IndexedImage Pixels;  // a box drawn into: what it shows
  Colour At(int x, int y) const;  // in the box, or -1
};

class WaylandBackend : public Backend {
 public:
  WaylandBackend(wl_display* display, int largestWidth, int largestHeight);
  ~WaylandBackend() override;
  // The globals the program cannot do without, named when missing ("" when all are there).
  std::string Missing() const;
  // Binds what the registry offered; false when the connection failed.
  bool Start();
  void SetInstance(std::unique_ptr<Instance> instance) { instance_ = std::move(instance); }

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

  // Listeners' entry points (Events.cpp, Windows.cpp).
  void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void OnGlobalRemove(uint32_t name);
  void OnOutputChanged(wl_output* output);
  void OnEnterLeave(WlWindow& w, wl_output* output, bool entered);
  void OnConfigure(WlWindow& w, uint32_t serial);
  void OnFrame(WlWindow& w);
  void OnPointerEnter(wl_surface* surface, uint32_t serial, double x, double y);
  void OnPointerLeave();
  void OnPointerMotion(double x, double y);
  void OnPointerButton(uint32_t serial, uint32_t button, bool pressed);
  void OnClose(WlWindow& w);
  void OnActivationToken(const char* token);
  void Rescale(WlWindow& w);
  Output* OutputOf(wl_output* handle);
  std::vector<Output>& Outputs() { return outputs_; }
  wl_seat* Seat() const { return seat_; }
  void SetPointer(wl_pointer* pointer) { pointer_ = pointer; }
  wl_pointer* Pointer() const { return pointer_; }

 private:
  // Composing and committing (Buffers.cpp).
  void Touch(WlWindow& w, const PxRect& area);  // picture pixels of the window
  void TouchAll(WlWindow& w);
  void Present(WlWindow& w);
  void Compose(WlWindow& w, ShmBuffer& b, const PxRect& area);
  // Pixels x0 .. x1 - 1 of row y as the buffers hold them, ARGB8888; over_
  // holds the boxes that may lie there.
  void ComposeRow(const WlWindow& w, int y, int x0, int x1, uint32_t* out);
  void BoxRow(const WlSurface& s, int y, int x0, int x1, uint32_t* out) const;
  bool MakeBuffer(ShmBuffer& b, int width, int height);
  void DropBuffer(ShmBuffer& b);
  void FreeBuffers(WlWindow& w);
  void UpdateRegions(WlWindow& w);
  PxRect PlaceOf(const WlSurface& s) const;
  void Materialise(WlSurface& s);  // a box about to be drawn into

  // Events (Events.cpp).
  bool Dispatch(int timeoutMs, bool wake = true);  // reads and dispatches; false when the connection is gone
  void MarkDead();
  void Deliver(const InputEvent& e);
  void CheckSeen();
  void ServeInstance();
  void Activate(const std::string& token);
  void SetCursor(uint32_t serial);
  void LoadArrow(int scale);

  // Windows (Windows.cpp).
  void MakeToplevel(WlWindow& w);
  void MakePopup(WlWindow& tip, WlWindow& parent, int x, int y);
  void DestroyShell(WlWindow& w);
  WlWindow* WindowOf(wl_surface* surface);
  int ScaleFor(const WlWindow& w) const;
  int MaxOutputScale(const WlWindow& w) const;  // 0 when no output says

  wl_display* dpy_;
  int largestWidth_, largestHeight_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractionalManager_ = nullptr;
  xdg_activation_v1* activation_ = nullptr;
  zxdg_decoration_manager_v1* decorationManager_ = nullptr;
  std::vector<Output> outputs_;
  std::vector<std::unique_ptr<WlWindow>> windows_;
  std::vector<std::unique_ptr<WlSurface>> surfaces_;
  std::unique_ptr<WlWindow> tooltip_;
  std::string tooltipText_;
  std::unique_ptr<Instance> instance_;
  EventSink* lastSink_ = nullptr;
  std::vector<InputEvent> queued_;  // from listeners, delivered by the pump
  bool dead_ = false;
  WlWindow* pointerWindow_ = nullptr;
  double pointerX_ = 0, pointerY_ = 0;  // surface coordinates
  int buttonsHeld_ = 0;
  uint32_t lastSerial_ = 0, pressSerial_ = 0;
  wl_surface* cursorSurface_ = nullptr;
  int cursorScale_ = 1;           // of the output the pointer came into last
  ShmBuffer arrow_;               // the cursor's image
  int arrowHotX_ = 0, arrowHotY_ = 0, arrowScale_ = 1;
  TimeOfDay timeOfDay_;
  std::vector<uint32_t> row_;               // a row being composed
  std::vector<const WlSurface*> over_;      // the boxes over the area being composed
  std::vector<std::pair<int, int>> open_;   // a row's spans no box covers
};

// The backend that is connected and alive, or null.
extern WaylandBackend* gLive;

}  // namespace platform::wayland
