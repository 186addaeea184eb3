// The splash as the window system sees it: mapped first, centred, typed as a
// splash without a taskbar entry, and gone before the main window maps; on a
// 192 dpi screen twice the size.
#include <algorithm>

#include "Drive.h"
#include "Places.h"

namespace e2e {
namespace {

using places::kSplashHeight;
using places::kSplashWidth;

// The screen's dots per inch; the program scales by dpi / 96.
class SplashTest : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  SplashTest() : ProgramTest(GetParam()) {}
  int Scale() const { return GetParam() / 96; }

  std::vector<Mapping> WatchStart() {
    program = LaunchProgram(server.Name(), stderrPath);
    return WatchMaps(server, kMapTimeout);
  }
};

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_P(SplashTest, SplashMapsFirstAndIsGoneWhenTheMainWindowMaps) {
  const std::vector<Mapping> maps = WatchStart();
  ASSERT_GE(maps.size(), 2u) << "the splash or the main window never mapped\n" << ReadFile(stderrPath);
  ASSERT_EQ(maps.back().Name, "Quarnview") << "the main window never mapped";
  const Mapping& splash = maps.front();
  ExpectCentred(splash.Place, kSplashWidth * Scale(), kSplashHeight * Scale());
  EXPECT_TRUE(Has(splash.Types, "_NET_WM_WINDOW_TYPE_SPLASH"));
  EXPECT_TRUE(Has(splash.States, "_NET_WM_STATE_SKIP_TASKBAR"));
  for (std::size_t i = 0; i + 1 < maps.size(); ++i)
    EXPECT_TRUE(maps[i].GoneBeforeMainMapped) << "window " << i << " (\"" << maps[i].Name << "\") still mapped";
}

INSTANTIATE_TEST_SUITE_P(Densities, SplashTest, ::testing::Values(96, 192),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e
