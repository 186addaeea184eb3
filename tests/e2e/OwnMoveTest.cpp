// The program's own move, where no window manager moves windows: the window
// keeps the offset it had from the press, wherever the pointer went before
// the loop came to the press.
#include "Drive.h"
#include "Places.h"

#include <X11/extensions/XTest.h>

#include <cmath>

namespace e2e {
namespace {

using namespace places;


TEST_F(CopiedProgramTest, OwnMoveAnchorsAtThePressWhateverThePointerDidBeforeItBegan) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Geometry before = server.GeometryOf(w);
  const int x = before.X + kSkinX, y = before.Y + kSkinY;
  server.MovePointer(x, y);
  // The press and a burst of moves around it reach the server together,
  // well inside one pause of the loop; the burst ends away from the press.
  Display* dpy = server.Dpy();
  const int screen = DefaultScreen(dpy);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  constexpr int kMoves = 2000, kAway = 30;
  for (int i = 0; i < kMoves; ++i) {
    const double turn = i * 0.1;
    XTestFakeMotionEvent(dpy, screen, x + static_cast<int>(kAway * std::cos(turn)),
                         y + static_cast<int>(kAway * std::sin(turn)), CurrentTime);
  }
  XTestFakeMotionEvent(dpy, screen, x + kAway, y + kAway / 3, CurrentTime);
  XSync(dpy, False);
  Pause(300ms);  // the move has begun, with the pointer away from the press
  server.MovePointer(x, y);
  Pause(100ms);
  server.Release(1);
  WaitUntil(kShortly, [&] {
    const Geometry g = server.GeometryOf(w);
    return g.X == before.X && g.Y == before.Y;
  });
  const Geometry after = server.GeometryOf(w);
  EXPECT_EQ(after.X - before.X, 0);
  EXPECT_EQ(after.Y - before.Y, 0);
}

}  // namespace
}  // namespace e2e
