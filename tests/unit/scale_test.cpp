// The scale factor from the settings, in the order they count, and the
// conversions between picture and device pixels. The rule is every
// backend's: X11 gives the density as Xft.dpi's text, Windows as a monitor's
// dpi, and both come to the same factor.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/shared/Scale.h"

namespace {

using platform::PxRect;
using platform::ChooseScale;
using platform::DeviceScale;
using platform::FittingScale;
using platform::PxSize;

// The density and the user's own setting, as every system gives them.
struct Density {
  const char* Name;
  const char* Own;  // QUARNVIEW_SCALE
  const char* Dpi;  // Xft.dpi, or the monitor's dpi written out; null where there is none
  int Scale;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Density& d, std::ostream* os) { *os << d.Name; }

class DensityTest : public ::testing::TestWithParam<Density> {};

// Runs each case through both overloads of ChooseScale, the one taking text and the one taking a
// number, so that neither can drift from the other.
TEST_P(DensityTest, GivesTheSameFactorFromTheResourceAndFromTheNumber) {
  const Density& d = GetParam();
  // No GDK_SCALE here: the number overload has no such argument, and a refused density must end at
  // 1 in both.
  EXPECT_EQ(ChooseScale(d.Own, d.Dpi, nullptr), d.Scale) << "Xft.dpi";
  // The number form has no null, so 0.0 stands for "no density".
  EXPECT_EQ(ChooseScale(d.Own, d.Dpi ? std::strtod(d.Dpi, nullptr) : 0.0), d.Scale) << "monitor dpi";
}

// The factor is the dpi over 96, rounded with halves up and held to 1 to 4: 143 / 96 = 1.49 gives
// 1, 144 / 96 = 1.5 gives 2, 240 / 96 = 2.5 gives 3. The user's own setting counts only as a whole
// number from 1 to 4. Anything else is ignored rather than clamped, so "5" with 192 dpi gives 2
// and not 4.
INSTANTIATE_TEST_SUITE_P(
    Rule, DensityTest,
    ::testing::Values(Density{"NothingSet", nullptr, nullptr, 1},
                      Density{"OwnSettingWins", "3", "192", 3},
                      Density{"OwnSettingOneKeepsASmallWindow", "1", "192", 1},
                      Density{"OwnSettingAboveFourIsIgnored", "5", "192", 2},
                      Density{"OwnSettingZeroIsIgnored", "0", nullptr, 1},
                      Density{"OwnSettingNotAWholeNumberIsIgnored", "1.5", "288", 3},
                      Density{"OwnSettingWithoutADensity", "2", nullptr, 2},
                      Density{"DpiOfTheUsualScreen", nullptr, "96", 1},
                      Density{"DpiOfA125PercentScreen", nullptr, "120", 1},
                      Density{"DpiHalfwayRoundsUp", nullptr, "144", 2},
                      Density{"DpiJustBelowHalfway", nullptr, "143", 1},
                      Density{"DpiOfA175PercentScreen", nullptr, "168", 2},
                      Density{"DpiTwiceTheUsual", nullptr, "192", 2},
                      Density{"DpiWithAFraction", nullptr, "191.5", 2},
                      Density{"DpiOfA250PercentScreen", nullptr, "240", 3},
                      Density{"DpiThreeTimesTheUsual", nullptr, "288", 3},
                      Density{"DpiFourTimesTheUsual", nullptr, "384", 4},
                      Density{"DpiLowIsStillOne", nullptr, "40", 1},
                      Density{"DpiFarAboveIsFour", nullptr, "960", 4},
                      Density{"DpiHugeIsFour", nullptr, "1e30", 4},
                      Density{"DpiZeroIsOne", nullptr, "0", 1},
                      Density{"DpiNegativeIsOne", nullptr, "-192", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The X resources' text, and GDK_SCALE after it.
struct Settings {
  const char* Name;
  const char* Own;  // QUARNVIEW_SCALE
  const char* Dpi;  // Xft.dpi
  const char* Gdk;  // GDK_SCALE
  int Scale;
};

void PrintTo(const Settings& s, std::ostream* os) { *os << s.Name; }

class ChooseScaleTest : public ::testing::TestWithParam<Settings> {};

// Checks the order of the three sources: the own setting, then the dpi, then GDK_SCALE. A setting
// that is refused passes the choice on to the next.
TEST_P(ChooseScaleTest, PicksTheFactor) {
  const Settings& s = GetParam();
  EXPECT_EQ(ChooseScale(s.Own, s.Dpi, s.Gdk), s.Scale);
}

// A tiny but positive dpi still counts, so 1e-30 gives 1 and GDK_SCALE's 3 is not asked. Zero,
// negative, infinite, NaN and overflowing values are refused and do fall through to it. GDK_SCALE
// is clamped where the own setting is ignored: 8 gives 4.
INSTANTIATE_TEST_SUITE_P(
    Settings, ChooseScaleTest,
    ::testing::Values(Settings{"OwnSettingOverGdk", "3", nullptr, "2", 3},
                      Settings{"OwnSettingEmptyIsIgnored", "", nullptr, "2", 2},
                      Settings{"DpiOverGdk", nullptr, "96", "2", 1},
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

// Monitor and window are in different units: a window pixel takes `Scale` device pixels each way.
struct Fit {
  const char* Name;
  int Requested;
  PxSize Monitor;  // device pixels
  PxSize Window;   // picture pixels
  int Scale;
};

void PrintTo(const Fit& f, std::ostream* os) { *os << f.Name; }

class FittingScaleTest : public ::testing::TestWithParam<Fit> {};

// The answer is the largest factor up to the request at which the window fits both ways, and never
// below 1. On 1920 x 1080, four times 479 is 1916 and fits, but four times 273 is 1092 and does
// not, so 4 becomes 3. An exact fit counts: 2 * 479 = 958. An empty window sets no limit and keeps
// the request.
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
  // Positions left of or above the origin must round down, not towards zero. Plain integer
  // division would put -1 in block 0 together with 0 and 1, making that block three pixels wide;
  // here -1 and -2 share block -1, and -3 falls in -2.
  const int device[] = {-3, -2, -1, 0, 1, 2, 3};
  const int picture[] = {-2, -1, -1, 0, 0, 1, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(two.ToPicture(device[i]), picture[i]) << device[i];
  // An exposed area is widened to the whole blocks it touches.
  EXPECT_EQ(two.Covering(PxRect{3, 4, 5, 8}), (PxRect{1, 2, 3, 4}));
  // A default DeviceScale has factor 1 and leaves the area as it is.
  EXPECT_EQ(DeviceScale{}.Covering(PxRect{3, 4, 5, 8}), (PxRect{3, 4, 5, 8}));
}

}  // namespace
