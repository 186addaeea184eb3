// The scale factor from the settings, in the order they count, and the
// conversions between picture and device pixels.
#include <gtest/gtest.h>

#include "platform/shared/Scale.h"

namespace {

using platform::PxRect;
using platform::ChooseScale;
using platform::DeviceScale;
using platform::FittingScale;
using platform::PxSize;

// A null pointer stands for a setting that is not there.
struct Settings {
  const char* Name;
  const char* Own;  // QUARNVIEW_SCALE
  const char* Dpi;  // Xft.dpi
  const char* Gdk;  // GDK_SCALE
  int Scale;
};

// GoogleTest finds this by overload and shows the case's name in its messages instead of the
// struct's bytes.
void PrintTo(const Settings& s, std::ostream* os) { *os << s.Name; }

class ChooseScaleTest : public ::testing::TestWithParam<Settings> {};

// The first usable setting decides alone. Own must be a whole number from 1 to 4, or it is passed
// over. Dpi is divided by 96, rounded and held to 1 to 4: 144 is 1.5 and gives 2, 143 is 1.49 and
// gives 1. A usable Dpi hides Gdk even when it gives 1, as with "96" and "2". Dpi text that is not
// a finite positive number falls through to Gdk, so "1e400", too large for a double, does so while
// "1e30" is cut to 4.
TEST_P(ChooseScaleTest, PicksTheFactor) {
  const Settings& s = GetParam();
  EXPECT_EQ(ChooseScale(s.Own, s.Dpi, s.Gdk), s.Scale);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Settings, ChooseScaleTest,
    ::testing::Values(Settings{"NothingSet", nullptr, nullptr, nullptr, 1},
                      Settings{"OwnSettingWins", "3", "192", "2", 3},
                      Settings{"OwnSettingOneKeepsASmallWindow", "1", "192", nullptr, 1},
                      Settings{"OwnSettingAboveFourIsIgnored", "5", "192", nullptr, 2},
                      Settings{"OwnSettingZeroIsIgnored", "0", nullptr, nullptr, 1},
                      Settings{"OwnSettingNotAWholeNumberIsIgnored", "1.5", "288", nullptr, 3},
                      Settings{"OwnSettingEmptyIsIgnored", "", nullptr, "2", 2},
                      Settings{"DpiOfTheUsualScreen", nullptr, "96", "2", 1},
                      Settings{"DpiTwiceTheUsual", nullptr, "192", nullptr, 2},
                      Settings{"DpiWithAFraction", nullptr, "191.5", nullptr, 2},
                      Settings{"DpiHalfwayRoundsUp", nullptr, "144", nullptr, 2},
                      Settings{"DpiJustBelowHalfway", nullptr, "143", nullptr, 1},
                      Settings{"DpiLowIsStillOne", nullptr, "40", nullptr, 1},
                      Settings{"DpiFarAboveIsFour", nullptr, "960", nullptr, 4},
                      Settings{"DpiHugeIsFour", nullptr, "1e30", nullptr, 4},
                      Settings{"DpiTinyIsOne", nullptr, "1e-30", "3", 1},
                      Settings{"DpiWithTrailingSpace", nullptr, "192 ", nullptr, 2},
                      Settings{"DpiGarbageFallsToGdk", nullptr, "high", "2", 2},
                      Settings{"DpiZeroFallsToGdk", nullptr, "0", "3", 3},
                      Settings{"DpiNegativeFallsToGdk", nullptr, "-192", "3", 3},
                      Settings{"DpiInfiniteFallsToGdk", nullptr, "inf", "3", 3},
                      Settings{"DpiNotANumberFallsToGdk", nullptr, "nan", "3", 3},
                      Settings{"DpiPastADoubleFallsToGdk", nullptr, "1e400", "3", 3},
                      Settings{"GdkHint", nullptr, nullptr, "2", 2},
                      Settings{"GdkAboveFourIsFour", nullptr, nullptr, "8", 4},
                      Settings{"GdkGarbageIsOne", nullptr, nullptr, "x2", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Fit {
  const char* Name;
  int Requested;
  PxSize Monitor;  // device pixels
  PxSize Window;   // picture pixels
  int Scale;
};

void PrintTo(const Fit& f, std::ostream* os) { *os << f.Name; }

class FittingScaleTest : public ::testing::TestWithParam<Fit> {};

// The result is the largest factor up to the requested one at which the window fits both ways, and
// at least 1. On 1920 x 1080 a factor of 4 needs 1916 x 1092, too tall, so 3 is taken with 1437 x
// 819. An exact fit counts as fitting. An empty monitor gives 1, but an empty window leaves the
// request as it is.
TEST_P(FittingScaleTest, CutsTheFactorBackToWhatFits) {
  const Fit& f = GetParam();
  EXPECT_EQ(FittingScale(f.Requested, f.Monitor, f.Window), f.Scale);
}

// The main window is 479 x 273 picture pixels.
INSTANTIATE_TEST_SUITE_P(
    Monitors, FittingScaleTest,
    ::testing::Values(Fit{"FourOnAVgaScreenIsOne", 4, {640, 480}, {479, 273}, 1},
                      Fit{"FourOnAnXgaScreenIsTwo", 4, {1024, 768}, {479, 273}, 2},
                      Fit{"FourOnAFullHdScreenIsThree", 4, {1920, 1080}, {479, 273}, 3},
                      Fit{"FourOnA4kScreenStaysFour", 4, {3840, 2160}, {479, 273}, 4},
                      Fit{"TwoOnAFullHdScreenStaysTwo", 2, {1920, 1080}, {479, 273}, 2},
                      Fit{"ExactFitIsKept", 2, {958, 546}, {479, 273}, 2},
                      Fit{"OnePixelShortAcross", 2, {957, 546}, {479, 273}, 1},
                      Fit{"OnePixelShortDown", 2, {958, 545}, {479, 273}, 1},
                      Fit{"TallMonitorLimitedAcross", 4, {1080, 1920}, {479, 273}, 2},
                      Fit{"NeverBelowOneOnATinyMonitor", 3, {320, 240}, {479, 273}, 1},
                      Fit{"OneStaysOne", 1, {3840, 2160}, {479, 273}, 1},
                      Fit{"EmptyMonitorIsOne", 2, {0, 0}, {479, 273}, 1},
                      Fit{"EmptyWindowKeepsTheRequest", 3, {640, 480}, {0, 0}, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DeviceScaleTest, DevicePositionsFallInTheBlockTheyLieIn) {
  const DeviceScale two{2};
  EXPECT_EQ(two.ToDevice(PxRect{1, 7, 469, 263}), (PxRect{2, 14, 938, 526}));
  const int device[] = {-3, -2, -1, 0, 1, 2, 3};
  // Division rounds down, not toward zero as C++ integer division does. Device pixel -1 lies in
  // the block of picture pixel -1; truncating -1 / 2 would put it in block 0 with pixels 0 and 1.
  // Covering, below, rounds left and top down and right and bottom up: 3, 4, 5, 8 become 1, 2, 3,
  // 4.
  const int picture[] = {-2, -1, -1, 0, 0, 1, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(two.ToPicture(device[i]), picture[i]) << device[i];
  // An exposed area is widened to the whole blocks it touches.
  EXPECT_EQ(two.Covering(PxRect{3, 4, 5, 8}), (PxRect{1, 2, 3, 4}));
  // A default DeviceScale has a factor of 1, where each block is one pixel and nothing is widened.
  EXPECT_EQ(DeviceScale{}.Covering(PxRect{3, 4, 5, 8}), (PxRect{3, 4, 5, 8}));
}

}  // namespace
