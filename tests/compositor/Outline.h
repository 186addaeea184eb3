// The window's outline in a picture of the desktop: what lies outside it
// must be the backdrop the tests show behind the window.
#pragma once

#include <cstdint>

#include "../e2e/Harness.h"

namespace e2e {

// A colour no picture of the program has: on Xwayland a window of the
// tests' own behind the program's, on native sway the background.
constexpr uint32_t kBackdrop = 0xFF00FF;

// Every pixel of the shot outside the outline of a window at (wx, wy) in it:
// the outline is 468 x 256 at (1, 7) in the window, the mask's margin and
// what lies beyond the window around it.
template <typename Check>
void ForEachPixelOutside(const Shot& shot, int wx, int wy, Check check) {
  for (int yy = 0; yy < shot.Height; ++yy)
    for (int xx = 0; xx < shot.Width; ++xx)
      if (yy < wy + 7 || yy >= wy + 263 || xx < wx + 1 || xx >= wx + 469) check(xx, yy, shot.At(xx, yy));
}

// Pixels outside the outline that are not the backdrop, the first few named.
inline int NotTheBackdropOutside(const Shot& shot, int wx, int wy, bool report) {
  int seen = 0;
  ForEachPixelOutside(shot, wx, wy, [&](int xx, int yy, uint32_t p) {
    if (p != kBackdrop && ++seen <= 5 && report)
      ADD_FAILURE() << std::hex << p << " outside the outline at " << std::dec << xx - wx << "," << yy - wy;
  });
  return seen;
}

}  // namespace e2e
