// Drawing: every call draws into the window's text or a box's image at one
// picture pixel per pixel and marks the area for the next frame.
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

namespace {

PxRect Offset(const PxRect& r, const PxRect& by) {
  return {r.Left + by.Left, r.Top + by.Top, r.Right + by.Left, r.Bottom + by.Top};
}

PxRect Around(const std::vector<PxRect>& runs) {
  PxRect all;
  for (const PxRect& r : runs) all = Enclosing(all, r);
  return all;
}

}  // namespace

std::shared_ptr<const NativePicture> WaylandBackend::CreatePicture(const PixelImage& image) {
  return std::make_shared<WlPicture>(image);
}

void WaylandBackend::SetWindowPicture(NativeWindow* native, const NativePicture* picture) {
  auto* w = static_cast<WlWindow*>(native);
  // Just the pointer is kept, so the picture has to outlive its use by the window.
  w->Picture = static_cast<const WlPicture*>(picture);
  Touch(*w, {0, 0, w->Width, w->Height});
}

void WaylandBackend::ClearArea(NativeWindow* native, const PxRect& area) {
  auto* w = static_cast<WlWindow*>(native);
  w->Ink.Clear(area);
  Touch(*w, area);
}

void WaylandBackend::FillWindowInk(NativeWindow* native, const std::vector<PxRect>& runs, Colour colour) {
  auto* w = static_cast<WlWindow*>(native);
  w->Ink.Fill(runs, colour, {0, 0, w->Width, w->Height});
  Touch(*w, Around(runs));
}

// The list owns the surface; the pointer returned stays good until DestroySurface. A box that is
// not an image starts with no picture shown, just its background.
NativeSurface* WaylandBackend::CreateSurface(NativeWindow* native, const SurfaceOptions& options) {
  auto s = std::make_unique<WlSurface>();
  s->Owner = static_cast<WlWindow*>(native);
  s->Options = options;
  s->PictureShown = options.IsImage;
  Touch(*s->Owner, options.Place);
  surfaces_.push_back(std::move(s));
  return surfaces_.back().get();
}

void WaylandBackend::DestroySurface(NativeSurface* native) {
  auto* s = static_cast<WlSurface*>(native);
  // Has to come first, as the erase below destroys s.
  Touch(*s->Owner, PlaceOf(*s));
  std::erase_if(surfaces_, [&](const auto& p) { return p.get() == s; });
}

// Once the box has pixels of its own they win, as the picture is already pasted into them. Until
// then the picture shows, and the background where its At gives -1 for lying outside it.
Colour WlSurface::At(int x, int y) const {
  const PxRect& p = Options.Place;
  if (x < 0 || y < 0 || x >= p.Right - p.Left || y >= p.Bottom - p.Top) return -1;
  if (!Pixels.Empty()) return Pixels.At(x, y);
  const Colour shown = PictureShown && Picture ? Picture->Pixels.At(x, y) : -1;
  return shown != -1 ? shown : Options.Background;
}

// Gives a box its own pixels the first time it is drawn into, starting from what it shows: the
// background, then the picture. Until then it needs no pixel memory. An IsImage box is left
// without.
void WaylandBackend::Materialise(WlSurface& s) {
  if (!s.Pixels.Empty() || s.Options.IsImage) return;
  const PxRect& p = s.Options.Place;
  s.Pixels.Reset(p.Right - p.Left, p.Bottom - p.Top, s.Options.Background);
  if (s.Picture && s.PictureShown) s.Pixels.Paste(s.Picture->Pixels);
}

// A resized box starts afresh: its background, the picture at its corner.
void WaylandBackend::PlaceSurface(NativeSurface* native, const PxRect& place, bool visible) {
  auto* s = static_cast<WlSurface*>(native);
  Touch(*s->Owner, PlaceOf(*s));
  // A reference to the stored place, so resized has to be worked out before the new place is
  // written over it.
  const PxRect& was = s->Options.Place;
  const bool resized = place.Right - place.Left != was.Right - was.Left || place.Bottom - place.Top != was.Bottom - was.Top;
  s->Options.Place = place;
  s->Options.Visible = visible;
  if (resized && !s->Options.IsImage) {
    s->Pixels.Clear();
    s->PictureShown = true;
  }
  // Together with the call above, this marks both the old place and the new.
  Touch(*s->Owner, PlaceOf(*s));
}

void WaylandBackend::SetSurfaceBackground(NativeSurface* native, Colour colour) {
  static_cast<WlSurface*>(native)->Options.Background = colour;
  // A drawing box loses its drawing and its shown picture here; an IsImage box is just marked.
  ClearSurface(native);
}

void WaylandBackend::SetSurfacePicture(NativeSurface* native, const NativePicture* picture) {
  auto* s = static_cast<WlSurface*>(native);
  // A box shows the new picture over what it had: a plain background still
  // needs no pixels of its own.
  if (!s->Options.IsImage && s->Pixels.Empty() && s->PictureShown && s->Picture) Materialise(*s);
  // If a drawing box showed an earlier picture, that is in Pixels by now and stays under the new
  // one; a null picture then leaves it as it is. An IsImage box simply swaps pictures.
  s->Picture = static_cast<const WlPicture*>(picture);
  if (s->Pixels.Empty()) s->PictureShown = true;
  else if (s->Picture) s->Pixels.Paste(s->Picture->Pixels);
  Touch(*s->Owner, PlaceOf(*s));
}

void WaylandBackend::ClearSurface(NativeSurface* native) {
  auto* s = static_cast<WlSurface*>(native);
  if (s->Options.IsImage) return Touch(*s->Owner, PlaceOf(*s));
  s->Pixels.Clear();
  // Hides the picture without forgetting it: PlaceSurface shows it again after a resize.
  s->PictureShown = false;
  Touch(*s->Owner, PlaceOf(*s));
}

void WaylandBackend::DrawLine(NativeSurface* native, int x1, int y1, int x2, int y2, Colour colour) {
  auto* s = static_cast<WlSurface*>(native);
  Materialise(*s);
  // A trail redrawn in the colours it has changes nothing to show again.
  if (!s->Pixels.Line(x1, y1, x2, y2, colour)) return;
  // Right and Bottom are exclusive, hence the + 1: a line from (3, 4) to (7, 4) gives {3, 4, 8,
  // 5}.
  const PxRect line{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  Touch(*s->Owner, Intersection(Offset(line, s->Options.Place), PlaceOf(*s)));
}

void WaylandBackend::FillSurfaceInk(NativeSurface* native, const std::vector<PxRect>& runs, Colour colour) {
  auto* s = static_cast<WlSurface*>(native);
  Materialise(*s);
  for (const PxRect& run : runs)
    for (int y = run.Top; y < run.Bottom; ++y) s->Pixels.FillRow(y, run.Left, run.Right, colour);
  // Runs are in the box's coordinates, so they are moved to the window's and cut to the box.
  Touch(*s->Owner, Intersection(Offset(Around(runs), s->Options.Place), PlaceOf(*s)));
}

// As on X11, only a picture box's pixels can be read.
Colour WaylandBackend::GetPixel(NativeSurface* native, int x, int y) {
  const auto* s = static_cast<WlSurface*>(native);
  // Points outside the box give -1 too.
  return s->Options.IsImage ? -1 : s->At(x, y);
}

}  // namespace platform::wayland
