// The factor a Wayland window is drawn at and the size its surface takes.
#include <gtest/gtest.h>

#include "platform/backends/wayland/Scale.h"

namespace {

using platform::PxRect;
using platform::wayland::FitSurface;
using platform::wayland::OnSurface;
using platform::wayland::OutputFacts;
using platform::wayland::WindowScale;

constexpr platform::PxSize kWindow{479, 273};

TEST(WaylandScaleTest, OwnSettingThenPreferredScaleThenTheLargestOutputFittingTheSmallest) {
  const struct {
    const char* Own;
    int Preferred120;
    bool Viewport;
    std::vector<OutputFacts> Outputs;
    int Scale;
  } cases[] = {
      {nullptr, 0, false, {}, 1},
      {nullptr, 0, false, {{2, 1920, 1080}}, 2},
      {nullptr, 0, false, {{1, 1920, 1080}, {2, 3840, 2160}}, 2},
      {nullptr, 180, true, {{2, 1920, 1080}}, 2},   // 1.5 rounds up
      {nullptr, 150, true, {{2, 1920, 1080}}, 1},   // 1.25 rounds down
      {nullptr, 0, false, {{0, 1920, 1080}}, 1},    // a scale of 0 is 1
      {nullptr, 0, false, {{1000, 9999, 9999}}, 4}, // and a huge one 4
      {"3", 0, false, {{1, 1920, 1080}}, 3},
      {"3", 240, true, {{2, 1920, 1080}}, 3},       // 1437 x 819 shown at 2: 719 x 410
      {"3", 0, false, {{2, 1920, 1080}}, 2},        // 3 is no whole buffer scale at 2: 1437 x 819 on 960 x 540
      {"9", 0, false, {{2, 1920, 1080}}, 2},        // not 1 to 4: ignored
      {"2", 0, false, {{1, 640, 512}}, 1},          // 958 x 546 does not fit 640 x 512
      {"2", 0, false, {{2, 1280, 1024}}, 2},        // 479 x 273 on the 640 x 512 desktop
      {"4", 0, false, {{2, 1280, 1024}}, 2},        // 958 x 546 would not
      {nullptr, 0, false, {{3, 1024, 768}}, 3},     // fits at none: smallest at the output's own
      {nullptr, 0, false, {{2, 0, 0}}, 2},          // no mode told: no cut
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowScale(c.Own, c.Preferred120, c.Viewport, c.Outputs, kWindow), c.Scale)
        << (c.Own ? c.Own : "-") << " " << c.Preferred120 << " " << c.Outputs.size();
}

TEST(WaylandScaleTest, TheSurfaceShowsEachBufferPixelAsOneOutputPixelWhereItCan) {
  const struct {
    int S, Preferred120;
    bool Viewport;
    int OutputScale, BufferScale, Width, Height, PadRight = 0, PadBottom = 0;
  } cases[] = {
      {1, 0, false, 1, 1, 479, 273},
      {2, 0, false, 2, 2, 479, 273},
      {2, 0, false, 1, 1, 958, 546},   // QUARNVIEW_SCALE=2 on a 1x output: twice as large
      {3, 0, false, 2, 1, 1437, 819},  // no whole buffer scale fits
      {4, 0, false, 2, 2, 958, 546},
      {2, 0, false, 0, 1, 958, 546},   // output not known
      {2, 0, false, 1000, 1, 958, 546},
      {2, 180, true, 2, 1, 640, 364, 2, 0},    // 1.5 under a viewport: 958 padded to 960, / 1.5
      {1, 150, true, 1, 1, 384, 220, 1, 2},    // 1.25: 479 x 273 to 480 x 275
      {3, 300, true, 3, 1, 576, 328, 3, 1},    // 2.5: 1437 x 819 to 1440 x 820
      {1, 127, true, 1, 1, 453, 258, 0, 0},    // a scale that would need 126 pixels: none
      {2, 0, true, 2, 1, 479, 273},    // a viewport, no preferred scale yet
  };
  for (const auto& c : cases) {
    const auto fit = FitSurface(c.S, c.Preferred120, c.Viewport, kWindow.Width, kWindow.Height, c.OutputScale);
    EXPECT_EQ(fit.BufferScale, c.BufferScale) << c.S << " " << c.OutputScale;
    EXPECT_EQ(fit.Width, c.Width) << c.S << " " << c.OutputScale;
    EXPECT_EQ(fit.Height, c.Height) << c.S << " " << c.OutputScale;
    EXPECT_EQ(fit.PadRight, c.PadRight) << c.S << " " << c.Preferred120;
    EXPECT_EQ(fit.PadBottom, c.PadBottom) << c.S << " " << c.Preferred120;
  }
}

// The outline's band from 1 to 469 across, 7 to 263 down, in the points of
// the surface at 1.5 with the 2x buffer (639 x 364 points for 479 x 273).
TEST(WaylandScaleTest, ABandIsOpaqueOnlyOnThePointsItCoversWhole) {
  const double perX = 639.0 / 479, perY = 364.0 / 273;
  const struct {
    PxRect Band;
    double PerX, PerY;
    bool Whole;
    PxRect Points;
  } cases[] = {
      {{1, 7, 469, 263}, perX, perY, false, {1, 9, 625, 350}},  // input: the points its edges fall in
      {{1, 7, 469, 263}, perX, perY, true, {2, 10, 625, 350}},  // opaque: point 1 shows part of pixel 0
      {{1, 7, 469, 263}, 1, 1, true, {1, 7, 469, 263}},         // whole scales are exact
      {{1, 7, 469, 263}, 2, 2, true, {2, 14, 938, 526}},
      {{5, 8, 6, 9}, 0.8, 0.8, true, {4, 7, 4, 7}},              // a pixel smaller than a point: none whole
  };
  for (const auto& c : cases)
    EXPECT_EQ(OnSurface(c.Band, c.PerX, c.PerY, c.Whole), c.Points)
        << c.Band.Left << "," << c.Band.Top << " at " << c.PerX << (c.Whole ? " whole" : "");
}

}  // namespace
