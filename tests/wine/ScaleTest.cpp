// The Windows program on a dense screen under wine: the prefix's dpi
// (LogPixels, which wine takes as every monitor's) or QUARNVIEW_SCALE sets
// a whole factor, and the window, its outline, its pictures and the splash
// are the 1x ones in blocks, with every control and the drag at its scaled place.
//
// A wine session takes its monitors from the first X screen it meets, and
// the build's prefix keeps one session for the whole run, on the other
// cases' smaller screens. These cases run in the second prefix, each in a
// session of its own on its own wide screen.
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>

#include "Blocks.h"
#include "Places.h"
#include "WineProgram.h"

namespace e2e {
namespace {

using namespace places;

constexpr Box kPas{422, 246, 21, 13};
// Large enough for the window at 3.
constexpr int kWideWidth = 1920, kWideHeight = 1080;
const char kDesktopKey[] = "'HKCU\\Control Panel\\Desktop'";

// The prefix's dpi for as long as it lives, as it was afterwards: set where
// a dpi is given, removed where it is not.
class PrefixDpi {
 public:
  PrefixDpi(std::string wineRun, std::optional<int> dpi) : wineRun_(std::move(wineRun)), before_(Read()) { Write(dpi); }
  ~PrefixDpi() { Write(before_); }
  PrefixDpi(const PrefixDpi&) = delete;
  PrefixDpi& operator=(const PrefixDpi&) = delete;

 private:
  std::optional<int> Read() const {
    const std::string out = TempPath("logpixels");
    std::system(("'" + wineRun_ + "' reg query " + kDesktopKey + " /v LogPixels >'" + out + "' 2>/dev/null").c_str());
    std::smatch m;
    const std::string text = ReadFile(out);
    if (!std::regex_search(text, m, std::regex("LogPixels\\s+REG_DWORD\\s+0x([0-9a-fA-F]+)"))) return std::nullopt;
    return std::stoi(m[1], nullptr, 16);
  }
  void Write(std::optional<int> dpi) const {
    const std::string value = " /v LogPixels /f";
    const int status =
        dpi ? RunInPrefix(std::string("reg add ") + kDesktopKey + value + " /t REG_DWORD /d " + std::to_string(*dpi),
                          wineRun_)
            : RunInPrefix(std::string("reg delete ") + kDesktopKey + value, wineRun_);
    EXPECT_TRUE(status == 0 || !dpi) << "LogPixels not set";
  }
  std::string wineRun_;
  std::optional<int> before_;
};

// The second prefix on a wide screen, in a session of its own: an earlier
// session's server is ended first.
class WideWineTest : public WineProgramTest {
 protected:
  WideWineTest() : WineProgramTest({"-screen", "0", "1920x1080x24"}) { wineRun = QUARN_WINE_RUN_OTHER; }
  void SetUp() override {
    WineProgramTest::SetUp();
    const std::string prefix = std::string("WINEPREFIX='") + QUARN_WINEPREFIX_OTHER + "' ";
    std::system((prefix + "wineserver -k 2>/dev/null; " + prefix + "wineserver -w").c_str());
  }
};

struct Density {
  const char* Name;
  std::optional<int> Dpi;  // LogPixels; none: wine's own 96
  std::vector<std::string> Env;
  int Scale;
};

void PrintTo(const Density& d, std::ostream* os) { *os << d.Name; }

class WineScaleTest : public WideWineTest, public ::testing::WithParamInterface<Density> {
 protected:
  // The program at the case's factor, its main window mapped and the pointer off it.
  Window StartScaled() {
    dpi.emplace(wineRun, GetParam().Dpi);
    const Window w = StartMain(GetParam().Env);
    server.MovePointer(0, 0);
    return w;
  }
  Box At(const Box& b) const { return Scaled(b, S); }
  void Click(Window w, const Box& b) { ClickAt(server, w, b.CentreX() * S, b.CentreY() * S, 1); }

  const int S = GetParam().Scale;
  std::optional<PrefixDpi> dpi;
};

const Density kDense[] = {{"LogPixels192", 192, {}, 2},
                          {"LogPixels144", 144, {}, 2},
                          {"OwnSettingThree", std::nullopt, {"QUARNVIEW_SCALE=3"}, 3}};

// The size cases add the plain screen and the user's setting over the dpi.
const Density kSizes[] = {kDense[0],
                          kDense[1],
                          kDense[2],
                          {"LogPixels96", 96, {}, 1},
                          {"OwnSettingOverLogPixels", 192, {"QUARNVIEW_SCALE=1"}, 1}};

using WineScaleSizeTest = WineScaleTest;

TEST_P(WineScaleSizeTest, WindowIsCentredAtTheFactorWithTheOutlineScaled) {
  const Window w = StartScaled();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectCentred(server.GeometryOf(w), kWidth * S, kHeight * S, kWideWidth, kWideHeight);
  std::vector<XRectangle> shape;
  WaitUntil(kSlowly, [&] { return (shape = server.ShapeOf(w)).size() == 1; });
  ExpectMaskOutline(shape, S);
}

INSTANTIATE_TEST_SUITE_P(Densities, WineScaleSizeTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.Name); });

// The same program at 1x first, then scaled: everything but the plots' trails
// is the 1x picture with each pixel a block.
TEST_P(WineScaleTest, EveryPixelOutsideThePlotsIsABlockOfTheUnscaledOne) {
  dpi.emplace(wineRun, std::nullopt);
  Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  server.MovePointer(0, 0);
  Shot one;
  ASSERT_TRUE(WaitUntil(kSlowly, [&] {
    one = server.Capture(w, 0, 0, kWidth, kHeight);
    return !one.Pixels.empty() && one.At(kRec.X, kRec.Y) == kBevelLight && one.At(kSkinX, kSkinY) == kSkinGrey;
  })) << "the 1x window never showed its pictures";
  Pause(1s);  // the labels and the strip painted too
  one = server.Capture(w, 0, 0, kWidth, kHeight);
  program = Child();
  ASSERT_TRUE(WaitUntil(10s, [&] { return FindClient(server, "Quarnview") == None; })) << "the 1x window stayed";

  w = StartScaled();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  int wrong = -1, firstX = -1, firstY = -1;  // -1: the scaled window was never captured whole
  WaitUntil(10s, [&] {
    const Shot scaled = server.Capture(w, 0, 0, kWidth * S, kHeight * S);
    return !scaled.Pixels.empty() && (wrong = UnlikeTheUnscaled(one, scaled, S, firstX, firstY)) == 0;
  });
  EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY << " of the scaled window";
}

TEST_P(WineScaleTest, PensDrawTrailsOfWholeBlocks) {
  const Window w = StartScaled();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Box proc = At(kProc), mem = At(kMem);
  Shot cpu, free;
  EXPECT_TRUE(WaitUntil(10s, [&] {
    cpu = server.Capture(w, proc.X, proc.Y, proc.Width, proc.Height);
    free = server.Capture(w, mem.X, mem.Y, mem.Width, mem.Height);
    return HasPixel(cpu, 0xFF0000) && HasPixel(free, 0x00FFFF);
  })) << "no red or no cyan pen";
  EXPECT_TRUE(WholeBlocks(cpu, S)) << "the CPU pen, drawn straight to the screen";
  EXPECT_TRUE(WholeBlocks(free, S)) << "the memory pen, drawn into its retained box";
}

TEST_P(WineScaleTest, HoverZonesLieAtTheirScaledPlaces) {
  const Window w = StartScaled();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Shot readout;
  ExpectHoverZonesAt(server, w, S, 600ms, kSlowly, readout);
  EXPECT_TRUE(WholeBlocks(readout, S)) << "the readout is not the 1x text in blocks";
}

TEST_P(WineScaleTest, RecordPauseStopAndCloseTakeTheirClicks) {
  const Window w = StartScaled();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);  // well into the monitoring loop: wine starts slowly
  auto engaged = [&] { return PixelAt(server, w, kRecordFillX * S, kRecordFillY * S) == kRecordFill; };
  Click(w, kRec);
  EXPECT_TRUE(WaitUntil(kSlowly, engaged)) << "Record is not engaged";
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return LineEnds(ReadFile(LogPath())) >= 3; })) << "no first line";
  Click(w, kPas);
  Pause(500ms);  // a line may be on its way
  const std::string paused = ReadFile(LogPath());
  Pause(1500ms);
  EXPECT_EQ(ReadFile(LogPath()), paused) << "lines came while paused";
  Click(w, kStp);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return !engaged(); })) << "Stop did not release Record";
  Click(w, kExt);
  EXPECT_EQ(program.WaitExit(10s), 0) << ReadFile(stderrPath);
}

// Minimising needs a window manager: without one wine leaves the window as it is.
TEST_P(WineScaleTest, MinimiseTakesItsClick) {
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  const Window w = StartScaled();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);
  Click(w, kMin);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return FindClient(server, "Quarnview") == None; })) << "still shown";
}

TEST_P(WineScaleTest, DragMovesTheWindowByThePointersDelta) {
  constexpr int kDx = 60, kDy = 40;
  const Window w = StartScaled();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);
  const Geometry before = server.GeometryOf(w);
  DragFrom(server, w, kSkinX * S, kSkinY * S, 1, kDx, kDy);
  Geometry after;
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    after = server.GeometryOf(w);
    return after.X == before.X + kDx && after.Y == before.Y + kDy;
  })) << "from " << before.X << "," << before.Y << " to " << after.X << "," << after.Y;
}

TEST_P(WineScaleTest, TheSplashIsScaledAndCentred) {
  dpi.emplace(wineRun, GetParam().Dpi);
  program = StartCopy(GetParam().Env);
  const std::vector<Mapping> maps = WatchMaps(server, kMapTimeout);
  ASSERT_FALSE(maps.empty()) << ReadFile(stderrPath);
  const auto splash = std::find_if(maps.begin(), maps.end(), [&](const Mapping& m) {
    return m.Place.Width == kSplashWidth * S && m.Place.Height == kSplashHeight * S;
  });
  ASSERT_NE(splash, maps.end()) << "no splash at " << S << "x before the main window";
  EXPECT_NEAR(splash->Place.X, (kWideWidth - kSplashWidth * S) / 2, 1);
  EXPECT_NEAR(splash->Place.Y, (kWideHeight - kSplashHeight * S) / 2, 1);
}

INSTANTIATE_TEST_SUITE_P(Densities, WineScaleTest, ::testing::ValuesIn(kDense),
                         [](const auto& info) { return std::string(info.param.Name); });

// Dragged to a monitor of another scale (wine sends no WM_DPICHANGED of its
// own: a helper sends what Windows would), the window takes the factor
// there, at the place the system suggests, and works at it.
class WineMonitorChangeTest : public WideWineTest {
 protected:
  // The message for a window of `scale` with its top-left corner at (x, y).
  int Announce(int dpi, int x, int y, int scale) {
    Child helper = Child::Start(wineRun, {"DISPLAY=" + server.Name()}, dir.Path() + "/helper.err",
                                {QUARN_SEND_DPI_CHANGED, std::to_string(dpi), std::to_string(x), std::to_string(y),
                                 std::to_string(x + kWidth * scale), std::to_string(y + kHeight * scale)});
    return helper.WaitExit(30s).value_or(-1);
  }
  ::testing::AssertionResult At(Window w, int x, int y, int scale) {
    Geometry g;
    if (WaitUntil(kSlowly, [&] {
          g = server.GeometryOf(w);
          return g.X == x && g.Y == y && g.Width == kWidth * scale && g.Height == kHeight * scale;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << g.Width << "x" << g.Height << "+" << g.X << "+" << g.Y;
  }
};

TEST_F(WineMonitorChangeTest, TheWindowTakesTheNewFactorWhereTheSystemSuggests) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(1500ms);  // well into the monitoring loop
  ASSERT_EQ(Announce(192, 100, 50, 2), 0) << ReadFile(dir.Path() + "/helper.err");
  EXPECT_TRUE(At(w, 100, 50, 2));
  std::vector<XRectangle> shape;
  WaitUntil(kSlowly, [&] { return (shape = server.ShapeOf(w)).size() == 1; });
  ExpectMaskOutline(shape, 2);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return PixelAt(server, w, kRec.X * 2 + 1, kRec.Y * 2 + 1) == kBevelLight; }))
      << "the buttons are not redrawn at 2";
  const Box strip = Scaled(kStat, 2);
  auto printed = [&] {
    return InkOf(server.Capture(w, strip.X, strip.Y, strip.Width, strip.Height), kStripGrey).Right >= 0;
  };
  EXPECT_FALSE(printed()) << "a readout before the pointer came";
  MoveTo(server, w, kMemZoneX * 2, kMemZoneY * 2);
  EXPECT_TRUE(WaitUntil(kSlowly, printed)) << "no readout at the scaled place";
  ASSERT_EQ(Announce(96, 300, 200, 1), 0) << ReadFile(dir.Path() + "/helper.err");
  EXPECT_TRUE(At(w, 300, 200, 1)) << "back at 1";
  WaitUntil(kSlowly, [&] { return (shape = server.ShapeOf(w)).size() == 1; });
  ExpectMaskOutline(shape, 1);
}

}  // namespace
}  // namespace e2e
