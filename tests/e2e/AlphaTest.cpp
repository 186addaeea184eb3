// Under a compositor (here a client that only owns the screen's
// _NET_WM_CM_S0, as a compositor does) both windows take a 32-bit visual,
// and inside the outline they show exactly what the 24-bit windows show,
// text included.
#include "Drive.h"
#include "Places.h"

namespace e2e {
namespace {

using namespace places;

// Owns the compositor's selection on the server while it lives.
class FakeCompositor {
 public:
  explicit FakeCompositor(Xvfb& x) : dpy_(x.Dpy()) {
    owner_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    XSetSelectionOwner(dpy_, XInternAtom(dpy_, "_NET_WM_CM_S0", False), owner_, CurrentTime);
    XSync(dpy_, False);
  }
  ~FakeCompositor() {
    XDestroyWindow(dpy_, owner_);
    XSync(dpy_, False);
  }

 private:
  Display* dpy_;
  Window owner_;
};

// The plot boxes, a pixel wider all round: their trails move.
bool InAPlot(int x, int y) {
  for (int left : {kProc.X, kMem.X})
    for (int top : {kProc.Y, 143})
      if (x >= left - 1 && x <= left + kProc.Width && y >= top - 1 && y <= top + kProc.Height) return true;
  return false;
}

struct Seen {
  std::vector<Mapping> Maps;
  Shot Face;
  bool Readout = false;  // the strip printed a readout
};

// Starts the program, waits for its pictures and reads its outline's pixels.
Seen Start(Xvfb& server) {
  Seen run;
  const std::string err = TempPath("stderr");
  Child program = LaunchProgram(server.Name(), err);
  run.Maps = WatchMaps(server, 10s);
  EXPECT_GE(run.Maps.size(), 2u) << ReadFile(err);
  if (run.Maps.size() < 2) return run;
  const Window w = run.Maps.back().Id;
  ExpectPixels(server, w, {{"skin", kSkinX, kSkinY, kSkinGrey}, {"panel", kPanelX, kPanelY, kPanelGrey}}, 5s);
  run.Face = server.Capture(w, 1, 7, 468, 256);
  MoveTo(server, w, kMemZoneX, kMemZoneY);
  run.Readout = WaitUntil(5s, [&] { return !StripBlank(server, w); });
  return run;
}

TEST(AlphaVisualTest, BothWindowsAreThirtyTwoBitAndShowTheSameColours) {
  Xvfb plain, composited;
  ASSERT_TRUE(plain.Ok() && composited.Ok()) << "Xvfb did not start";
  FakeCompositor compositor(composited);
  const Seen a = Start(plain), b = Start(composited);
  ASSERT_GE(a.Maps.size(), 2u);
  ASSERT_GE(b.Maps.size(), 2u);
  EXPECT_EQ(a.Maps.front().Depth, 24) << "splash";
  EXPECT_EQ(a.Maps.back().Depth, 24) << "main window";
  EXPECT_EQ(b.Maps.front().Depth, 32) << "splash";
  EXPECT_EQ(b.Maps.back().Depth, 32) << "main window";
  ASSERT_EQ(a.Face.Pixels.size(), b.Face.Pixels.size());
  int differ = 0;
  for (int y = 0; y < a.Face.Height; ++y)
    for (int x = 0; x < a.Face.Width; ++x)
      if (!InAPlot(1 + x, 7 + y) && a.Face.At(x, y) != b.Face.At(x, y) && ++differ <= 5)
        ADD_FAILURE() << "at " << 1 + x << "," << 7 + y << ": " << std::hex << a.Face.At(x, y) << " against "
                      << b.Face.At(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(a.Readout);
  EXPECT_TRUE(b.Readout) << "no text in the 32-bit window";
}

}  // namespace
}  // namespace e2e
