// The X11 backend against a real X server: a retained picture box shows
// exactly the pixels the headless backend computes for the same lines, so
// tests on the headless backend see what a user sees. Scaled, each of those
// pixels is a block of the screen's pixels and nothing else is lit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

// The platform's headers come before Xlib's, whose Expose macro they cannot take.
#include "platform/Connect.h"
#include "platform/Platform.h"
#include "platform/Toolkit.h"
#include "platform/headless/Headless.h"

#include "../e2e/Harness.h"

namespace {

constexpr int kSide = 120;  // pixels
constexpr platform::Colour kInk = 0x00C0FF;
constexpr uint32_t kInkOnScreen = 0xFFC000;  // the same, 0x00RRGGBB
const char* const kCaption = "raster";

platform::FormStyle Captioned() {
  platform::FormStyle style;
  style.Caption = kCaption;
  return style;
}

struct BoxForm : platform::Form {
  BoxForm() : Form(Captioned()) {
    Move(0, 0, kSide * 15, kSide * 15);
    box.AutoRedraw = true;
    box.SetBackColor(0x000000);
    box.Move(0, 0, kSide * 15, kSide * 15);
  }
  platform::PictureBox box{*this};
};

class X11RasterTest : public ::testing::TestWithParam<int> {};

TEST_P(X11RasterTest, LinesCoverTheBlocksOfTheHeadlessRasterisersPixels) {
  const int scale = GetParam();
  e2e::Xvfb server;
  ASSERT_TRUE(server.Ok());
  setenv("DISPLAY", server.Name().c_str(), 1);
  setenv("QUARNVIEW_SCALE", std::to_string(scale).c_str(), 1);
  std::string error;
  ASSERT_TRUE(platform::ConnectDefaultBackend(error)) << error;
  BoxForm form;
  form.Load();
  form.Show();
  platform::DoEvents();
  const Window window = server.WaitForWindow(kCaption, std::chrono::seconds(10));
  ASSERT_NE(window, 0u);

  std::mt19937 random(7);
  std::uniform_int_distribution<int> coord(-10, kSide + 10);
  for (int i = 0; i < 150; ++i) {
    const int x1 = coord(random), y1 = coord(random), x2 = coord(random), y2 = coord(random);
    form.box.Cls();
    form.box.Line(x1 * 15.0f, y1 * 15.0f, x2 * 15.0f, y2 * 15.0f, 0x0000FF);
    form.box.Line(x1 * 15.0f, y1 * 15.0f, x2 * 15.0f, y2 * 15.0f, kInk);  // the same line again: the last colour wins
    std::vector<bool> want(kSide * kSide, false);
    for (auto [x, y] : platform::headless::LinePixels(x1, y1, x2, y2))
      if (x >= 0 && y >= 0 && x < kSide && y < kSide) want[y * kSide + x] = true;
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        wrong += (form.box.Point(x, y) == kInk) != want[y * kSide + x];
    // The pixel reads above waited for the server, so the flushed box is on the screen.
    platform::DoEvents();
    form.box.Point(0, 0);
    const e2e::Shot shot = server.Capture(window, 0, 0, kSide * scale, kSide * scale);
    ASSERT_EQ(shot.Width, kSide * scale);
    int wrongOnScreen = 0;
    for (int y = 0; y < shot.Height; ++y)
      for (int x = 0; x < shot.Width; ++x)
        wrongOnScreen += (shot.At(x, y) == kInkOnScreen) != want[y / scale * kSide + x / scale];
    EXPECT_EQ(wrong, 0) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2;
    EXPECT_EQ(wrongOnScreen, 0) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2;
    if (wrong || wrongOnScreen) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, X11RasterTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
