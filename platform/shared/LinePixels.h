// Bresenham's thin line as the X server draws it: the diagonal counts as
// y-major, and a tie steps the minor axis (no octant bias). Shared by the
// backends that rasterise lines themselves.
#pragma once

#include <utility>

namespace platform {

// Calls visit(x, y) for each pixel of the line, both end points included,
// from the first end point to the second.
template <typename Visit>
void VisitLinePixels(int x1, int y1, int x2, int y2, Visit&& visit) {
  int adx = x2 - x1, ady = y2 - y1, sx = 1, sy = 1;
  if (adx < 0) {
    adx = -adx;
    sx = -1;
  }
  if (ady < 0) {
    ady = -ady;
    sy = -1;
  }
  const bool yMajor = adx <= ady;
  if (yMajor) std::swap(adx, ady);
  int e = -adx;
  int x = x1, y = y1;
  for (int i = 0; i <= adx; ++i) {
    visit(x, y);
    e += 2 * ady;
    if (e >= 0) {
      if (yMajor) x += sx;
      else y += sy;
      e -= 2 * adx;
    }
    if (yMajor) y += sy;
    else x += sx;
  }
}

}  // namespace platform
