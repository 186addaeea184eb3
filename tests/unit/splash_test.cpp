// The splash window: its animated line, its timer, the axis its lines share,
// and its place outside the taskbar.
#include <gtest/gtest.h>

#include <algorithm>

#include "assets/Assets.h"
#include "platform/Platform.h"
#include "platform/backends/headless/Headless.h"
#include "splash/frmLoad.h"

namespace {

using platform::PixelImage;
using platform::headless::HeadlessBackend;

// The middle of the columns in rows [top, bottom] where `shown` is not `under`.
double InkAxis(const PixelImage& shown, const PixelImage& under, int top, int bottom) {
  int left = shown.Width, right = -1;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < shown.Width; ++x)
      if (shown.Pixels[y * shown.Width + x] != under.Pixels[y * under.Width + x])
        left = std::min(left, x), right = std::max(right, x);
  EXPECT_LE(left, right) << "no ink in rows " << top << " to " << bottom;
  return (left + right) / 2.0;
}

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override { hb = &platform::headless::Install(); }
  void Tick() {
    hb->Sleep(250);
    platform::DoEvents();
  }
  HeadlessBackend* hb = nullptr;
};

TEST_F(SplashTest, TheLineGrowsADotATickAndStartsOverAfterTen) {
  frmLoad& splash = LoadForm();
  splash.Show();
  EXPECT_EQ(splash.lblStat.Caption(), "Идет загрузка");
  EXPECT_EQ(splash.DotCount, 0);
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(splash.lblStat.Caption(), "Идет загрузка..........");
  EXPECT_EQ(splash.DotCount, 10);
  Tick();
  EXPECT_EQ(splash.lblStat.Caption(), "Идет загрузка");
  EXPECT_EQ(splash.DotCount, 0);
  CloseSplash();
}

// The credit in the picture and the version line under it share one axis.
TEST_F(SplashTest, TheVersionLineStandsCentredUnderTheCredit) {
  frmLoad& splash = LoadForm();
  splash.Show();
  splash.lblName.SetCaption(splash.lblName.Caption());  // painted as the first Expose would
  PixelImage picture;
  ASSERT_TRUE(platform::DecodeGif(assets::Splash.Data, assets::Splash.Size, picture));
  PixelImage ground = picture;
  std::fill(ground.Pixels.begin(), ground.Pixels.end(), picture.Pixels[0]);
  const PixelImage& window = HeadlessBackend::Of(splash).Pixels;
  ASSERT_GE(window.Height, picture.Height);
  EXPECT_EQ(InkAxis(window, picture, 16, 32), InkAxis(picture, ground, 3, 15));
  CloseSplash();
}

TEST_F(SplashTest, ItIsCentredWithoutATaskbarEntryAndGoneAfterClosing) {
  LoadForm().Show();
  ASSERT_EQ(hb->Windows().size(), 1u);
  const auto& w = *hb->Windows().front();
  EXPECT_TRUE(w.Visible);
  EXPECT_TRUE(w.Centred);
  EXPECT_FALSE(w.Options.ShowInTaskbar);
  EXPECT_TRUE(w.Options.Splash);
  EXPECT_EQ(w.Width, 200);
  EXPECT_EQ(w.Height, 101);
  CloseSplash();
  EXPECT_TRUE(hb->Windows().empty());
  int pumpsBefore = hb->Pumps;
  for (int i = 0; i < 4; ++i) Tick();  // a tick would process events of its own: none arrives
  EXPECT_EQ(hb->Pumps, pumpsBefore + 4);
}

}  // namespace
