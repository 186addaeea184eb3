/*
 * Keeps inked rectangles stroke by stroke and paints them one row at a time. Fill appends a
 * stroke, Clear cuts an area out of the stored ones, and PaintRow lays them down in order, so
 * later ink covers earlier. The box around each stroke lets Clear and PaintRow skip it early, and
 * has to be renewed whenever its runs change.
 */
#include "platform/backends/wayland/Ink.h"

#include <algorithm>

#include "platform/backends/wayland/Indexed.h"

namespace platform::wayland {

namespace {

PxRect Around(const std::vector<PxRect>& runs) {
  PxRect all;
  for (const PxRect& r : runs) all = Enclosing(all, r);
  return all;
}

// The parts of r outside the area: above it, below it, then beside it.
void AddOutside(const PxRect& r, const PxRect& area, std::vector<PxRect>& out) {
  const PxRect cut = Intersection(r, area);
  if (cut.Empty()) {
    out.push_back(r);
    return;
  }
  // The four do not overlap. With r {0, 0, 10, 10} and area {2, 3, 5, 6} they are {0, 0, 10, 3},
  // {0, 6, 10, 10}, {0, 3, 2, 6} and {5, 3, 10, 6}.
  const PxRect parts[] = {{r.Left, r.Top, r.Right, cut.Top},
                          {r.Left, cut.Bottom, r.Right, r.Bottom},
                          {r.Left, cut.Top, cut.Left, cut.Bottom},
                          {cut.Right, cut.Top, r.Right, cut.Bottom}};
  for (const PxRect& p : parts)
    if (!p.Empty()) out.push_back(p);
}

}  // namespace

void InkLayer::Fill(const std::vector<PxRect>& runs, Colour colour, const PxRect& bounds) {
  Stroke s;
  s.Ink = colour;
  for (const PxRect& run : runs)
    if (const PxRect r = Intersection(run, bounds); !r.Empty()) s.Runs.push_back(r);
  if (s.Runs.empty()) return;
  s.Around = Around(s.Runs);
  strokes_.push_back(std::move(s));
}

void InkLayer::Clear(const PxRect& area) {
  for (Stroke& s : strokes_) {
    if (Intersection(s.Around, area).Empty()) continue;
    std::vector<PxRect> kept;
    for (const PxRect& r : s.Runs) AddOutside(r, area, kept);
    s.Runs = std::move(kept);
    s.Around = Around(s.Runs);
  }
  std::erase_if(strokes_, [](const Stroke& s) { return s.Runs.empty(); });
}

void InkLayer::PaintRow(int y, int x0, int x1, uint32_t* out) const {
  for (const Stroke& s : strokes_) {
    if (y < s.Around.Top || y >= s.Around.Bottom || x1 <= s.Around.Left || x0 >= s.Around.Right) continue;
    const uint32_t ink = Argb(s.Ink);
    for (const PxRect& r : s.Runs) {
      if (y < r.Top || y >= r.Bottom) continue;
      const int left = std::max(x0, r.Left), right = std::min(x1, r.Right);
      // With x0 = 10 and x1 = 20, a run from 15 to 30 fills out[5] to out[9]; pixels without ink
      // keep what was there.
      if (left < right) std::fill(out + (left - x0), out + (right - x0), ink);
    }
  }
}

}  // namespace platform::wayland
