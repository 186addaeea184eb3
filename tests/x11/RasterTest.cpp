// The X11 backend against a real X server: a retained picture box shows
// exactly the pixels the headless backend computes for the same lines, and
// text exactly the ink of the program's face, so tests on the headless
// backend see what a user sees. Scaled, each of those pixels is a block of
// the screen's pixels and nothing else is lit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

// The platform's headers come before Xlib's, whose Expose macro they cannot take.
#include "platform/backends/x11/Connect.h"
#include "platform/Platform.h"
#include "platform/shared/TextFace.h"
#include "platform/Toolkit.h"
#include "platform/backends/headless/Headless.h"

#include "../common/FaceInk.h"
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
    box.ForeColor = kInk;
  }
  platform::PictureBox box{*this};
};

// The pixels of a kSide x kSide square that the wanted ink covers.
using Want = std::vector<bool>;

// Counts the screen's pixels that differ from the wanted ones, each wanted
// pixel a scale x scale block. The box is flushed to the screen first.
int WrongOnScreen(e2e::Xvfb& server, Window window, BoxForm& form, const Want& want, int scale) {
  platform::DoEvents();
  form.box.Point(0, 0);  // a read waits for the server
  const e2e::Shot shot = server.Capture(window, 0, 0, kSide * scale, kSide * scale);
  if (shot.Width != kSide * scale) return -1;
  int wrong = 0;
  for (int y = 0; y < shot.Height; ++y)
    for (int x = 0; x < shot.Width; ++x) wrong += (shot.At(x, y) == kInkOnScreen) != want[y / scale * kSide + x / scale];
  return wrong;
}

class X11RasterTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Ok());
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("QUARNVIEW_SCALE", std::to_string(scale).c_str(), 1);
    std::string error;
    ASSERT_TRUE(platform::x11::Connect(kSide * 15, kSide * 15, error)) << error;
    form = std::make_unique<BoxForm>();
    form->Load();
    form->Show();
    platform::DoEvents();
    window = server.WaitForWindow(kCaption, e2e::kMapTimeout);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override { form.reset(); }

  const int scale = GetParam();
  e2e::Xvfb server;
  std::unique_ptr<BoxForm> form;
  Window window = 0;
};

TEST_P(X11RasterTest, LinesCoverTheBlocksOfTheHeadlessRasterisersPixels) {
  BoxForm& form = *this->form;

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
    const int wrongOnScreen = WrongOnScreen(server, window, form, want, scale);
    EXPECT_EQ(wrong, 0) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2;
    EXPECT_EQ(wrongOnScreen, 0) << "line " << x1 << "," << y1 << " - " << x2 << "," << y2;
    if (wrong || wrongOnScreen) break;
  }
}

// Printed lines, one under the other, some starting outside the box.
TEST_P(X11RasterTest, PrintedTextIsTheFacesInk) {
  const struct {
    float X, Y;
    const char* Text;
  } lines[] = {{15, -15, "Свободно физической памяти: 1 073 741 824 Кбайт"},
               {-30, 0, "Ёжик, щука, ДЖЕМ; 0123456789%"},
               {60, 0, "Hello \u00a0\u202f\u2009\u2019\u263a!"}};
  Want want(kSide * kSide, false);
  form->box.Cls();
  for (const auto& line : lines) {
    form->box.CurrentX = line.X;
    form->box.CurrentY += line.Y;
    faceink::Mark(line.Text, platform::TwipsToPixels(line.X), platform::TwipsToPixels(form->box.CurrentY), kSide,
                  kSide, want);
    form->box.Print(line.Text);
  }
  ASSERT_NE(std::count(want.begin(), want.end(), true), 0);
  EXPECT_EQ(WrongOnScreen(server, window, *form, want, scale), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, X11RasterTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
