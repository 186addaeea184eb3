// The splash under wine, frame by frame from the moment it maps: its first
// painted frame already holds both labels, the credit line and the status
// line, as on X11.
#include <functional>

#include "Places.h"
#include "WineProgram.h"

namespace e2e {
namespace {

using places::kSplashHeight;
using places::kSplashWidth;

constexpr uint32_t kSplashGrey = 0xDADADA;  // the splash picture's plain ground

struct Area {
  int Left, Top, Right, Bottom;
};
// The labels' boxes where the picture is plain: lblName's above the big
// name's letters, lblStat's whole.
constexpr Area kCredit{16, 16, 177, 30};
constexpr Area kStatus{8, 80, 193, 97};

int Count(const Shot& shot, const Area& a, const std::function<bool(uint32_t)>& is) {
  int n = 0;
  for (int y = a.Top; y < a.Bottom; ++y)
    for (int x = a.Left; x < a.Right; ++x) n += is(shot.At(x, y));
  return n;
}

// Painted: the picture is there, most of the window its plain grey.
bool Painted(const Shot& shot) {
  return !shot.Pixels.empty() &&
         Count(shot, {0, 0, kSplashWidth, kSplashHeight}, [](uint32_t p) { return p == kSplashGrey; }) >
             kSplashWidth * kSplashHeight / 2;
}

// Text in a label's box: the picture is plain grey there.
bool HasText(const Shot& shot, const Area& a) {
  return Count(shot, a, [](uint32_t p) { return p != kSplashGrey; }) > 0;
}

// The splash's window as it maps; None when none maps in time.
Window WaitForSplash(Xvfb& x, Duration timeout) {
  const auto end = std::chrono::steady_clock::now() + Slowed(timeout);
  XEvent e;
  while (NextEvent(x, end, e)) {
    if (e.type != MapNotify || e.xmap.event != DefaultRootWindow(x.Dpy())) continue;
    const Geometry g = x.GeometryOf(e.xmap.window);
    if (g.Width == kSplashWidth && g.Height == kSplashHeight) return e.xmap.window;
  }
  return None;
}

TEST_F(WineProgramTest, TheSplashsFirstPaintedFrameHoldsBothLabels) {
  program = StartCopy();
  const Window splash = WaitForSplash(server, kMapTimeout);
  ASSERT_NE(splash, None) << "no splash mapped\n" << ReadFile(stderrPath);
  // Read back as fast as the server answers, so no frame is missed.
  Shot first;
  int frames = 0;
  for (const auto end = std::chrono::steady_clock::now() + Slowed(kSlowly); std::chrono::steady_clock::now() < end;) {
    ++frames;
    first = server.Capture(splash, 0, 0, kSplashWidth, kSplashHeight);
    if (Painted(first)) break;
  }
  ASSERT_TRUE(Painted(first)) << "the splash was never painted (" << frames << " frames)";
  EXPECT_TRUE(HasText(first, kCredit)) << "no credit line in the first painted frame (frame " << frames << ")";
  EXPECT_TRUE(HasText(first, kStatus)) << "no status line in the first painted frame (frame " << frames << ")";
}

}  // namespace
}  // namespace e2e
