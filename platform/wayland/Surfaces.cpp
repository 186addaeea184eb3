// Drawing: every call draws into the window's face or a box's image at one
// picture pixel per pixel (the shared rasteriser) and marks the area for the
// next frame.
#include "platform/Raster.h"
#include "platform/wayland/WaylandBackend.h"

namespace platform::wayland {

namespace {

const PixelImage* ImageOf(const NativePicture* picture) {
  return picture ? &static_cast<const WlPicture*>(picture)->Image : nullptr;
}

PxRect Offset(const PxRect& r, const PxRect& by) {
  return {r.Left + by.Left, r.Top + by.Top, r.Right + by.Left, r.Bottom + by.Top};
}

// The runs are merged into one bounding rectangle, so the area marked may also take in gaps
// between them.
PxRect Around(const std::vector<PxRect>& runs) {
  PxRect all;
  for (const PxRect& r : runs) all = Enclosing(all, r);
  return all;
}

}  // namespace

std::shared_ptr<const NativePicture> WaylandBackend::CreatePicture(const PixelImage& image) {
  auto p = std::make_shared<WlPicture>();
  p->Width = image.Width;
  p->Height = image.Height;
  // The cast makes the product a size_t, so large dimensions do not overflow int. An image with
  // fewer pixels than its size calls for becomes a blank picture of that size.
  if (image.Pixels.size() >= static_cast<std::size_t>(image.Width) * image.Height) p->Image = image;
  else raster::Reset(p->Image, image.Width, image.Height, 0);
  p->Image.Opaque.clear();
  return p;
}

void WaylandBackend::SetWindowPicture(NativeWindow* native, const NativePicture* picture) {
  auto* w = static_cast<WlWindow*>(native);
  // Only the pointer is kept, and ClearArea reads it again later, so the picture must outlive its
  // use by the window.
  w->Picture = static_cast<const WlPicture*>(picture);
  raster::PaintBackground(w->Face, ImageOf(picture), w->Options.Background, {0, 0, w->Width, w->Height});
  Touch(*w, {0, 0, w->Width, w->Height});
}

void WaylandBackend::ClearArea(NativeWindow* native, const PxRect& area) {
  auto* w = static_cast<WlWindow*>(native);
  raster::PaintBackground(w->Face, ImageOf(w->Picture), w->Options.Background, area);
  Touch(*w, area);
}

void WaylandBackend::FillWindowInk(NativeWindow* native, const std::vector<PxRect>& runs, Colour colour) {
  auto* w = static_cast<WlWindow*>(native);
  raster::FillRuns(w->Face, runs, colour);
  Touch(*w, Around(runs));
}

// The new surface belongs to surfaces_; the caller gets a plain pointer, which stays good while
// the list grows because the object itself does not move. An image surface gets no pixel buffer
// here.
NativeSurface* WaylandBackend::CreateSurface(NativeWindow* native, const SurfaceOptions& options) {
  auto s = std::make_unique<WlSurface>();
  s->Owner = static_cast<WlWindow*>(native);
  s->Options = options;
  const PxRect& p = options.Place;
  if (!options.IsImage) raster::Reset(s->Pixels, p.Right - p.Left, p.Bottom - p.Top, options.Background);
  Touch(*s->Owner, p);
  surfaces_.push_back(std::move(s));
  return surfaces_.back().get();
}

void WaylandBackend::DestroySurface(NativeSurface* native) {
  auto* s = static_cast<WlSurface*>(native);
  // Marked before the erase, since both the owner and the place are read from the surface about to
  // be destroyed.
  Touch(*s->Owner, PlaceOf(*s));
  std::erase_if(surfaces_, [&](const auto& p) { return p.get() == s; });
}

// A resized box starts afresh: its background, the picture at its corner.
void WaylandBackend::PlaceSurface(NativeSurface* native, const PxRect& place, bool visible) {
  auto* s = static_cast<WlSurface*>(native);
  // The old place is marked before Options changes and the new one at the end, so a moved box is
  // redrawn where it was as well as where it is now.
  Touch(*s->Owner, PlaceOf(*s));
  const bool resized = place.Right - place.Left != s->Pixels.Width || place.Bottom - place.Top != s->Pixels.Height;
  s->Options.Place = place;
  s->Options.Visible = visible;
  // An image has no pixels of its own to reset. A box that only moves or changes visibility keeps
  // what was drawn in it.
  if (resized && !s->Options.IsImage) {
    raster::Reset(s->Pixels, place.Right - place.Left, place.Bottom - place.Top, s->Options.Background);
    if (s->Picture) raster::Blit(s->Pixels, s->Picture->Image, 0, 0);
  }
  Touch(*s->Owner, PlaceOf(*s));
}

void WaylandBackend::SetSurfaceBackground(NativeSurface* native, Colour colour) {
  // The colour must be stored first, because ClearSurface fills with the stored background.
  // Whatever was drawn in the box goes with it.
  static_cast<WlSurface*>(native)->Options.Background = colour;
  ClearSurface(native);
}

void WaylandBackend::SetSurfacePicture(NativeSurface* native, const NativePicture* picture) {
  auto* s = static_cast<WlSurface*>(native);
  s->Picture = static_cast<const WlPicture*>(picture);
  // The picture is copied over the present pixels without clearing them first, so parts of the box
  // it does not reach keep their content.
  if (s->Picture && !s->Options.IsImage) raster::Blit(s->Pixels, s->Picture->Image, 0, 0);
  Touch(*s->Owner, PlaceOf(*s));
}

void WaylandBackend::ClearSurface(NativeSurface* native) {
  auto* s = static_cast<WlSurface*>(native);
  raster::Fill(s->Pixels, s->Options.Background);
  Touch(*s->Owner, PlaceOf(*s));
}

void WaylandBackend::DrawLine(NativeSurface* native, int x1, int y1, int x2, int y2, Colour colour) {
  auto* s = static_cast<WlSurface*>(native);
  raster::DrawLine(s->Pixels, x1, y1, x2, y2, colour);
  // Right and bottom lie one past the last pixel, hence the + 1: a line from (5, 3) to (2, 3)
  // gives {2, 3, 6, 4}. Without it a level or upright line would have an empty area.
  const PxRect line{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
  // The line is in the box's coordinates and the mark in the window's, so it is shifted by the
  // box's corner and then cut to the box.
  Touch(*s->Owner, Intersection(Offset(line, s->Options.Place), PlaceOf(*s)));
}

void WaylandBackend::FillSurfaceInk(NativeSurface* native, const std::vector<PxRect>& runs, Colour colour) {
  auto* s = static_cast<WlSurface*>(native);
  raster::FillRuns(s->Pixels, runs, colour);
  // Shifted and cut as in DrawLine: ink reaching past the box marks nothing outside it.
  Touch(*s->Owner, Intersection(Offset(Around(runs), s->Options.Place), PlaceOf(*s)));
}

// As on X11, only a picture box's pixels can be read (an image has none: -1).
Colour WaylandBackend::GetPixel(NativeSurface* native, int x, int y) {
  return raster::PixelAt(static_cast<WlSurface*>(native)->Pixels, x, y);
}

}  // namespace platform::wayland
