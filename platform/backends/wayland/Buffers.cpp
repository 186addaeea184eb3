// Composing a window into shared-memory buffers and committing it. Only what
// changed is drawn and damaged.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/backends/wayland/Scale.h"
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

namespace {

const wl_buffer_listener kBuffer = {[](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->Busy = false; }};

const wl_callback_listener kFrame = {[](void* data, wl_callback* cb, uint32_t) {
  wl_callback_destroy(cb);
  auto& w = *static_cast<WlWindow*>(data);
  w.Frame = nullptr;
  if (gLive) gLive->OnFrame(w);
}};

// Pixels x0 .. x1 - 1 of a row into the buffer's row, each S wide.
void PutPixels(const uint32_t* from, int x0, int x1, int S, uint32_t* row) {
  if (S == 1) {
    std::copy(from, from + (x1 - x0), row + x0);
    return;
  }
  for (int x = x0; x < x1; ++x) std::fill_n(row + static_cast<std::ptrdiff_t>(x) * S, S, from[x - x0]);
}

// The area, picture pixels, from one buffer of the window into the other.
void CopyArea(const ShmBuffer& from, ShmBuffer& to, const PxRect& area, int S) {
  const std::size_t bytes = static_cast<std::size_t>(area.Right - area.Left) * S * 4;
  for (int y = area.Top * S; y < area.Bottom * S; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * to.Width + static_cast<std::size_t>(area.Left) * S;
    std::memcpy(to.Data + at, from.Data + at, bytes);
  }
}

}  // namespace

PxRect WaylandBackend::PlaceOf(const WlSurface& s) const {
  const PxRect& p = s.Options.Place;
  return {p.Left, p.Top, std::max(p.Left, p.Right), std::max(p.Top, p.Bottom)};
}

void WaylandBackend::Touch(WlWindow& w, const PxRect& area) { w.Dirty.Add(area); }

void WaylandBackend::TouchAll(WlWindow& w) {
  w.Dirty.AddAll();
  for (ShmBuffer& b : w.Buffers) b.Stale.AddAll();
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

void WaylandBackend::DropBuffer(ShmBuffer& b) {
  if (b.Buffer && !dead_) wl_buffer_destroy(b.Buffer);
  if (b.Data) munmap(b.Data, b.Bytes);
  b = ShmBuffer{};
}

void WaylandBackend::FreeBuffers(WlWindow& w) {
  for (ShmBuffer& b : w.Buffers) DropBuffer(b);
  w.Front = nullptr;
}

// Pixels x0 .. x1 - 1 of row y of a box, which lie in it, into out.
void WaylandBackend::BoxRow(const WlSurface& s, int y, int x0, int x1, uint32_t* out) const {
  const PxRect place = PlaceOf(s);
  const int row = y - place.Top;
  const bool drawn = !s.Pixels.Empty();
  const WlPicture* p = drawn ? nullptr : s.PictureShown ? s.Picture : nullptr;
  const int width = drawn ? s.Pixels.Width() : p ? p->Width : 0, height = drawn ? s.Pixels.Height() : p ? p->Height : 0;
  const int end = row < height ? std::clamp(place.Left + width, x0, x1) : x0;
  if (x0 < end) (drawn ? s.Pixels : p->Pixels).ReadRow(row, x0 - place.Left, end - place.Left, out);
  std::fill(out + (end - x0), out + (x1 - x0), Argb(s.Options.Background));
}

// Pixels x0 .. x1 - 1 of row y as the window shows them: the boxes, the
// last made uppermost as the X server stacks child windows, and where none
// lies, the window's picture, the background colour beyond it and the text
// upon them.
void WaylandBackend::ComposeRow(const WlWindow& w, int y, int x0, int x1, uint32_t* out) {
  open_.assign(1, {x0, x1});  // what no box covers
  for (auto s = over_.begin(); s != over_.end() && !open_.empty(); ++s) {
    const PxRect place = PlaceOf(**s);
    if (y < place.Top || y >= place.Bottom) continue;
    for (std::size_t i = 0; i < open_.size();) {
      const auto [left, right] = open_[i];
      const int from = std::max(left, place.Left), to = std::min(right, place.Right);
      if (from >= to) {
        ++i;
        continue;
      }
      BoxRow(**s, y, from, to, out + (from - x0));
      open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
      if (to < right) open_.insert(open_.begin() + static_cast<std::ptrdiff_t>(i), {to, right});
      if (left < from) open_.insert(open_.begin() + static_cast<std::ptrdiff_t>(i), {left, from});
      i += (left < from) + (to < right);
    }
  }
  const WlPicture* p = w.Picture && y < w.Picture->Height ? w.Picture : nullptr;
  for (const auto& [left, right] : open_) {
    const int pictureEnd = p ? std::clamp(p->Width, left, right) : left;
    if (left < pictureEnd) p->Pixels.ReadRow(y, left, pictureEnd, out + (left - x0));
    std::fill(out + (pictureEnd - x0), out + (right - x0), Argb(w.Options.Background));
    w.Ink.PaintRow(y, left, right, out + (left - x0));
  }
}

// The area, picture pixels, into the buffer: each pixel an S x S block,
// alpha 255 inside the outline and 0 outside it.
void WaylandBackend::Compose(WlWindow& w, ShmBuffer& b, const PxRect& area) {
  const int S = w.S;
  const PxRect r = Intersection(area, {0, 0, std::min(w.Width, b.Width / S), std::min(w.Height, b.Height / S)});
  if (r.Empty()) return;
  row_.resize(static_cast<std::size_t>(r.Right - r.Left));
  over_.clear();  // the boxes in the area, uppermost first
  for (auto s = surfaces_.rbegin(); s != surfaces_.rend(); ++s)
    if ((*s)->Owner == &w && (*s)->Options.Visible && !Intersection(PlaceOf(**s), r).Empty()) over_.push_back(s->get());
  const std::size_t lineBytes = static_cast<std::size_t>(r.Right - r.Left) * S * 4;
  for (int y = r.Top; y < r.Bottom; ++y) {
    ComposeRow(w, y, r.Left, r.Right, row_.data());
    uint32_t* row = b.Data + static_cast<std::size_t>(y) * S * b.Width;
    if (!w.HasShape) {
      PutPixels(row_.data(), r.Left, r.Right, S, row);
    } else {
      // The bands are sorted by row: those of this row follow the first that ends below it.
      auto band = std::partition_point(w.Outline.begin(), w.Outline.end(), [&](const PxRect& o) { return o.Bottom <= y; });
      int x = r.Left;  // what lies left of it is done
      for (; band != w.Outline.end() && band->Top <= y && x < r.Right; ++band) {
        const int left = std::clamp(band->Left, x, r.Right), right = std::clamp(band->Right, left, r.Right);
        std::fill(row + static_cast<std::ptrdiff_t>(x) * S, row + static_cast<std::ptrdiff_t>(left) * S, 0u);
        PutPixels(row_.data() + (left - r.Left), left, right, S, row);
        x = right;
      }
      std::fill(row + static_cast<std::ptrdiff_t>(x) * S, row + static_cast<std::ptrdiff_t>(r.Right) * S, 0u);
    }
    for (int i = 1; i < S; ++i)
      std::memcpy(row + static_cast<std::size_t>(i) * b.Width + static_cast<std::ptrdiff_t>(r.Left) * S,
                  row + static_cast<std::ptrdiff_t>(r.Left) * S, lineBytes);
  }
}

// One frame: drawn into a buffer the compositor does not hold, only where it
// is out of date (what changed before the last frame is copied from the
// buffer that frame showed, what changed since is composed), and committed
// with a request for the next frame. Nothing goes out before the window is
// configured, or while the last frame's callback has not come: the
// compositor is not showing it.
void WaylandBackend::Present(WlWindow& w) {
  if (dead_ || !w.Configured || w.Frame || w.Dirty.Empty()) return;
  const int width = w.Width * w.S + w.PadRight, height = w.Height * w.S + w.PadBottom;
  ShmBuffer* b = nullptr;
  for (ShmBuffer& c : w.Buffers)
    if (!c.Busy) b = &c;
  if (!b) return;  // both held: the release comes with a later event
  if (b->Width != width || b->Height != height) {
    DropBuffer(*b);
    if (!MakeBuffer(*b, width, height)) return;
    b->Stale.Resize(w.Width, w.Height);
    b->Stale.AddAll();
  }
  const std::vector<PxRect> changed = w.Dirty.Rects();
  if (const ShmBuffer* front = w.Front; front && front != b && front->Width == b->Width && front->Height == b->Height) {
    b->Stale.Remove(w.Dirty);
    for (const PxRect& r : b->Stale.Rects()) CopyArea(*front, *b, r, w.S);
    for (const PxRect& r : changed) Compose(w, *b, r);
  } else {
    b->Stale.Add(w.Dirty);
    for (const PxRect& r : b->Stale.Rects()) Compose(w, *b, r);
  }
  b->Stale.Clear();
  for (ShmBuffer& other : w.Buffers)
    if (&other != b) other.Stale.Add(w.Dirty);
  wl_surface_attach(w.Surface, b->Buffer, 0, 0);
  for (const PxRect& r : changed)
    wl_surface_damage_buffer(w.Surface, r.Left * w.S, r.Top * w.S, (r.Right - r.Left) * w.S, (r.Bottom - r.Top) * w.S);
  w.Dirty.Clear();
  w.Frame = wl_surface_frame(w.Surface);
  wl_callback_add_listener(w.Frame, &kFrame, &w);
  w.FrameAskedAt = MonotonicSeconds();
  b->Busy = true;
  w.Front = b;
  wl_surface_commit(w.Surface);
}

// The outline is where the window takes input and where it is opaque, in
// surface coordinates.
void WaylandBackend::UpdateRegions(WlWindow& w) {
  if (dead_ || !w.Surface) return;
  wl_region* regions[2] = {wl_compositor_create_region(compositor_), wl_compositor_create_region(compositor_)};
  const std::vector<PxRect> bands = w.HasShape ? w.Outline : std::vector<PxRect>{{0, 0, w.Width, w.Height}};
  for (const PxRect& band : bands)
    for (bool whole : {false, true})
      if (const PxRect r = OnSurface(band, w.PerX, w.PerY, whole); !r.Empty())
        wl_region_add(regions[whole], r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  wl_surface_set_input_region(w.Surface, regions[0]);
  wl_surface_set_opaque_region(w.Surface, regions[1]);
  for (wl_region* region : regions) wl_region_destroy(region);
}

}  // namespace platform::wayland
