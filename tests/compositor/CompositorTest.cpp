// Quarnview under real compositors through Xwayland: mutter (GNOME's) and
// weston, each nested on a private Xvfb. Outside the outline the desktop
// shows through, a drag through the compositor's own seat moves the window,
// and under mutter, which keeps a minimised window mapped, a minimised
// Quarnview draws nothing until a second start brings it back.
#include "Compositor.h"

#include <memory>
#include <thread>

#include "../e2e/Drive.h"
#include "../e2e/Places.h"
#include "../e2e/Requests.h"

#include <X11/Xutil.h>  // after GoogleTest, which cannot take Xlib's macros

namespace e2e {

extern std::string gIsolation;

namespace {

using namespace places;

constexpr Duration kShortly = 5s;  // software rendering on a loaded machine is slow
constexpr uint32_t kBackdrop = 0xFF00FF;

// Places inside the outline and what they show.
const std::vector<PixelSample> kInside = {
    {"skin, top band", kSkinX, kSkinY, kSkinGrey},
    {"skin, grip ridge", 20, 10, 0xFFFFFF},
    {"panel between the plots", kPanelX, kPanelY, kPanelGrey},
    {"Record bevel", kRec.X, kRec.Y, kBevelLight},
};

class CompositorTest : public ::testing::Test {
 protected:
  void Start(Compositor::Kind kind) {
    ASSERT_EQ(gIsolation, "");
    ASSERT_TRUE(outer.Ok()) << "Xvfb did not start";
    compositor = std::make_unique<Compositor>(outer, kind);
    ASSERT_EQ(compositor->Failure(), "");
    x = std::make_unique<Xvfb>(Xvfb::Running{compositor->XDisplay()});
    ASSERT_TRUE(x->Ok()) << "no connection to " << compositor->XDisplay();
    compositor->EnterPointer(outer);
  }

  Child Launch(const std::string& stderrFile) {
    return LaunchProgram(compositor->XDisplay(), stderrFile, compositor->ClientEnv());
  }

  Window StartMain() {
    program = Launch(stderrPath);
    Window w = None;
    WaitUntil(10s, [&] { return (w = FindClient(*x, "Quarnview")) != None; });
    return w;
  }

  // A window's place and pixels as the compositor shows them on the outer server.
  Shot Composited(const Geometry& g) {
    const Geometry out = compositor->Output();
    return outer.Capture(DefaultRootWindow(outer.Dpy()), out.X + g.X, out.Y + g.Y, g.Width, g.Height);
  }
  void PointerAt(int xx, int yy) {
    const Geometry out = compositor->Output();
    outer.MovePointer(out.X + xx, out.Y + yy);
  }

  // Waits, for as long as a loaded machine's software rendering may take,
  // until the compositor shows the window's pictures, and gives the
  // window's place then (weston tells the X server where it put a window
  // only a moment after it shows it).
  Geometry ExpectPictures(Window w) {
    Geometry g;
    auto shows = [&](const PixelSample& s) {
      const Shot shot = Composited(g);
      return !shot.Pixels.empty() && shot.At(s.X, s.Y) == s.Colour;
    };
    if (WaitUntil(10s, [&] {
          g = x->GeometryOf(w);
          return std::all_of(kInside.begin(), kInside.end(), shows);
        }))
      return g;
    const Shot shot = Composited(g);
    for (const PixelSample& s : kInside)
      ADD_FAILURE() << s.What << ": " << std::hex << (shot.Pixels.empty() ? 0u : shot.At(s.X, s.Y)) << std::dec
                    << "; the window at " << g.X << "," << g.Y << " " << g.Width << "x" << g.Height;
    return g;
  }

  // Presses on the skin, follows a path with the button held and releases;
  // the window should keep the pointer's offset all the way.
  void ExpectDragFollows(Window w) {
    const Geometry before = ExpectPictures(w);
    const int px = before.X + kSkinX, py = before.Y + kSkinY;
    PointerAt(px, py);
    std::this_thread::sleep_for(300ms);
    outer.Press(1);
    std::this_thread::sleep_for(300ms);
    const struct {
      int Dx, Dy;
    } path[] = {{30, 0}, {60, 10}, {90, 40}, {40, 70}};
    for (const auto& p : path) {
      for (int step = 1; step <= 5; ++step) {  // as a hand moves, not in jumps
        PointerAt(px + p.Dx * step / 5, py + p.Dy * step / 5);
        std::this_thread::sleep_for(20ms);
      }
      EXPECT_TRUE(WaitUntil(kShortly, [&] {
        const Geometry g = x->GeometryOf(w);
        return g.X == before.X + p.Dx && g.Y == before.Y + p.Dy;
      })) << "the window did not follow to " << p.Dx << "," << p.Dy;
      PointerAt(px + p.Dx, py + p.Dy);
    }
    outer.Release(1);
    std::this_thread::sleep_for(300ms);
    const Geometry after = x->GeometryOf(w);
    EXPECT_EQ(after.X, before.X + 40);
    EXPECT_EQ(after.Y, before.Y + 70);
  }

  Xvfb outer;
  std::unique_ptr<Compositor> compositor;
  std::unique_ptr<Xvfb> x;  // the compositor's Xwayland
  std::string stderrPath = TempPath("stderr");
  Child program;
};

// The margin the mask leaves around the outline: rows 0 to 6, the first
// column, and the columns right of 469 (all outside the 468 x 256 outline at 1, 7).
template <typename Check>
void ForEachMarginPixel(const Shot& shot, Check check) {
  for (int yy = 0; yy < shot.Height; ++yy)
    for (int xx = 0; xx < shot.Width; ++xx)
      if (yy < 7 || yy >= 263 || xx < 1 || xx >= 469) check(xx, yy, shot.At(xx, yy));
}

// Weston lays a shadow under its windows: what shows through a transparent
// pixel is the desktop behind, darkened by at most a half.
bool ThroughAShadow(uint32_t seen, uint32_t behind) {
  for (int shift : {0, 8, 16}) {
    const uint32_t s = seen >> shift & 0xFF, b = behind >> shift & 0xFF;
    if (s > b || 2 * s < b) return false;
  }
  return true;
}


TEST_F(CompositorTest, UnderMutterTheWindowIsCentredShowsTheDesktopOutsideTheOutlineAndPrints) {
  ASSERT_NO_FATAL_FAILURE(Start(Compositor::Kind::Mutter));
  // A window of one colour behind: mutter itself draws a black desktop, as black as the skin's margin.
  Display* dpy = x->Dpy();
  const Window backdrop = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, kScreenWidth, kScreenHeight, 0, 0,
                                              kBackdrop);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  XSetWMNormalHints(dpy, backdrop, &hints);
  XMapWindow(dpy, backdrop);
  XSync(dpy, False);
  ASSERT_TRUE(WaitUntil(kShortly, [&] {
    const Shot s = Composited({kScreenWidth / 4, kScreenHeight / 4, 1, 1});  // clear of the pointer
    return !s.Pixels.empty() && s.Pixels[0] == kBackdrop;
  })) << "the backdrop never showed";
  PointerAt(5, 5);  // clear of the window
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(g = ExpectPictures(w));
  ExpectCentred(g, kWidth, kHeight);
  const Shot shot = Composited(g);
  for (const PixelSample& s : kInside) EXPECT_EQ(shot.At(s.X, s.Y), s.Colour) << s.What;
  int opaque = 0;
  ForEachMarginPixel(shot, [&](int xx, int yy, uint32_t p) {
    if (p != kBackdrop && ++opaque <= 5) ADD_FAILURE() << std::hex << p << " outside the outline at " << std::dec << xx << "," << yy;
  });
  EXPECT_EQ(opaque, 0);
  // Text too: a readout in the strip.
  PointerAt(g.X + kMemZoneX, g.Y + kMemZoneY);
  EXPECT_TRUE(WaitUntil(kShortly, [&] {
    const Shot strip = Composited({g.X + kStat.X, g.Y + kStat.Y, kStat.Width, kStat.Height});
    return std::any_of(strip.Pixels.begin(), strip.Pixels.end(), [](uint32_t p) { return p != kStripGrey; });
  })) << "no readout";
}

TEST_F(CompositorTest, UnderMutterADragThroughTheSeatMovesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Start(Compositor::Kind::Mutter));
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectDragFollows(w);
}

bool Iconic(Xvfb& x, Window w) {
  const std::vector<long> state = x.Property(w, "WM_STATE");
  return !state.empty() && state[0] == IconicState;
}

TEST_F(CompositorTest, UnderMutterAMinimisedWindowDrawsNothingUntilASecondStartBringsItBack) {
  ASSERT_NO_FATAL_FAILURE(Start(Compositor::Kind::Mutter));
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  std::this_thread::sleep_for(1s);
  EXPECT_GT(DrawsDuring(x->Name(), w, 1s), 0) << "nothing drawn while seen";
  const Geometry g = x->GeometryOf(w);
  PointerAt(g.X + kMin.CentreX(), g.Y + kMin.CentreY());
  std::this_thread::sleep_for(200ms);
  outer.Press(1);
  outer.Release(1);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return Iconic(*x, w); })) << "the window did not minimise";
  std::this_thread::sleep_for(500ms);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(x->Dpy(), w, &a));
  EXPECT_EQ(a.map_state, IsViewable) << "mutter unmapped the minimised window: the case is not met";
  EXPECT_EQ(DrawsDuring(x->Name(), w, 1s), 0) << "drawn while minimised";
  Child second = Launch(TempPath("second-stderr"));
  EXPECT_EQ(second.WaitExit(3s), 0);
  EXPECT_TRUE(WaitUntil(kShortly, [&] { return !Iconic(*x, w); })) << "the window stayed minimised";
  std::this_thread::sleep_for(300ms);
  EXPECT_GT(DrawsDuring(x->Name(), w, 1s), 0) << "nothing drawn once restored";
}

TEST_F(CompositorTest, UnderWestonTheDesktopShowsOutsideTheOutline) {
  ASSERT_NO_FATAL_FAILURE(Start(Compositor::Kind::Weston));
  // The desktop as its shell has drawn it, the pointer out of its screen.
  PointerAt(kWestonWidth + 20, kWestonHeight + 20);
  Shot desktop;
  ASSERT_TRUE(WaitUntil(5s, [&] {
    const Shot before = desktop;
    std::this_thread::sleep_for(300ms);
    desktop = Composited({0, 0, kWestonWidth, kWestonHeight});
    return desktop.Pixels == before.Pixels;
  })) << "the desktop never settled";
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(g = ExpectPictures(w));
  const Shot shot = Composited(g);
  int opaque = 0;
  ForEachMarginPixel(shot, [&](int xx, int yy, uint32_t p) {
    const uint32_t behind = desktop.At(g.X + xx, g.Y + yy);
    if (!ThroughAShadow(p, behind) && ++opaque <= 5)
      ADD_FAILURE() << std::hex << p << " outside the outline at " << std::dec << xx << "," << yy << ", "
                    << std::hex << behind << " behind";
  });
  EXPECT_EQ(opaque, 0);
}

TEST_F(CompositorTest, UnderWestonADragThroughTheSeatMovesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Start(Compositor::Kind::Weston));
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectDragFollows(w);
}

}  // namespace
}  // namespace e2e
