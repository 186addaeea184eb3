// Pictures as server pixmaps, and the surfaces: images (a child window whose
// background is the picture) and picture boxes, retained in a backing pixmap
// or drawn straight to their window.
#include "platform/backends/x11/X11Backend.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/shared/LinePixels.h"

namespace platform::x11 {

namespace {

// One 8-bit channel into the place the visual's mask gives it.
unsigned long ToChannel(unsigned value, unsigned long mask) {
  const int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

unsigned FromChannel(unsigned long pixel, unsigned long mask) {
  const int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
  const unsigned long v = (pixel & mask) >> shift;
  return static_cast<unsigned>(bits >= 8 ? v >> (bits - 8) : v * 255 / ((1ul << bits) - 1));
}

// Grows a run by a block touching either of its ends, along a row or a column.
bool Join(XRectangle& run, const XRectangle& b) {
  const bool row = run.y == b.y && run.height == b.height, column = run.x == b.x && run.width == b.width;
  if (row && (b.x == run.x + run.width || b.x + b.width == run.x)) {
    run.x = std::min(run.x, b.x);
    run.width += b.width;
    return true;
  }
  if (column && (b.y == run.y + run.height || b.y + b.height == run.y)) {
    run.y = std::min(run.y, b.y);
    run.height += b.height;
    return true;
  }
  return false;
}

}  // namespace

X11Picture::~X11Picture() {
  if (Pix != None && gLive) XFreePixmap(gLive->Dpy(), Pix);
}

unsigned long X11Backend::PixelOf(Colour c) const {
  const auto v = static_cast<uint32_t>(c);
  if (rgb888_) return alphaBits_ | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);  // the usual visual, once a line
  return alphaBits_ | ToChannel(v & 0xFF, visual_->red_mask) | ToChannel(v >> 8 & 0xFF, visual_->green_mask) |
         ToChannel(v >> 16 & 0xFF, visual_->blue_mask);
}

Colour X11Backend::ColourOf(unsigned long pixel) const {
  return static_cast<Colour>(FromChannel(pixel, visual_->red_mask) | FromChannel(pixel, visual_->green_mask) << 8 |
                             FromChannel(pixel, visual_->blue_mask) << 16);
}

void X11Backend::SetForeground(unsigned long pixel) {
  if (pixel == gcForeground_) return;
  XSetForeground(dpy_, gc_, pixel);
  gcForeground_ = pixel;
}

// Pictures go up a band of rows at a time, so no second full-size copy of a
// picture is ever held; they have few colours, so each run converts once.
// Scaled, each picture pixel becomes an S x S block: a device row is written
// once and copied to the S - 1 rows under it.
std::shared_ptr<const NativePicture> X11Backend::CreatePicture(const PixelImage& image) {
  constexpr int kBandRows = 32;
  auto p = std::make_shared<X11Picture>();
  p->Width = image.Width;
  p->Height = image.Height;
  const std::size_t count = static_cast<std::size_t>(image.Width) * image.Height;
  if (dead_ || count == 0 || image.Pixels.size() < count) return p;
  const int S = scale_.S, width = scale_.ToDevice(image.Width), band = std::min(kBandRows, image.Height);
  XImage* xi = XCreateImage(dpy_, visual_, depth_, ZPixmap, 0, nullptr, width, band * S, 32, 0);
  if (!xi) return p;
  const std::size_t rowBytes = static_cast<std::size_t>(xi->bytes_per_line);
  xi->data = static_cast<char*>(std::malloc(rowBytes * band * S));
  if (!xi->data) {
    XDestroyImage(xi);
    return p;
  }
  p->Pix = XCreatePixmap(dpy_, root_, width, scale_.ToDevice(image.Height), depth_);
  Colour last = image.Pixels[0];
  unsigned long pixel = PixelOf(last);
  for (int top = 0; top < image.Height; top += band) {
    const int rows = std::min(band, image.Height - top);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < image.Width; ++x) {
        const Colour c = image.Pixels[static_cast<std::size_t>(top + y) * image.Width + x];
        if (c != last) {
          last = c;
          pixel = PixelOf(c);
        }
        for (int i = 0; i < S; ++i) XPutPixel(xi, x * S + i, y * S, pixel);
      }
      char* row = xi->data + rowBytes * y * S;
      for (int i = 1; i < S; ++i) std::memcpy(row + rowBytes * i, row, rowBytes);
    }
    XPutImage(dpy_, p->Pix, gc_, xi, 0, 0, 0, top * S, width, rows * S);
  }
  XDestroyImage(xi);
  return p;
}

X11Surface* X11Backend::SurfaceOf(Window win) {
  for (auto& s : surfaces_)
    if (s->Win == win) return s.get();
  return nullptr;
}

NativeSurface* X11Backend::CreateSurface(NativeWindow* native, const SurfaceOptions& options) {
  auto s = std::make_unique<X11Surface>();
  s->Owner = static_cast<X11Window*>(native);
  s->Options = options;
  s->Width = scale_.ToDevice(std::max(1, options.Place.Right - options.Place.Left));
  s->Height = scale_.ToDevice(std::max(1, options.Place.Bottom - options.Place.Top));
  s->BackPixel = PixelOf(options.Background);
  if (!dead_) {
    const bool retained = options.Retained && !options.IsImage;
    // The server paints the background colour at once when the box maps; a
    // retained box then repaints its drawing from its pixmap on Expose.
    XSetWindowAttributes a{};
    a.background_pixel = s->BackPixel;
    a.event_mask = retained ? ExposureMask : NoEventMask;
    const unsigned long mask = CWEventMask | CWBackPixel;
    s->Win = XCreateWindow(dpy_, s->Owner->Win, scale_.ToDevice(options.Place.Left),
                           scale_.ToDevice(options.Place.Top), s->Width, s->Height, 0, depth_, InputOutput, visual_,
                           mask, &a);
    if (retained) {
      s->Backing = XCreatePixmap(dpy_, root_, s->Width, s->Height, depth_);
      FillBacking(*s);
    }
    if (options.Visible && !options.Place.Empty()) XMapWindow(dpy_, s->Win);
  }
  surfaces_.push_back(std::move(s));
  return surfaces_.back().get();
}

void X11Backend::DestroySurface(NativeSurface* native) {
  auto* s = static_cast<X11Surface*>(native);
  if (pending_.Surface == s) pending_.Surface = nullptr;  // its window goes with it
  if (!dead_) {
    DropSnapshot(*s);
    if (s->Backing != None) XFreePixmap(dpy_, s->Backing);
    XDestroyWindow(dpy_, s->Win);
  }
  std::erase_if(surfaces_, [&](const auto& p) { return p.get() == s; });
}

void X11Backend::PlaceSurface(NativeSurface* native, const PxRect& place, bool visible) {
  auto* s = static_cast<X11Surface*>(native);
  const int width = scale_.ToDevice(std::max(1, place.Right - place.Left));
  const int height = scale_.ToDevice(std::max(1, place.Bottom - place.Top));
  const bool resized = width != s->Width || height != s->Height;
  const bool shown = visible && !place.Empty();
  const bool wasShown = s->Options.Visible && !s->Options.Place.Empty();
  s->Options.Place = place;
  s->Options.Visible = visible;
  s->Width = width;
  s->Height = height;
  if (dead_) return;
  EmitPendingLine();
  XMoveResizeWindow(dpy_, s->Win, scale_.ToDevice(place.Left), scale_.ToDevice(place.Top), width, height);
  if (resized && s->Backing != None) {
    // As a resized box would: a fresh image in the background colour with the picture at its corner.
    XFreePixmap(dpy_, s->Backing);
    s->Backing = XCreatePixmap(dpy_, root_, width, height, depth_);
    s->Dirty = {};
    FillBacking(*s);
    DrawPictureInto(*s);
  }
  if (shown && !wasShown) XMapWindow(dpy_, s->Win);
  if (!shown && wasShown) XUnmapWindow(dpy_, s->Win);
}

void X11Backend::DropSnapshot(X11Surface& s) { std::vector<Colour>().swap(s.Snapshot); }

void X11Backend::Touch(X11Surface& s, PxRect area) {
  if (!s.Snapshot.empty()) DropSnapshot(s);
  area = Intersection(area, {0, 0, s.Width, s.Height});
  if (!area.Empty()) s.Dirty = Enclosing(s.Dirty, area);
}

void X11Backend::FillBacking(X11Surface& s) {
  SetForeground(s.BackPixel);
  XFillRectangle(dpy_, s.Backing, gc_, 0, 0, s.Width, s.Height);
  Touch(s, {0, 0, s.Width, s.Height});
}

void X11Backend::DrawPictureInto(X11Surface& s) {
  if (!s.Picture || s.Picture->Pix == None) return;
  const int width = scale_.ToDevice(s.Picture->Width), height = scale_.ToDevice(s.Picture->Height);
  XCopyArea(dpy_, s.Picture->Pix, s.Target(), gc_, 0, 0, width, height, 0, 0);
  if (s.Backing != None) Touch(s, {0, 0, width, height});
}

void X11Backend::SetSurfaceBackground(NativeSurface* native, Colour colour) {
  auto* s = static_cast<X11Surface*>(native);
  s->BackPixel = PixelOf(colour);
  s->Options.Background = colour;
  if (dead_) return;
  if (!(s->Options.IsImage && s->Picture)) XSetWindowBackground(dpy_, s->Win, s->BackPixel);
  ClearSurface(s);
}

void X11Backend::SetSurfacePicture(NativeSurface* native, const NativePicture* picture) {
  auto* s = static_cast<X11Surface*>(native);
  s->Picture = static_cast<const X11Picture*>(picture);
  if (dead_) return;
  EmitPendingLine();
  if (!s->Options.IsImage) return DrawPictureInto(*s);
  // An image is its picture: the server paints the shared pixmap.
  if (s->Picture && s->Picture->Pix != None) XSetWindowBackgroundPixmap(dpy_, s->Win, s->Picture->Pix);
  else XSetWindowBackground(dpy_, s->Win, s->BackPixel);
  XClearWindow(dpy_, s->Win);
}

void X11Backend::ClearSurface(NativeSurface* native) {
  auto* s = static_cast<X11Surface*>(native);
  if (dead_) return;
  EmitPendingLine();
  if (s->Backing != None) FillBacking(*s);
  else XClearWindow(dpy_, s->Win);
}

// A line with the same surface and end points as the one queued just before
// it sets the same pixels, so only the later colour is sent: the fade pass
// draws each segment twice in a row.
void X11Backend::DrawLine(NativeSurface* native, int x1, int y1, int x2, int y2, Colour colour) {
  auto* s = static_cast<X11Surface*>(native);
  if (dead_) return;
  const unsigned long pixel = PixelOf(colour);
  PendingLine& p = pending_;
  if (p.Surface == s && p.X1 == x1 && p.Y1 == y1 && p.X2 == x2 && p.Y2 == y2) {
    p.Pixel = pixel;
    return;
  }
  EmitPendingLine();
  p = {s, x1, y1, x2, y2, pixel};
}

void X11Backend::EmitPendingLine() {
  PendingLine& p = pending_;
  if (!p.Surface) return;
  X11Surface& s = *p.Surface;
  p.Surface = nullptr;
  SetForeground(p.Pixel);
  if (scale_.S == 1) XDrawLine(dpy_, s.Target(), gc_, p.X1, p.Y1, p.X2, p.Y2);
  else FillLineBlocks(s, p);
  if (s.Backing != None)
    Touch(s, scale_.ToDevice(PxRect{std::min(p.X1, p.X2), std::min(p.Y1, p.Y2), std::max(p.X1, p.X2) + 1,
                                    std::max(p.Y1, p.Y2) + 1}));
}

// A scaled line covers exactly the blocks of the pixels its one-pixel form
// sets: those pixels, inside the box, are joined into runs along the line's
// course and each run is filled as one rectangle.
void X11Backend::FillLineBlocks(X11Surface& s, const PendingLine& line) {
  const int S = scale_.S, width = s.Width / S, height = s.Height / S;
  const auto block = static_cast<unsigned short>(S);
  lineBlocks_.clear();
  VisitLinePixels(line.X1, line.Y1, line.X2, line.Y2, [&](int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const XRectangle b{static_cast<short>(x * S), static_cast<short>(y * S), block, block};
    if (lineBlocks_.empty() || !Join(lineBlocks_.back(), b)) lineBlocks_.push_back(b);
  });
  if (!lineBlocks_.empty())
    XFillRectangles(dpy_, s.Target(), gc_, lineBlocks_.data(), static_cast<int>(lineBlocks_.size()));
}

// Pixels are read in picture pixels: the colour of a block is that of its
// top-left device pixel.
Colour X11Backend::GetPixel(NativeSurface* native, int x, int y) {
  auto* s = static_cast<X11Surface*>(native);
  const int S = scale_.S, width = s->Width / S, height = s->Height / S;
  if (dead_ || s->Backing == None || x < 0 || y < 0 || x >= width || y >= height) return -1;
  EmitPendingLine();
  // Rows are read a band at a time: a scan costs a few round trips, and no
  // copy of a whole box is ever held.
  constexpr int kBandRows = 32;
  const std::size_t rows = s->Snapshot.size() / static_cast<std::size_t>(width);
  if (y < s->SnapshotTop || static_cast<std::size_t>(y - s->SnapshotTop) >= rows) {
    DropSnapshot(*s);
    const int bandRows = std::min(kBandRows, height - y);
    XImage* band = XGetImage(dpy_, s->Backing, 0, y * S, s->Width, bandRows * S, AllPlanes, ZPixmap);
    if (!band) return -1;
    s->SnapshotTop = y;
    s->Snapshot.resize(static_cast<std::size_t>(width) * bandRows);
    unsigned long last = XGetPixel(band, 0, 0);
    Colour colour = ColourOf(last);
    for (int by = 0; by < bandRows; ++by)
      for (int bx = 0; bx < width; ++bx) {
        const unsigned long pixel = XGetPixel(band, bx * S, by * S);
        if (pixel != last) {
          last = pixel;
          colour = ColourOf(pixel);
        }
        s->Snapshot[static_cast<std::size_t>(by) * width + bx] = colour;
      }
    XDestroyImage(band);
  }
  return s->Snapshot[static_cast<std::size_t>(y - s->SnapshotTop) * width + x];
}

void X11Backend::RepaintFromBacking(X11Surface& s, const PxRect& area) {
  XCopyArea(dpy_, s.Backing, s.Win, gc_, area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top, area.Left,
            area.Top);
}

void X11Backend::Flush() {
  if (dead_) return;
  EmitPendingLine();
  for (auto& s : surfaces_) {
    if (s->Dirty.Empty()) continue;
    // A hidden box is repainted whole by the Expose that comes when it is shown.
    if (s->Options.Visible) RepaintFromBacking(*s, s->Dirty);
    s->Dirty = {};
  }
  // Nothing new since the last flush: no system call (XFlush would still read the socket).
  if (XNextRequest(dpy_) == flushedRequest_) return;
  XFlush(dpy_);
  flushedRequest_ = XNextRequest(dpy_);
}

}  // namespace platform::x11
