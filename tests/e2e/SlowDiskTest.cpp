// A slow disk never holds the monitor up: with every sync slowed down, a
// recording syncs its file only when it stops, so the loop keeps its pace
// while lines are written. The pace is printed, not judged.
#include <signal.h>

#include <fstream>
#include <iostream>
#include <map>

#include "Drive.h"
#include "Places.h"

namespace e2e {
namespace {

using namespace places;


std::map<std::string, double> Figures(const std::string& path) {
  std::map<std::string, double> figures;
  std::ifstream in(path);
  std::string name;
  double value;
  while (in >> name >> value) figures[name] = value;
  return figures;
}

TEST_F(CopiedProgramTest, ASlowDiskIsWaitedForOnlyWhenTheRecordingStops) {
  const std::string report = dir.Path() + "/pace";
  const Window w =
      StartMain({"LD_PRELOAD=" SLOWSYNC_LIBRARY, "QUARN_SYNC_DELAY_MS=400", "QUARN_PACE_REPORT=" + report});
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return FileExists(LogPath()); }));
  Pause(4s);
  ClickAt(server, w, kStp.CentreX(), kStp.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return PixelAt(server, w, kRecordFillX, kRecordFillY) != kRecordFill; }));
  program.Signal(SIGTERM);
  ASSERT_EQ(program.WaitExit(2s), 0) << ReadFile(stderrPath);

  EXPECT_GE(LineEnds(ReadFile(LogPath())), 2 + 3) << "the header and a line a second";
  auto figures = Figures(report);
  EXPECT_EQ(figures["syncs"], 1) << "the loop synced while recording, or not at Stop";
  std::cout << "loop period with every sync 400 ms long, over " << figures["periods"] << " iterations: mean "
            << figures["mean_without_sync_ms"] << " ms, longest " << figures["max_without_sync_ms"]
            << " ms; with the iterations that synced: mean " << figures["mean_ms"] << " ms, longest "
            << figures["max_ms"] << " ms; " << figures["over_100_ms"] << " over 100 ms\n";
}

}  // namespace
}  // namespace e2e
