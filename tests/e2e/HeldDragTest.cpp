// A held drag stands the monitor still; it ends on the left button's
// release and on nothing else the buttons do, and it does not outlast what
// ends it besides the release: a request to end, and the window going away
// under the held button.
#include <signal.h>


#include "Drive.h"
#include "Places.h"

namespace e2e {
namespace {

using namespace places;

constexpr int kDx = 10, kDy = 5;

class HeldDragTest : public CopiedProgramTest {
 protected:
  void TearDown() override {
    if (held) server.Release(1);
  }

  // Records until the first line is in, then starts a drag on the skin and
  // holds the button; returns the lines written by then, which the held drag
  // keeps as they are.
  void RecordAndHoldADrag(Window w, int& lines) {
    ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
    ASSERT_TRUE(WaitUntil(3s, [&] { return LineEnds(ReadFile(LogPath())) >= 3; })) << "no first line";
    const Geometry before = server.GeometryOf(w);
    server.MovePointer(before.X + kSkinX, before.Y + kSkinY);
    server.Press(1);
    held = true;
    Pause(200ms);  // the loop comes to the press and the move begins
    server.MovePointer(before.X + kSkinX + kDx, before.Y + kSkinY + kDy);
    ASSERT_TRUE(WaitUntil(kShortly, [&] { return server.GeometryOf(w).X == before.X + kDx; })) << "no drag";
    lines = LineEnds(ReadFile(LogPath()));
    Pause(kShortly);
    ASSERT_EQ(LineEnds(ReadFile(LogPath())), lines) << "the loop ran during the drag";
  }

  bool held = false;
};

TEST_F(HeldDragTest, SigtermEndsTheProgramAtOnceWithTheLogClosed) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  int lines = 0;
  ASSERT_NO_FATAL_FAILURE(RecordAndHoldADrag(w, lines));
  program.Signal(SIGTERM);
  // Status 0 comes only from the window's own unload, which closes the log.
  EXPECT_EQ(program.WaitExit(1s), 0) << ReadFile(stderrPath);
  const std::string log = ReadFile(LogPath());
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST_F(HeldDragTest, UnmappingTheWindowLetsTheLoopRunWhileTheButtonIsStillDown) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  int lines = 0;
  ASSERT_NO_FATAL_FAILURE(RecordAndHoldADrag(w, lines));
  XUnmapWindow(server.Dpy(), w);
  XSync(server.Dpy(), False);
  EXPECT_TRUE(WaitUntil(3s, [&] { return LineEnds(ReadFile(LogPath())) >= lines + 2; })) << "no lines after the unmap";
}

TEST_F(HeldDragTest, AWheelNotchOrARightClickDoesNotEndIt) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  int lines = 0;
  ASSERT_NO_FATAL_FAILURE(RecordAndHoldADrag(w, lines));
  for (int button : {4, 5, 3}) {
    server.Press(button);
    server.Release(button);
  }
  const Geometry now = server.GeometryOf(w);
  server.MovePointer(now.X + kSkinX + kDx, now.Y + kSkinY);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return server.GeometryOf(w).X == now.X + kDx; })) << "the drag ended";
  EXPECT_EQ(LineEnds(ReadFile(LogPath())), lines) << "the loop ran on";
  server.Release(1);
  held = false;
  EXPECT_TRUE(WaitUntil(3s, [&] { return LineEnds(ReadFile(LogPath())) > lines; })) << "the release did not end it";
}

}  // namespace
}  // namespace e2e
