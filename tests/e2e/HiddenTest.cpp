// Hidden and seen again (minimised under a window manager, or wholly covered
// by another window): the retained memory plot is drawn afresh, with no
// trail left from before and nothing stale ahead of the pen.
#include <algorithm>
#include <thread>

#include "Drive.h"
#include "Places.h"
#include <X11/Xutil.h>  // after GoogleTest, which cannot take Xlib's macros

namespace e2e {
namespace {

using namespace places;

// The trail is erased about 96 pixels behind the pen (3.5 s at 27.5 px/s);
// one more step may be on the screen while a pass runs.
constexpr int kErasedBehind = 110;
// Long enough for every segment drawn before to expire and the pen to move on.
constexpr Duration kHiddenFor = 4500ms;

void ExpectOnlyTheLiveTrail(Xvfb& server, Window w) {
  const Shot shot = server.Capture(w, kMem.X, kMem.Y, kMem.Width, kMem.Height);
  ASSERT_EQ(shot.Width, kMem.Width);
  int pen = -1, left = shot.Width, right = -1;
  for (int x = 0; x < shot.Width; ++x)
    for (int y = 0; y < shot.Height; ++y) {
      const uint32_t p = shot.At(x, y);
      if (p == 0x00FFFF) pen = x;
      if (p != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  ASSERT_GE(pen, 0) << "no pen";
  EXPECT_GE(left, pen - kErasedBehind) << "an old trail was left; pen at column " << pen;
  EXPECT_LE(right, pen + 3) << "something stale ahead of the pen at column " << pen;
}

class MinimisedTest : public CopiedProgramTest {
 protected:
  void SetUp() override {
    CopiedProgramTest::SetUp();
    ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  }
  bool Iconic(Window w) {
    const std::vector<long> state = server.Property(w, "WM_STATE");
    return !state.empty() && state[0] == IconicState;
  }
};

TEST_F(MinimisedTest, RestoredMemoryPlotHoldsOnlyTheLiveTrail) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  std::this_thread::sleep_for(2s);  // a trail to leave behind
  ClickAt(server, w, kMin.CentreX(), kMin.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(2s, [&] { return Iconic(w); }));
  std::this_thread::sleep_for(kHiddenFor);
  XMapWindow(server.Dpy(), w);  // the window manager restores an iconic window that asks to be mapped
  XFlush(server.Dpy());
  ASSERT_TRUE(WaitUntil(2s, [&] { return !Iconic(w); }));
  std::this_thread::sleep_for(300ms);
  ExpectOnlyTheLiveTrail(server, w);
}

TEST_F(CopiedProgramTest, UncoveredMemoryPlotHoldsOnlyTheLiveTrail) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  std::this_thread::sleep_for(2s);
  Display* dpy = server.Dpy();
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
  const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, DisplayWidth(dpy, DefaultScreen(dpy)),
                                     DisplayHeight(dpy, DefaultScreen(dpy)), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy, cover);
  XFlush(dpy);
  std::this_thread::sleep_for(kHiddenFor);
  XDestroyWindow(dpy, cover);
  XFlush(dpy);
  std::this_thread::sleep_for(300ms);
  ExpectOnlyTheLiveTrail(server, w);
}

}  // namespace
}  // namespace e2e
