// The status strip under the mouse: a plot's zone prints its readout, the
// panel between the plots clears it, a plot's left edge is outside the zone,
// and the text is the program's own crisp ink.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Drive.h"
#include "Places.h"

namespace e2e {
namespace {

using namespace places;


struct Plot {
  const char* Name;
  Box Place;
};

TEST_F(CopiedProgramTest, EachPlotsZonePrintsAReadoutThatThePanelClears) {
  const Plot plots[] = {{"CPU", kProc}, {"free memory", kMem}, {"memory the system holds", {23, 143, 205, 77}},
                        {"swap", {243, 143, 205, 77}}};
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return StripBlank(server, w); })) << "the strip is not blank at the start";
  for (const Plot& p : plots) {
    SCOPED_TRACE(p.Name);
    MoveTo(server, w, p.Place.X + 40, p.Place.Y + 30);
    EXPECT_TRUE(WaitUntil(kShortly, [&] { return !StripBlank(server, w); })) << "no readout";
    MoveTo(server, w, kPanelX, kPanelY);
    EXPECT_TRUE(WaitUntil(kShortly, [&] { return StripBlank(server, w); })) << "the readout stayed";
  }
}

// The program brings its own font: on a machine whose only font is DejaVu
// Sans the readout is still crisp (the strip's grey and the window-text
// black, nothing between) and ends four pixels short of the strip's edge.
TEST_F(CopiedProgramTest, TheReadoutIsCrispInkInsideTheStripWhateverFontsAreInstalled) {
  const std::string fonts = dir.Path() + "/fonts";
  std::filesystem::create_directory(fonts);
  std::filesystem::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts + "/DejaVuSans.ttf");
  std::ofstream(dir.Path() + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts
                                            << "</dir></fontconfig>\n";
  const Window w = StartMain({"FONTCONFIG_FILE=" + dir.Path() + "/fonts.conf"});
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  MoveTo(server, w, kMemZoneX, kMemZoneY);
  Shot strip;
  ASSERT_TRUE(WaitUntil(kShortly, [&] {
    strip = server.Capture(w, kStat.X, kStat.Y, kStat.Width, kStat.Height);
    return HasPixel(strip, 0x000000);
  })) << "no readout";
  EXPECT_EQ(OtherColours(strip, kStripGrey, 0x000000), 0) << "pixels neither grey nor black";
  EXPECT_TRUE(StripStartsWith(strip, "Свободно физической памяти: "));
  int right = -1;
  for (int y = 0; y < strip.Height; ++y)
    for (int x = 0; x < strip.Width; ++x)
      if (strip.At(x, y) == 0x000000) right = std::max(right, x);
  EXPECT_LT(right, kStat.Width - 4);
}

TEST_F(CopiedProgramTest, PlotsLeftEdgeIsOutsideTheZone) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return StripBlank(server, w); })) << "the strip is not blank at the start";
  MoveTo(server, w, kPanelX, kPanelY);
  MoveTo(server, w, kMem.X + 5, kMemZoneY);  // 75 twips in: the zone starts past 190
  Pause(400ms);
  EXPECT_TRUE(StripBlank(server, w));
}

}  // namespace
}  // namespace e2e
