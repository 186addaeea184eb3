// The window at a whole factor, as a capture shows it: its places scaled,
// pixels in whole blocks, and a scaled capture held against an unscaled one.
#pragma once

#include <algorithm>
#include <iterator>
#include <thread>

#include "Drive.h"
#include "Harness.h"
#include "Places.h"

namespace e2e {

inline places::Box Scaled(const places::Box& b, int scale) {
  return {b.X * scale, b.Y * scale, b.Width * scale, b.Height * scale};
}

// Whether every scale x scale block of the shot, from its top-left corner, is one colour.
inline bool WholeBlocks(const Shot& shot, int scale) {
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.At(x, y) != shot.At(x - x % scale, y - y % scale)) return false;
  return !shot.Pixels.empty();
}

// The rows and columns of a shot that hold anything but the background.
struct Ink {
  int Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
  int Height() const { return Bottom - Top + 1; }
};
inline Ink InkOf(const Shot& shot, uint32_t background) {
  Ink ink;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x)
      if (shot.At(x, y) != background) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x);
        ink.Bottom = std::max(ink.Bottom, y);
      }
  return ink;
}

// The four plots (unscaled pixels), whose trails differ from run to run.
inline bool InPlot(int x, int y) {
  using places::kMem, places::kProc;
  const places::Box plots[] = {
      kProc, kMem, {kProc.X, 143, kProc.Width, kProc.Height}, {kMem.X, 143, kMem.Width, kMem.Height}};
  return std::any_of(std::begin(plots), std::end(plots), [&](const places::Box& b) {
    return x >= b.X && x < b.X + b.Width && y >= b.Y && y < b.Y + b.Height;
  });
}

// The pixels of the scaled capture, outside the plots, that differ from the
// unscaled capture's pixel of their block; the first of them in (firstX, firstY).
inline int UnlikeTheUnscaled(const Shot& one, const Shot& scaled, int scale, int& firstX, int& firstY) {
  int wrong = 0;
  for (int y = 0; y < scaled.Height; ++y)
    for (int x = 0; x < scaled.Width; ++x)
      if (!InPlot(x / scale, y / scale) && scaled.At(x, y) != one.At(x / scale, y / scale) && wrong++ == 0) {
        firstX = x;
        firstY = y;
      }
  return wrong;
}

// The pointer through the memory plot's hover zone at the factor: the strip
// blank left of the zone (after `settle`), a readout in it, blank again over
// the panel. The strip with the readout in `readout`.
inline void ExpectHoverZonesAt(Xvfb& x, Window w, int scale, Duration settle, Duration timeout, Shot& readout) {
  using namespace places;
  const Box strip = Scaled(kStat, scale);
  Shot shot;
  auto blank = [&] {
    shot = x.Capture(w, strip.X, strip.Y, strip.Width, strip.Height);
    return !shot.Pixels.empty() && InkOf(shot, kStripGrey).Right < 0;
  };
  ASSERT_TRUE(WaitUntil(timeout, blank)) << "the strip is not blank at the start";
  MoveTo(x, w, (kMem.X + 5) * scale, kMemZoneY * scale);  // 75 twips in: the zone starts past 190
  Pause(settle);
  EXPECT_TRUE(blank()) << "a readout left of the zone";
  MoveTo(x, w, kMemZoneX * scale, kMemZoneY * scale);
  EXPECT_TRUE(WaitUntil(timeout, [&] { return !blank(); })) << "no readout in the zone";
  readout = shot;
  MoveTo(x, w, kPanelX * scale, kPanelY * scale);
  EXPECT_TRUE(WaitUntil(timeout, blank)) << "the panel did not clear the readout";
}

}  // namespace e2e
