// The headless backend: in-memory pixel buffers with the same line
// rasterisation as the X server, a scripted event queue, a settable clock and
// a fake performance source. Tests install it and drive it from here.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/toolkit/Backend.h"
#include "platform/PerfSource.h"

namespace platform::headless {

// Thrown by EndProcess, so a test sees the end of the process as an exception.
struct ProcessEnded {};

struct LineOp {
  int X1, Y1, X2, Y2;
  Colour Color;
  bool operator==(const LineOp&) const = default;
};

// A performance source whose readings the test sets.
class FakePerf : public PerfSource {
 public:
  int32_t CpuUsage = 0;
  int64_t Locked = 0;  // "VMM\cpgLocked", bytes
  int64_t Swap = 0;    // "VMM\cpgSwap", bytes
  MemoryStatus Memory;
  bool FailOpen = false;
  int Opens = 0, Queries = 0, Closes = 0, MemoryCalls = 0;
  std::vector<std::string> Log;  // "open <subkey>", "query <name> <size>", "close"

  int32_t Open(std::string_view subkey, uint32_t access, PerfKey& key) override;
  int32_t Query(PerfKey key, std::string_view name, uint32_t& type, void* data, uint32_t& size) override;
  int32_t Close(PerfKey key) override;
  void GlobalMemoryStatus(MemoryStatus& status) override;
};

struct HeadlessPicture : NativePicture {
  PixelImage Image;
};

struct HeadlessWindow : NativeWindow {
  WindowOptions Options;
  bool Visible = false;
  bool Centred = false;
  bool Minimised = false;
  int Width = 0, Height = 0;
  const NativePicture* Picture = nullptr;
  bool HasShape = false;
  Region Shape;
  int DragMoves = 0;
  PixelImage Pixels;  // the window's own face: background, picture, labels
};

struct HeadlessSurface : NativeSurface {
  HeadlessWindow* Window = nullptr;
  SurfaceOptions Options;
  const NativePicture* Picture = nullptr;
  PixelImage Pixels;  // the box's image (images: their picture)
  std::vector<LineOp> Lines;  // every line drawn on the surface, oldest first
  int Clears = 0;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // The clock: seconds since midnight. Sleep and the loop's pause advance
  // it; every reading of Timer() advances it by ClockStep (0 by default).
  void SetClock(double secondsSinceMidnight);
  // The time passes, as a pause in which no button is pressed.
  void Sleep(int ms);
  double Clock() const { return clock_; }
  double ClockStep = 0;

  // Scripted input, delivered by the next DoEvents. Coordinates in pixels of the window.
  void QueueMouse(InputEvent::Kind kind, const Form& form, int xPx, int yPx, int button = 1, int shift = 0);
  // The same input, arriving ms from now on the monotonic clock: a pause
  // that spans a press or release ends there.
  void QueueMouseAfter(int ms, InputEvent::Kind kind, const Form& form, int xPx, int yPx, int button = 1);
  void QueueClose(const Form& form);
  // The window is minimised or wholly covered (false), or shows again (true),
  // as a window system tells it. Minimising through the toolkit queues the
  // first by itself; showing again empties the boxes that keep no drawing.
  void QueueVisibility(const Form& form, bool visible);
  void QueueTerminate();
  // Called at the start of every DoEvents pump, before queued input is delivered.
  std::function<void()> OnPump;
  int Pumps = 0;

  bool OtherInstance = false;
  FakePerf Perf;

  static HeadlessWindow& Of(const Form& form);
  static HeadlessSurface& Of(const PictureBox& box);
  static HeadlessSurface& Of(const Image& image);
  std::vector<HeadlessWindow*> Windows() const;
  const std::string& TooltipText() const { return tooltip_; }

  // Backend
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
  void Flush() override {}
  bool WaitForButton(int ms) override;
  double MonotonicSeconds() override;
  float SecondsSinceMidnight() override;
  bool OtherInstanceRunning() override { return OtherInstance; }
  [[noreturn]] void EndProcess() override;

 private:
  double clock_ = 0;
  double monotonic_ = 0;
  std::deque<InputEvent> queue_;
  std::deque<std::pair<double, InputEvent>> later_;  // by arrival, monotonic seconds
  std::vector<std::unique_ptr<HeadlessWindow>> windows_;
  std::vector<std::unique_ptr<HeadlessSurface>> surfaces_;
  std::string tooltip_;

  void QueueVisibility(NativeWindow* w, bool visible);
  void Advance(double seconds);  // both clocks; the input due by then arrives
  void Expose(NativeWindow* w);
};

// Installs a fresh headless backend (and its fake performance source) and
// returns it; forms loaded under an earlier one must be gone.
HeadlessBackend& Install();

// The pixels a one-pixel line from (x1, y1) to (x2, y2) covers, both ends
// included, in the order drawn; the same pixels the X server sets.
std::vector<std::pair<int, int>> LinePixels(int x1, int y1, int x2, int y2);

}  // namespace platform::headless
