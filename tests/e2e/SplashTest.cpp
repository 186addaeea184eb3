// The splash as the window system sees it: mapped first, centred, typed as a
// splash without a taskbar entry, and gone before the main window maps.
#include <algorithm>

#include "Drive.h"

namespace e2e {
namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kSplashWidth = 200, kSplashHeight = 101;  // 3000 x 1515 twips

class SplashTest : public ProgramTest {
 protected:
  std::vector<Mapping> WatchStart() {
    program = LaunchProgram(server.Name(), stderrPath);
    return WatchMaps(server, kMapTimeout);
  }
};

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(SplashTest, SplashMapsFirstAndIsGoneWhenTheMainWindowMaps) {
  const std::vector<Mapping> maps = WatchStart();
  ASSERT_GE(maps.size(), 2u) << "the splash or the main window never mapped\n" << ReadFile(stderrPath);
  ASSERT_EQ(maps.back().Name, "Quarnview") << "the main window never mapped";
  const Mapping& splash = maps.front();
  EXPECT_EQ(splash.Place.Width, kSplashWidth);
  EXPECT_EQ(splash.Place.Height, kSplashHeight);
  EXPECT_NEAR(splash.Place.X, (kScreenWidth - kSplashWidth) / 2, 1);
  EXPECT_NEAR(splash.Place.Y, (kScreenHeight - kSplashHeight) / 2, 1);
  EXPECT_TRUE(Has(splash.Types, "_NET_WM_WINDOW_TYPE_SPLASH"));
  EXPECT_TRUE(Has(splash.States, "_NET_WM_STATE_SKIP_TASKBAR"));
  for (std::size_t i = 0; i + 1 < maps.size(); ++i)
    EXPECT_TRUE(maps[i].GoneBeforeMainMapped) << "window " << i << " (\"" << maps[i].Name << "\") still mapped";
}

}  // namespace
}  // namespace e2e
