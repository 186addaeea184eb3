// On a 192 dpi screen (Xft.dpi: 192) the program draws everything twice the
// size: compared with the same program on a 96 dpi screen, its window, outline
// and pictures are the 1x ones in 2 x 2 blocks, its pens are 2-pixel trails,
// its text is the 1x text in blocks, and its buttons, hover zones and drag work at their
// scaled places. Which setting chooses the factor is checked last.
#include <algorithm>

// The platform's header comes before Xlib's.
#include "platform/shared/TextFace.h"

#include "Blocks.h"
#include "Drive.h"

namespace e2e {
namespace {

using namespace places;

constexpr int S = 2;
constexpr int kDenseDpi = 96 * S;

// The dense screen, and beside it a plain one with the same program as the
// measure of what 1x looks like.
class DenseScreenTest : public CopiedProgramTest {
 protected:
  DenseScreenTest() : CopiedProgramTest(kDenseDpi) {}
  void SetUp() override {
    CopiedProgramTest::SetUp();
    ASSERT_TRUE(plain.Ok()) << "the plain Xvfb did not start";
  }
  // Both programs with their main windows mapped and the pointer off them.
  void StartBoth() {
    dense = StartMain();
    ASSERT_NE(dense, None) << ReadFile(stderrPath);
    reference = LaunchProgram(plain.Name(), referenceStderr);
    unscaled = plain.WaitForWindow("Quarnview", kMapTimeout);
    ASSERT_NE(unscaled, None) << ReadFile(referenceStderr);
    server.MovePointer(0, 0);
    plain.MovePointer(0, 0);
  }

  Xvfb plain;
  std::string referenceStderr = dir.Path() + "/reference.stderr";
  Child reference;
  Window dense = None, unscaled = None;
};

TEST_F(DenseScreenTest, WindowIsTwiceTheSizeCentredWithTheOutlineScaledTwice) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectCentred(server.GeometryOf(w), kWidth * S, kHeight * S);
  ExpectMaskOutline(server.ShapeOf(w), S);
}

// Every pixel outside the plots, whose trails differ from run to run.
TEST_F(DenseScreenTest, PicturesAreTheUnscaledOnesInBlocks) {
  StartBoth();
  int wrong = 0, firstX = -1, firstY = -1;
  // Retained boxes show their picture once the program has handled their first exposure.
  WaitUntil(kShortly, [&] {
    const Shot one = plain.Capture(unscaled, 0, 0, kWidth, kHeight);
    const Shot two = server.Capture(dense, 0, 0, kWidth * S, kHeight * S);
    if (one.Pixels.empty() || two.Pixels.empty()) return false;
    return (wrong = UnlikeTheUnscaled(one, two, S, firstX, firstY)) == 0;
  });
  EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY << " of the scaled window";
}

TEST_F(DenseScreenTest, PensDrawTrailsOfWholeBlocks) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(2s);
  const Box proc = Scaled(kProc, S), mem = Scaled(kMem, S);
  const Shot cpu = server.Capture(w, proc.X, proc.Y, proc.Width, proc.Height);
  const Shot free = server.Capture(w, mem.X, mem.Y, mem.Width, mem.Height);
  EXPECT_NE(std::find(cpu.Pixels.begin(), cpu.Pixels.end(), 0xFF0000u), cpu.Pixels.end()) << "no red pen";
  EXPECT_NE(std::find(free.Pixels.begin(), free.Pixels.end(), 0x00FFFFu), free.Pixels.end()) << "no cyan pen";
  EXPECT_TRUE(WholeBlocks(cpu, S));
  EXPECT_TRUE(WholeBlocks(free, S));
}

// The text is the unscaled text's pixels, each a block: the label before
// the figure (the figures of the two runs may differ) is the same at both sizes.
TEST_F(DenseScreenTest, ReadoutIsTheUnscaledTextInBlocks) {
  StartBoth();
  MoveTo(plain, unscaled, kMemZoneX, kMemZoneY);
  MoveTo(server, dense, kMemZoneX * S, kMemZoneY * S);
  const Box strip = Scaled(kStat, S);
  Shot one, two;
  auto printed = [](const Shot& shot) { return InkOf(shot, kStripGrey).Right >= 0; };
  ASSERT_TRUE(WaitUntil(kShortly, [&] {
    one = plain.Capture(unscaled, kStat.X, kStat.Y, kStat.Width, kStat.Height);
    two = server.Capture(dense, strip.X, strip.Y, strip.Width, strip.Height);
    return printed(one) && printed(two);
  })) << "no readout";
  EXPECT_TRUE(WholeBlocks(two, S));
  const int label = 1 + platform::ProgramFace().Width("Свободно физической памяти: ");
  int wrong = 0;
  for (int y = 0; y < kStat.Height; ++y)
    for (int x = 0; x < label; ++x) wrong += two.At(x * S, y * S) != one.At(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST_F(DenseScreenTest, TooltipIsTwiceTheSizeUnderTheScaledButton) {
  StartBoth();
  MoveTo(plain, unscaled, kRec.CentreX(), kRec.CentreY());
  MoveTo(server, dense, kRec.CentreX() * S, kRec.CentreY() * S);
  ASSERT_TRUE(WaitUntil(2s, [&] { return !PopUps(plain).empty() && !PopUps(server).empty(); })) << "no tooltip";
  const Geometry small = PopUps(plain).front(), large = PopUps(server).front();
  EXPECT_NEAR(large.Height, small.Height * S, 2);
  EXPECT_NEAR(large.Width, small.Width * S, 8);
  const Geometry g = server.GeometryOf(dense), g1 = plain.GeometryOf(unscaled);
  EXPECT_EQ(large.Y - (g.Y + kRec.CentreY() * S), (small.Y - (g1.Y + kRec.CentreY())) * S) << "not as far below the pointer";
}

TEST_F(DenseScreenTest, ScaledButtonsTakeTheirClicks) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Box rec = Scaled(kRec, S), ext = Scaled(kExt, S);
  ClickAt(server, w, rec.CentreX(), rec.CentreY(), 1);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return PixelAt(server, w, kRecordFillX * S, kRecordFillY * S) == kRecordFill; }))
      << "Record is not engaged";
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return FileExists(LogPath()); }));
  ClickAt(server, w, ext.CentreX(), ext.CentreY(), 1);
  EXPECT_EQ(program.WaitExit(2s), 0) << ReadFile(stderrPath);
}

TEST_F(DenseScreenTest, HoverZonesLieAtTheirScaledPlaces) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Shot readout;
  ExpectHoverZonesAt(server, w, S, 400ms, kShortly, readout);
}

TEST_F(DenseScreenTest, DragOnTheFaceMovesTheWindowWithThePointer) {
  constexpr int kDx = 40, kDy = 30;
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Geometry before = server.GeometryOf(w);
  DragFrom(server, w, kSkinX * S, kSkinY * S, 1, kDx, kDy);
  EXPECT_TRUE(WaitUntil(kShortly, [&] {
    const Geometry g = server.GeometryOf(w);
    return g.X == before.X + kDx && g.Y == before.Y + kDy;
  }));
}

struct Screen {
  int Width = kScreenWidth, Height = kScreenHeight;
};
constexpr Screen kVga{640, 480};

struct Choice {
  const char* Name;
  int Dpi;
  std::vector<std::string> Env;
  int Scale;
  const char* Warning = "";  // the line on stderr, when a setting is ignored or cut back
  Screen Size{};
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.Name; }

// Xvfb takes the last -screen it is given.
std::vector<std::string> ScreenArgs(const Screen& s) {
  return {"-screen", "0", std::to_string(s.Width) + "x" + std::to_string(s.Height) + "x24"};
}

class ScaleChoiceTest : public ProgramTest, public ::testing::WithParamInterface<Choice> {
 protected:
  ScaleChoiceTest() : ProgramTest(GetParam().Dpi, ScreenArgs(GetParam().Size)) {}
};

// Centred at the factor's size, so wholly on the screen.
TEST_P(ScaleChoiceTest, WindowHasTheChosenFactorsSize) {
  program = LaunchProgram(server.Name(), stderrPath, GetParam().Env);
  const Window w = server.WaitForWindow("Quarnview", kMapTimeout);
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Screen& screen = GetParam().Size;
  ExpectCentred(server.GeometryOf(w), kWidth * GetParam().Scale, kHeight * GetParam().Scale, screen.Width,
                screen.Height);
  const std::string said = ReadFile(stderrPath);
  if (*GetParam().Warning)
    EXPECT_NE(said.find(GetParam().Warning), std::string::npos) << said;
  else
    EXPECT_EQ(said.find("QUARNVIEW_SCALE"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ScaleChoiceTest,
    ::testing::Values(Choice{"OwnSettingOverTheResources", kDenseDpi, {"QUARNVIEW_SCALE=1"}, 1},
                      Choice{"OwnSettingOnAPlainScreen", 96, {"QUARNVIEW_SCALE=2"}, 2},
                      Choice{"InvalidOwnSettingIsIgnoredWithAWord",
                             kDenseDpi,
                             {"QUARNVIEW_SCALE=5"},
                             2,
                             "quarnview: QUARNVIEW_SCALE is not a whole number from 1 to 4; ignored\n"},
                      Choice{"ResourcesOverGdk", kDenseDpi, {"GDK_SCALE=1"}, 2},
                      Choice{"GdkWhenNothingElseIsSet", 96, {"GDK_SCALE=2"}, 2},
                      Choice{"OwnSettingThatDoesNotFitIsCutBackWithAWord",
                             96,
                             {"QUARNVIEW_SCALE=4"},
                             1,
                             "quarnview: QUARNVIEW_SCALE=4 does not fit the 640x480 monitor; using 1\n",
                             kVga},
                      Choice{"OwnSettingCutBackToTheLargestThatFits",
                             96,
                             {"QUARNVIEW_SCALE=4"},
                             2,
                             "quarnview: QUARNVIEW_SCALE=4 does not fit the 1024x768 monitor; using 2\n"},
                      Choice{"ResourcesThatDoNotFitAreCutBackSilently", 96 * 4, {}, 1, "", kVga},
                      Choice{"GdkThatDoesNotFitIsCutBackSilently", 96, {"GDK_SCALE=4"}, 1, "", kVga}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace e2e
