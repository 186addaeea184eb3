// The trails on the screen: a bright pen, a darkening trail behind it and
// nothing left further back, read from the screen's pixels.
#include <algorithm>

#include "Drive.h"

namespace e2e {
namespace {

// Plot boxes in the main window, pixels (340,540 and 3640,540 twips; 3080 x 1160).
constexpr int kProcX = 23, kMemX = 243, kPlotY = 36, kPlotWidth = 205, kPlotHeight = 77;

// The trail is erased 3.5 s behind the pen; at 12.5 steps a second of 2.2
// pixels that is at most 96 pixels, and one more step while the pass runs.
constexpr int kErasedBehind = 110;
// The fade darkens by one step a pass after half a second: 60 pixels back
// the red channel is below this.
constexpr int kBrightBehind = 60;
constexpr uint32_t kBright = 0x60;

struct Reds {
  int Pen = -1;          // right-most column with pure red
  int FurthestLit = -1;  // left-most column with any red
  int FurthestBright = -1;
  bool DarkerTrail = false;
};

Reds ScanReds(const Shot& shot) {
  Reds r;
  for (int x = 0; x < shot.Width; ++x)
    for (int y = 0; y < shot.Height; ++y)
      if (shot.At(x, y) == 0xFF0000) r.Pen = x;
  for (int x = shot.Width - 1; x >= 0; --x)
    for (int y = 0; y < shot.Height; ++y) {
      const uint32_t p = shot.At(x, y);
      const uint32_t red = p >> 16;
      if ((p & 0xFFFF) != 0 || red == 0) continue;
      r.FurthestLit = x;
      if (red >= kBright) r.FurthestBright = x;
      if (red < 0xFF && x < r.Pen) r.DarkerTrail = true;
    }
  return r;
}

TEST_F(ProgramTest, CpuPlotShowsPenFadingTrailAndErasedTail) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  // Long enough for the start of the trail to be erased, short of the wrap (7.3 s at the least).
  Pause(6500ms);
  const Shot shot = server.Capture(w, kProcX, kPlotY, kPlotWidth, kPlotHeight);
  ASSERT_EQ(shot.Width, kPlotWidth);
  const Reds r = ScanReds(shot);
  ASSERT_GE(r.Pen, kErasedBehind) << "no pen, or the pen moved too little";
  EXPECT_TRUE(r.DarkerTrail) << "no darker red behind the pen at column " << r.Pen;
  EXPECT_GE(r.FurthestBright, r.Pen - kBrightBehind) << "bright red far behind the pen at column " << r.Pen;
  EXPECT_GE(r.FurthestLit, r.Pen - kErasedBehind) << "the old trail was not erased; pen at column " << r.Pen;
}

TEST_F(ProgramTest, MemoryPlotDrawsCyan) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);
  EXPECT_TRUE(HasPixel(server.Capture(w, kMemX, kPlotY, kPlotWidth, kPlotHeight), 0x00FFFF));
}

}  // namespace
}  // namespace e2e
