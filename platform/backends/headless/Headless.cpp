/*
 * Keeps windows and boxes as pixel images in memory and lets a test script what a display, a mouse
 * and a clock would supply. Drawing calls go straight into the pixels through the raster helpers,
 * so a result can be read back at once. Input waits in queue_, or in later_ until its moment on
 * the monotonic clock; Advance moves due entries across and PumpEvents hands them to the sink.
 * Time stands still except when Sleep, WaitForButton, SetClock or a stepped clock reading moves
 * it.
 */
#include "platform/backends/headless/Headless.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/shared/LinePixels.h"
#include "platform/shared/Raster.h"

namespace platform::headless {

namespace {

HeadlessBackend* gHeadless = nullptr;

constexpr double kDay = 86400.0;

const PixelImage* ImageOf(const NativePicture* picture) {
  return picture ? &static_cast<const HeadlessPicture*>(picture)->Image : nullptr;
}

// Without a picture the destination keeps its pixels; otherwise the picture goes to the top-left
// corner.
void Blit(PixelImage& dst, const NativePicture* picture) {
  if (picture) raster::Blit(dst, *ImageOf(picture), 0, 0);
}

// The window's own face in the area: its background colour, then its picture.
void PaintBackground(HeadlessWindow& w, const PxRect& area) {
  raster::PaintBackground(w.Pixels, ImageOf(w.Picture), w.Options.Background, area);
}

}  // namespace

std::vector<std::pair<int, int>> LinePixels(int x1, int y1, int x2, int y2) {
  std::vector<std::pair<int, int>> out;
  // A line has one pixel per step along its longer axis plus the starting one: (0, 0) to (5, 2)
  // needs 6.
  out.reserve(static_cast<std::size_t>(std::max(std::abs(x2 - x1), std::abs(y2 - y1))) + 1);
  VisitLinePixels(x1, y1, x2, y2, [&](int x, int y) { out.emplace_back(x, y); });
  return out;
}

// ---- HeadlessBackend

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() {
  // The check matters when an earlier backend dies after a newer one has registered: the newer
  // pointer must survive.
  if (gHeadless == this) gHeadless = nullptr;
}

HeadlessBackend& Install() {
  auto backend = std::make_unique<HeadlessBackend>();
  // Taken before the move; the object stays where it is on the heap, so the reference holds as
  // long as the installed backend lives.
  HeadlessBackend& ref = *backend;
  InstallBackend(std::move(backend));
  SetPerf(&ref.Perf);
  gHeadless = &ref;
  return ref;
}

// Wraps at midnight: 86395 plus a pause of 10 seconds reads 5. The monotonic clock is not touched,
// so scheduled input keeps its due time.
void HeadlessBackend::SetClock(double secondsSinceMidnight) { clock_ = std::fmod(secondsSinceMidnight, kDay); }

namespace {

InputEvent MouseEvent(InputEvent::Kind kind, const Form& form, int xPx, int yPx, int button, int shift) {
  InputEvent e;
  e.What = kind;
  e.Window = form.Native();
  e.X = xPx;
  e.Y = yPx;
  e.Button = button;
  e.Shift = shift;
  return e;
}

// Only presses and releases end a wait in WaitForButton; mouse moves do not.
bool IsButton(const InputEvent& e) {
  return e.What == InputEvent::Kind::MouseDown || e.What == InputEvent::Kind::MouseUp;
}

}  // namespace

void HeadlessBackend::QueueMouse(InputEvent::Kind kind, const Form& form, int xPx, int yPx, int button, int shift) {
  queue_.push_back(MouseEvent(kind, form, xPx, yPx, button, shift));
}

void HeadlessBackend::QueueMouseAfter(int ms, InputEvent::Kind kind, const Form& form, int xPx, int yPx, int button) {
  const double at = monotonic_ + ms / 1000.0;
  // Inserting before the first strictly later entry keeps later_ sorted, and entries due at the
  // same moment stay in the order they were queued. Advance and WaitForButton rely on that order.
  const auto later = std::find_if(later_.begin(), later_.end(), [&](const auto& due) { return due.first > at; });
  later_.insert(later, {at, MouseEvent(kind, form, xPx, yPx, button, 0)});
}

void HeadlessBackend::QueueClose(const Form& form) {
  InputEvent e;
  e.What = InputEvent::Kind::CloseRequest;
  e.Window = form.Native();
  queue_.push_back(e);
}

void HeadlessBackend::QueueVisibility(const Form& form, bool visible) { QueueVisibility(form.Native(), visible); }

void HeadlessBackend::QueueVisibility(NativeWindow* w, bool visible) { queue_.push_back(VisibilityEvent(w, visible)); }

// As the X server does when a window is uncovered: a box that keeps no
// drawing shows its background.
void HeadlessBackend::Expose(NativeWindow* w) {
  // Filled directly rather than through ClearSurface, so Clears does not count it.
  for (auto& s : surfaces_)
    if (s->Window == w && !s->Options.IsImage && !s->Options.Retained)
      raster::Fill(s->Pixels, s->Options.Background);
}

void HeadlessBackend::QueueTerminate() {
  InputEvent e;
  e.What = InputEvent::Kind::Terminate;
  queue_.push_back(e);
}

// The casts are unchecked: the form, box or image must already have its native object, made by
// this backend.
HeadlessWindow& HeadlessBackend::Of(const Form& form) { return *static_cast<HeadlessWindow*>(form.Native()); }
HeadlessSurface& HeadlessBackend::Of(const PictureBox& box) { return *static_cast<HeadlessSurface*>(box.Native()); }
HeadlessSurface& HeadlessBackend::Of(const Image& image) { return *static_cast<HeadlessSurface*>(image.Native()); }

std::vector<HeadlessWindow*> HeadlessBackend::Windows() const {
  std::vector<HeadlessWindow*> out;
  for (const auto& w : windows_) out.push_back(w.get());
  return out;
}

std::shared_ptr<const NativePicture> HeadlessBackend::CreatePicture(const PixelImage& image) {
  auto p = std::make_shared<HeadlessPicture>();
  p->Width = image.Width;
  p->Height = image.Height;
  p->Image = image;
  return p;
}

NativeWindow* HeadlessBackend::CreateWindow(const WindowOptions& options) {
  auto w = std::make_unique<HeadlessWindow>();
  w->Options = options;
  w->Width = options.Width;
  w->Height = options.Height;
  raster::Reset(w->Pixels, w->Width, w->Height, options.Background);
  windows_.push_back(std::move(w));
  // The vector holds owning pointers, so this address stays valid when the vector grows, until
  // DestroyWindow.
  return windows_.back().get();
}

void HeadlessBackend::DestroyWindow(NativeWindow* w) {
  // Surfaces go first because each points to its window.
  std::erase_if(surfaces_, [&](const auto& s) { return s->Window == w; });
  std::erase_if(windows_, [&](const auto& p) { return p.get() == w; });
}

void HeadlessBackend::ResizeWindow(NativeWindow* w, int width, int height) {
  auto* hw = static_cast<HeadlessWindow*>(w);
  hw->Width = width;
  hw->Height = height;
  raster::Reset(hw->Pixels, width, height, hw->Options.Background);
  // Brings back the picture at the new size; ink from FillWindowInk is not replayed and has to be
  // drawn again.
  PaintBackground(*hw, {0, 0, width, height});
}

void HeadlessBackend::ShowWindow(NativeWindow* w, bool centre) {
  auto* hw = static_cast<HeadlessWindow*>(w);
  hw->Visible = true;
  // Once centred, the flag stays set even if a later call does not ask for it.
  hw->Centred = hw->Centred || centre;
}

void HeadlessBackend::SetWindowPicture(NativeWindow* w, const NativePicture* picture) {
  auto* hw = static_cast<HeadlessWindow*>(w);
  // Only the pointer is kept, and later repaints read through it, so the picture must outlive its
  // use here.
  hw->Picture = picture;
  PaintBackground(*hw, {0, 0, hw->Width, hw->Height});
}

// A window manager unmaps a minimised window, and the program hears of it.
void HeadlessBackend::MinimiseWindow(NativeWindow* w) {
  static_cast<HeadlessWindow*>(w)->Minimised = true;
  QueueVisibility(w, false);
}

void HeadlessBackend::SetWindowShape(NativeWindow* w, const Region& region) {
  auto* hw = static_cast<HeadlessWindow*>(w);
  hw->HasShape = true;
  hw->Shape = region;
}

void HeadlessBackend::DragMove(NativeWindow* w) { ++static_cast<HeadlessWindow*>(w)->DragMoves; }

void HeadlessBackend::ClearArea(NativeWindow* w, const PxRect& area) {
  PaintBackground(*static_cast<HeadlessWindow*>(w), area);
}

void HeadlessBackend::FillWindowInk(NativeWindow* w, const std::vector<PxRect>& runs, Colour colour) {
  raster::FillRuns(static_cast<HeadlessWindow*>(w)->Pixels, runs, colour);
}

NativeSurface* HeadlessBackend::CreateSurface(NativeWindow* w, const SurfaceOptions& options) {
  auto s = std::make_unique<HeadlessSurface>();
  s->Window = static_cast<HeadlessWindow*>(w);
  s->Options = options;
  raster::Reset(s->Pixels, options.Place.Right - options.Place.Left, options.Place.Bottom - options.Place.Top, options.Background);
  surfaces_.push_back(std::move(s));
  return surfaces_.back().get();
}

void HeadlessBackend::DestroySurface(NativeSurface* s) {
  std::erase_if(surfaces_, [&](const auto& p) { return p.get() == s; });
}

void HeadlessBackend::PlaceSurface(NativeSurface* s, const PxRect& place, bool visible) {
  auto* hs = static_cast<HeadlessSurface*>(s);
  // A pure move keeps the drawing: a 50 x 30 box placed at {10, 10, 60, 40} is not reset. With a
  // new size only the picture is put back, not the lines drawn.
  const bool resized = place.Right - place.Left != hs->Pixels.Width || place.Bottom - place.Top != hs->Pixels.Height;
  hs->Options.Place = place;
  hs->Options.Visible = visible;
  if (resized) {
    raster::Reset(hs->Pixels, place.Right - place.Left, place.Bottom - place.Top, hs->Options.Background);
    Blit(hs->Pixels, hs->Picture);
  }
}

void HeadlessBackend::SetSurfaceBackground(NativeSurface* s, Colour colour) {
  static_cast<HeadlessSurface*>(s)->Options.Background = colour;
  // Goes through ClearSurface, so a change of colour wipes the drawing and counts as a clear.
  ClearSurface(s);
}

void HeadlessBackend::SetSurfacePicture(NativeSurface* s, const NativePicture* picture) {
  auto* hs = static_cast<HeadlessSurface*>(s);
  hs->Picture = picture;
  // An image shows nothing but its picture, so the old one is wiped in case the new one is smaller
  // or null. A box keeps its earlier drawing wherever the picture does not cover it.
  if (hs->Options.IsImage) raster::Fill(hs->Pixels, hs->Options.Background);
  Blit(hs->Pixels, picture);
}

void HeadlessBackend::ClearSurface(NativeSurface* s) {
  auto* hs = static_cast<HeadlessSurface*>(s);
  // The picture is not drawn again, and Lines keeps its record of what was drawn before.
  raster::Fill(hs->Pixels, hs->Options.Background);
  ++hs->Clears;
}

void HeadlessBackend::DrawLine(NativeSurface* s, int x1, int y1, int x2, int y2, Colour colour) {
  auto* hs = static_cast<HeadlessSurface*>(s);
  hs->Lines.push_back({x1, y1, x2, y2, colour});
  raster::DrawLine(hs->Pixels, x1, y1, x2, y2, colour);
}

void HeadlessBackend::FillSurfaceInk(NativeSurface* s, const std::vector<PxRect>& runs, Colour colour) {
  raster::FillRuns(static_cast<HeadlessSurface*>(s)->Pixels, runs, colour);
}

Colour HeadlessBackend::GetPixel(NativeSurface* s, int x, int y) {
  return raster::PixelAt(static_cast<HeadlessSurface*>(s)->Pixels, x, y);
}

void HeadlessBackend::ShowTooltip(NativeWindow*, int, int, const std::string& text) { tooltip_ = text; }
void HeadlessBackend::HideTooltip() { tooltip_.clear(); }

void HeadlessBackend::PumpEvents(EventSink& sink) {
  ++Pumps;
  if (OnPump) OnPump();
  while (!queue_.empty()) {
    // Copied and removed before delivery, so a handler may queue input or pump again without
    // meeting this event twice. Input queued by a handler is still delivered in this pump.
    const InputEvent e = queue_.front();
    queue_.pop_front();
    // Emptied before the sink hears of it; the other way round, whatever the handler redraws would
    // be wiped.
    if (e.What == InputEvent::Kind::Visibility && e.Visible) Expose(e.Window);
    sink.Input(e);
  }
}

void HeadlessBackend::Advance(double seconds) {
  monotonic_ += seconds;
  SetClock(clock_ + seconds);
  // Ten steps of 0.1 add up to 0.9999999999999999, so without the slack input due at 1.0 would
  // miss its step.
  constexpr double kSlack = 1e-9;  // the sums of the clock's steps round
  while (!later_.empty() && later_.front().first <= monotonic_ + kSlack) {
    queue_.push_back(later_.front().second);
    later_.pop_front();
  }
}

void HeadlessBackend::Sleep(int ms) { Advance(ms / 1000.0); }

bool HeadlessBackend::WaitForButton(int ms) {
  // A button already waiting ends the pause before any time passes. It stays queued for the next
  // pump.
  if (std::any_of(queue_.begin(), queue_.end(), IsButton)) return true;
  const double end = monotonic_ + ms / 1000.0;
  // later_ is sorted, so the first button found is the earliest; other input due before it is
  // queued by Advance on the way.
  const auto button = std::find_if(later_.begin(), later_.end(), [](const auto& due) { return IsButton(due.second); });
  if (button == later_.end() || button->first > end) {
    Advance(ms / 1000.0);
    return false;
  }
  // With a wait of 500 ms and a press due in 200 ms, time moves 0.2 s and the press is queued. The
  // lower bound of zero is for an entry already overdue, since SecondsSinceMidnight can move the
  // monotonic clock past it without queueing it.
  Advance(std::max(0.0, button->first - monotonic_));
  return true;
}

double HeadlessBackend::MonotonicSeconds() { return monotonic_; }

float HeadlessBackend::SecondsSinceMidnight() {
  // The reading is taken before the step: at 100 with a ClockStep of 0.5 it returns 100 and the
  // next one 100.5. This lets a loop that polls the time make progress without sleeping. Both
  // clocks step together, but input that falls due waits for the next Advance.
  const auto now = static_cast<float>(clock_);
  if (ClockStep != 0) {
    monotonic_ += ClockStep;
    SetClock(clock_ + ClockStep);
  }
  return now;
}

void HeadlessBackend::EndProcess() { throw ProcessEnded{}; }

}  // namespace platform::headless
