// Composing the window's picture into shared-memory buffers and committing
// it: boxes over the window's face in the order they were made, as the X
// server stacks child windows; each picture pixel an S x S block; alpha 255
// inside the outline and 0 outside. Only what changed is drawn and damaged.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/backends/wayland/Scale.h"
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

namespace {

// More rectangles than this are joined into the one around them.
constexpr std::size_t kMaxDirty = 8;

const wl_buffer_listener kBuffer = {[](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->Busy = false; }};

const wl_callback_listener kFrame = {[](void* data, wl_callback* cb, uint32_t) {
  wl_callback_destroy(cb);
  auto& w = *static_cast<WlWindow*>(data);
  w.Frame = nullptr;
  if (gLive) gLive->OnFrame(w);
}};

void AddRect(std::vector<PxRect>& rects, const PxRect& r) {
  if (r.Empty()) return;
  for (PxRect& have : rects)
    if (!Intersection({have.Left - 1, have.Top - 1, have.Right + 1, have.Bottom + 1}, r).Empty()) {
      have = Enclosing(have, r);
      return;
    }
  rects.push_back(r);
  if (rects.size() <= kMaxDirty) return;
  PxRect all;
  for (const PxRect& x : rects) all = Enclosing(all, x);
  rects.assign(1, all);
}

// 0x00BBGGRR into ARGB8888.
uint32_t Argb(Colour c) {
  const auto v = static_cast<uint32_t>(c);
  return 0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

}  // namespace

PxRect WaylandBackend::PlaceOf(const WlSurface& s) const {
  const PxRect& p = s.Options.Place;
  return {p.Left, p.Top, std::max(p.Left, p.Right), std::max(p.Top, p.Bottom)};
}

void WaylandBackend::Touch(WlWindow& w, const PxRect& area) {
  AddRect(w.Dirty, Intersection(area, {0, 0, w.Width, w.Height}));
}

void WaylandBackend::TouchAll(WlWindow& w) {
  w.Dirty.clear();
  Touch(w, {0, 0, w.Width, w.Height});
  for (ShmBuffer& b : w.Buffers) b.Stale.assign(1, PxRect{0, 0, w.Width, w.Height});
}

bool WaylandBackend::MakeBuffer(ShmBuffer& b, int width, int height) {
  b.Width = width;
  b.Height = height;
  b.Bytes = static_cast<std::size_t>(width) * height * 4;
  const int fd = memfd_create("quarnview", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(b.Bytes)) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  void* data = mmap(nullptr, b.Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return false;
  }
  b.Data = static_cast<uint32_t*>(data);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(b.Bytes));
  b.Buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b.Buffer, &kBuffer, &b);
  b.Busy = false;
  return true;
}

void WaylandBackend::FreeBuffers(WlWindow& w) {
  for (ShmBuffer& b : w.Buffers) {
    if (b.Buffer && !dead_) wl_buffer_destroy(b.Buffer);
    if (b.Data) munmap(b.Data, b.Bytes);
    b = ShmBuffer{};
  }
}

// The area, picture pixels, from the face and the boxes over it into the buffer.
void WaylandBackend::Compose(WlWindow& w, ShmBuffer& b, const PxRect& area) {
  const int S = w.S;
  const PxRect r = Intersection(area, {0, 0, std::min(w.Width, b.Width / S), std::min(w.Height, b.Height / S)});
  if (r.Empty()) return;
  // Each pixel of the part (window coordinates) in the colour colourAt gives it.
  auto paint = [&](const PxRect& part, auto&& colourAt) {
    if (part.Empty()) return;
    for (int y = part.Top; y < part.Bottom; ++y) {
      uint32_t* row = b.Data + static_cast<std::size_t>(y) * S * b.Width;
      const uint8_t* inside = w.Inside.empty() ? nullptr : &w.Inside[static_cast<std::size_t>(y) * w.Width];
      for (int x = part.Left; x < part.Right; ++x) {
        const uint32_t v = !inside || inside[x] ? Argb(colourAt(x, y)) : 0u;
        std::fill(row + x * S, row + x * S + S, v);
      }
      for (int i = 1; i < S; ++i)
        std::memcpy(row + static_cast<std::size_t>(i) * b.Width + part.Left * S, row + part.Left * S,
                    static_cast<std::size_t>(part.Right - part.Left) * S * 4);
    }
  };
  auto put = [&](const PixelImage& from, int left, int top, const PxRect& part) {
    const PxRect within = Intersection(part, {left, top, left + from.Width, top + from.Height});
    paint(within, [&](int x, int y) {
      return from.Pixels[static_cast<std::size_t>(y - top) * from.Width + (x - left)];
    });
  };
  put(w.Face, 0, 0, r);
  for (const auto& s : surfaces_) {
    if (s->Owner != &w || !s->Options.Visible || s->Options.Place.Empty()) continue;
    const PxRect place = PlaceOf(*s), part = Intersection(r, place);
    if (!s->Pixels.Pixels.empty()) {
      put(s->Pixels, place.Left, place.Top, part);
      continue;
    }
    paint(part, [&](int, int) { return s->Options.Background; });
    if (const WlPicture* p = s->PictureShown ? s->Picture : nullptr)
      paint(Intersection(part, {place.Left, place.Top, place.Left + p->Width, place.Top + p->Height}),
            [&](int x, int y) { return p->At(x - place.Left, y - place.Top); });
  }
}

// One frame: drawn into a buffer the compositor does not hold, only where it
// is out of date, and committed with a request for the next frame. Nothing
// goes out before the window is configured, or while the last frame's
// callback has not come: the compositor is not showing it.
void WaylandBackend::Present(WlWindow& w) {
  if (dead_ || !w.Configured || w.Frame || w.Dirty.empty()) return;
  const int width = w.Width * w.S, height = w.Height * w.S;
  ShmBuffer* b = nullptr;
  for (ShmBuffer& c : w.Buffers)
    if (!c.Busy) b = &c;
  if (!b) return;  // both held: the release comes with a later event
  if (b->Width != width || b->Height != height) {
    if (b->Buffer) wl_buffer_destroy(b->Buffer);
    if (b->Data) munmap(b->Data, b->Bytes);
    *b = ShmBuffer{};
    if (!MakeBuffer(*b, width, height)) return;
    b->Stale.assign(1, PxRect{0, 0, w.Width, w.Height});
  }
  for (const PxRect& r : w.Dirty) AddRect(b->Stale, r);
  for (const PxRect& r : b->Stale) Compose(w, *b, r);
  b->Stale.clear();
  for (ShmBuffer& other : w.Buffers)
    if (&other != b)
      for (const PxRect& r : w.Dirty) AddRect(other.Stale, r);
  wl_surface_attach(w.Surface, b->Buffer, 0, 0);
  for (const PxRect& r : w.Dirty)
    wl_surface_damage_buffer(w.Surface, r.Left * w.S, r.Top * w.S, (r.Right - r.Left) * w.S, (r.Bottom - r.Top) * w.S);
  w.Dirty.clear();
  w.Frame = wl_surface_frame(w.Surface);
  wl_callback_add_listener(w.Frame, &kFrame, &w);
  w.FrameAskedAt = MonotonicSeconds();
  b->Busy = true;
  wl_surface_commit(w.Surface);
}

// The outline is where the window takes input and where it is opaque, in
// surface coordinates.
void WaylandBackend::UpdateRegions(WlWindow& w) {
  if (dead_ || !w.Surface) return;
  const double perX = static_cast<double>(w.LogicalWidth) / std::max(1, w.Width);
  const double perY = static_cast<double>(w.LogicalHeight) / std::max(1, w.Height);
  wl_region* regions[2] = {wl_compositor_create_region(compositor_), wl_compositor_create_region(compositor_)};
  const std::vector<PxRect> bands = w.HasShape ? w.Shape.Bands() : std::vector<PxRect>{{0, 0, w.Width, w.Height}};
  for (const PxRect& band : bands)
    for (bool whole : {false, true})
      if (const PxRect r = OnSurface(band, perX, perY, whole); !r.Empty())
        wl_region_add(regions[whole], r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  wl_surface_set_input_region(w.Surface, regions[0]);
  wl_surface_set_opaque_region(w.Surface, regions[1]);
  for (wl_region* region : regions) wl_region_destroy(region);
}

}  // namespace platform::wayland
