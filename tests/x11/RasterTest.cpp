// The X11 backend against a real X server: a retained picture box shows
// exactly the pixels the headless backend computes for the same lines, so
// tests on the headless backend see what a user sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

// The platform's headers come before Xlib's, whose Expose macro they cannot take.
#include "platform/Connect.h"
#include "platform/Platform.h"
#include "platform/Toolkit.h"
#include "platform/headless/Headless.h"

#include "../e2e/Harness.h"

namespace {

constexpr int kSide = 120;  // pixels
constexpr platform::Colour kInk = 0x00C0FF;

struct BoxForm : platform::Form {
  BoxForm() : Form(platform::FormStyle{}) {
    Move(0, 0, kSide * 15, kSide * 15);
    box.AutoRedraw = true;
    box.SetBackColor(0x000000);
    box.Move(0, 0, kSide * 15, kSide * 15);
  }
  platform::PictureBox box{*this};
};

TEST(X11RasterTest, LinesCoverTheSamePixelsAsTheHeadlessRasteriser) {
  e2e::Xvfb server;
  ASSERT_TRUE(server.Ok());
  setenv("DISPLAY", server.Name().c_str(), 1);
  std::string error;
  ASSERT_TRUE(platform::ConnectDefaultBackend(error)) << error;
  BoxForm form;
  form.Load();
  form.Show();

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
    EXPECT_EQ(wrong, 0) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2;
    if (wrong) break;
  }
}

}  // namespace
