// The status strip under the mouse: a plot's zone prints its readout, the
// panel between the plots clears it, and a plot's left edge is outside the zone.
#include <algorithm>
#include <thread>

#include "Drive.h"
#include "Places.h"

namespace e2e {
namespace {

using namespace places;

constexpr Duration kShortly = 1500ms;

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

TEST_F(CopiedProgramTest, PlotsLeftEdgeIsOutsideTheZone) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return StripBlank(server, w); })) << "the strip is not blank at the start";
  MoveTo(server, w, kPanelX, kPanelY);
  MoveTo(server, w, kMem.X + 5, kMemZoneY);  // 75 twips in: the zone starts past 190
  std::this_thread::sleep_for(400ms);
  EXPECT_TRUE(StripBlank(server, w));
}

}  // namespace
}  // namespace e2e
