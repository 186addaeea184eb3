// Hidden and seen again (minimised under a window manager, also one that
// keeps the minimised window mapped, its frame unmapped by another client,
// or wholly covered by another window): nothing is drawn meanwhile, and the
// retained memory plot is drawn afresh, with no trail left from before and
// nothing stale ahead of the pen.
#include <algorithm>
#include <cstdlib>

#include "Drive.h"
#include "Places.h"
#include "Requests.h"
#include <X11/Xatom.h>  // after GoogleTest, which cannot take Xlib's macros
#include <X11/Xutil.h>

namespace e2e {
namespace {

using namespace places;

// The trail is erased about 96 pixels behind the pen (3.5 s at 27.5 px/s);
// one more step may be on the screen while a pass runs.
constexpr int kErasedBehind = 110;
// Long enough for every segment drawn before to expire and the pen to move on.
constexpr Duration kHiddenFor = 4500ms;
// Long enough for a pass of the loop to draw something several times over.
constexpr Duration kCounted = 1s;

::testing::AssertionResult OnlyTheLiveTrail(Xvfb& server, Window w) {
  const Shot shot = server.Capture(w, kMem.X, kMem.Y, kMem.Width, kMem.Height);
  if (shot.Width != kMem.Width) return ::testing::AssertionFailure() << "no capture of the memory plot";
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
  if (pen < 0) return ::testing::AssertionFailure() << "no pen";
  if (left < pen - kErasedBehind)
    return ::testing::AssertionFailure() << "an old trail was left from column " << left << "; pen at column " << pen;
  if (right > pen + 3)
    return ::testing::AssertionFailure() << "something stale at column " << right << ", ahead of the pen at column "
                                         << pen;
  return ::testing::AssertionSuccess();
}

// Polls until the memory plot holds only the live trail, for as long as the
// program may take to hear that the window is seen again and draw it afresh.
void ExpectOnlyTheLiveTrail(Xvfb& server, Window w) {
  ::testing::AssertionResult last = ::testing::AssertionFailure();
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return last = OnlyTheLiveTrail(server, w); })) << last.message();
}

// Polls until a span of kCounted passes with no drawing, for as long as the
// program may take to hear that the window is hidden.
void ExpectNoDrawing(Xvfb& server, Window w, const char* when) {
  long draws = 0;
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return (draws = DrawsDuring(server.Name(), w, kCounted)) == 0; }))
      << draws << " drawing requests " << when;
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
  Pause(2s);  // a trail to leave behind
  ClickAt(server, w, kMin.CentreX(), kMin.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(2s, [&] { return Iconic(w); }));
  Pause(kHiddenFor);
  XMapWindow(server.Dpy(), w);  // the window manager restores an iconic window that asks to be mapped
  XFlush(server.Dpy());
  ASSERT_TRUE(WaitUntil(2s, [&] { return !Iconic(w); }));
  ExpectOnlyTheLiveTrail(server, w);
}

TEST_F(CopiedProgramTest, UncoveredMemoryPlotHoldsOnlyTheLiveTrail) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(2s);
  Display* dpy = server.Dpy();
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
  const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, DisplayWidth(dpy, DefaultScreen(dpy)),
                                     DisplayHeight(dpy, DefaultScreen(dpy)), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy, cover);
  XFlush(dpy);
  Pause(kHiddenFor);
  XDestroyWindow(dpy, cover);
  XFlush(dpy);
  ExpectOnlyTheLiveTrail(server, w);
}

TEST_F(MinimisedTest, NothingIsDrawnWhileAnotherClientHoldsTheFrameUnmapped) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Display* dpy = server.Dpy();
  Window frame = w;
  for (;;) {
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    ASSERT_TRUE(XQueryTree(dpy, frame, &root, &parent, &kids, &n));
    if (kids) XFree(kids);
    if (parent == root) break;
    frame = parent;
  }
  ASSERT_NE(frame, w) << "openbox did not frame the window";
  Pause(2s);
  EXPECT_GT(DrawsDuring(server.Name(), w, kCounted), 0) << "nothing drawn while seen";
  XUnmapWindow(dpy, frame);
  XSync(dpy, False);
  ExpectNoDrawing(server, w, "while unviewable");
  Pause(kHiddenFor);
  // The map goes past openbox, which would take it as a request and drop it.
  XSetWindowAttributes bypass{};
  bypass.override_redirect = True;
  XChangeWindowAttributes(dpy, frame, CWOverrideRedirect, &bypass);
  XMapWindow(dpy, frame);
  XSync(dpy, False);
  ExpectOnlyTheLiveTrail(server, w);
  EXPECT_GT(DrawsDuring(server.Name(), w, kCounted), 0) << "nothing drawn once seen again";
}

// What a compositing window manager does to a minimised window it keeps
// mapped, done here by the test on a server without one.
struct KeptMappedCase {
  const char* Name;
  const char* Property;
  const char* Type;
  std::vector<const char*> Hidden, Shown;  // atom names, or numbers for WM_STATE
};

void PrintTo(const KeptMappedCase& c, std::ostream* os) { *os << c.Name; }

class KeptMappedTest : public CopiedProgramTest, public ::testing::WithParamInterface<KeptMappedCase> {
 protected:
  void Set(Window w, const std::vector<const char*>& items) {
    Display* dpy = server.Dpy();
    const KeptMappedCase& c = GetParam();
    const Atom type = XInternAtom(dpy, c.Type, False);
    std::vector<long> values;
    for (const char* item : items)
      values.push_back(type == XA_ATOM ? static_cast<long>(XInternAtom(dpy, item, False)) : std::atol(item));
    XChangeProperty(dpy, w, XInternAtom(dpy, c.Property, False), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(dpy, False);
  }
};

TEST_P(KeptMappedTest, NothingIsDrawnWhileTheWindowIsMinimisedButMapped) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(2s);
  EXPECT_GT(DrawsDuring(server.Name(), w, kCounted), 0) << "nothing drawn while seen";
  Set(w, GetParam().Hidden);
  ExpectNoDrawing(server, w, "while minimised");
  Pause(kHiddenFor);
  Set(w, GetParam().Shown);
  ExpectOnlyTheLiveTrail(server, w);
  EXPECT_GT(DrawsDuring(server.Name(), w, kCounted), 0) << "nothing drawn once restored";
}

INSTANTIATE_TEST_SUITE_P(
    States, KeptMappedTest,
    ::testing::Values(KeptMappedCase{"IconicState", "WM_STATE", "WM_STATE", {"3", "0"}, {"1", "0"}},
                      KeptMappedCase{"NetWmStateHidden", "_NET_WM_STATE", "ATOM", {"_NET_WM_STATE_HIDDEN"}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace e2e
