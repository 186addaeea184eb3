// The splash window: its animated line, its timer, and its place outside the taskbar.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/headless/Headless.h"
#include "splash/frmLoad.h"

namespace {

using platform::headless::HeadlessBackend;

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
