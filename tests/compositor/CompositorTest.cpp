// Quarnview under real compositors through Xwayland: mutter (GNOME's), kwin
// (Plasma's), weston and sway (a tiling one), each nested on a private Xvfb.
// Outside the outline the desktop shows through, also where the window was
// before a drag, a drag through the compositor's own seat moves the window,
// a minimised Quarnview draws nothing until a second start brings it back,
// under mutter, which keeps a minimised window mapped, as under kwin, which
// unmaps it, and sway floats the window instead of tiling it.
#include "Compositor.h"
#include "Outline.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>

#include "../e2e/Drive.h"
#include "../e2e/Places.h"
#include "../e2e/Requests.h"

#include <X11/Xutil.h>  // after GoogleTest, which cannot take Xlib's macros

namespace e2e {

namespace {

using namespace places;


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
    ASSERT_TRUE(outer.Ok()) << "Xvfb did not start";
    compositor = std::make_unique<Compositor>(outer, kind);
    if (compositor->Ended()) GTEST_SKIP() << compositor->Failure();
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
    WaitUntil(kMapTimeout, [&] { return (w = FindClient(*x, "Quarnview")) != None; });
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
    if (WaitUntil(kMapTimeout, [&] {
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
  // the window should keep the pointer's offset all the way. Gives the
  // window's place before the drag.
  Geometry ExpectDragFollows(Window w) {
    const Geometry before = ExpectPictures(w);
    const int px = before.X + kSkinX, py = before.Y + kSkinY;
    PointerAt(px, py);
    Pause(300ms);
    outer.Press(1);
    Pause(300ms);
    const struct {
      int Dx, Dy;
    } path[] = {{30, 0}, {60, 10}, {90, 40}, {40, 70}};
    for (const auto& p : path) {
      for (int step = 1; step <= 5; ++step) {  // as a hand moves, not in jumps
        PointerAt(px + p.Dx * step / 5, py + p.Dy * step / 5);
        Pause(20ms);
      }
      EXPECT_TRUE(WaitUntil(kSlowly, [&] {
        const Geometry g = x->GeometryOf(w);
        return g.X == before.X + p.Dx && g.Y == before.Y + p.Dy;
      })) << "the window did not follow to " << p.Dx << "," << p.Dy;
      PointerAt(px + p.Dx, py + p.Dy);
    }
    outer.Release(1);
    Pause(300ms);
    const Geometry after = x->GeometryOf(w);
    EXPECT_EQ(after.X, before.X + 40);
    EXPECT_EQ(after.Y, before.Y + 70);
    return before;
  }

  // A window of one colour over the whole screen, behind the program's:
  // mutter and kwin draw a black desktop, as black as the skin's margin.
  void ShowBackdrop() {
    const Geometry out = compositor->Output();
    Display* dpy = x->Dpy();
    const Window backdrop = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, out.Width, out.Height, 0, 0, kBackdrop);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    XSetWMNormalHints(dpy, backdrop, &hints);
    XMapWindow(dpy, backdrop);
    XSync(dpy, False);
    ASSERT_TRUE(WaitUntil(kSlowly, [&] {
      const Shot s = Composited({out.Width / 4, out.Height / 4, 1, 1});  // clear of the pointer
      return !s.Pixels.empty() && s.Pixels[0] == kBackdrop;
    })) << "the backdrop never showed";
  }

  // Over the backdrop: the window centred, its pictures inside the outline,
  // the backdrop in the margin around it, and a readout in the strip.
  void ExpectCentredOverTheBackdrop() {
    ASSERT_NO_FATAL_FAILURE(ShowBackdrop());
    PointerAt(5, 5);  // clear of the window
    const Window w = StartMain();
    ASSERT_NE(w, None) << ReadFile(stderrPath);
    Geometry g;
    ASSERT_NO_FATAL_FAILURE(g = ExpectPictures(w));
    const Geometry out = compositor->Output();
    ExpectCentred(g, kWidth, kHeight, out.Width, out.Height);
    const Shot shot = Composited(g);
    for (const PixelSample& s : kInside) EXPECT_EQ(shot.At(s.X, s.Y), s.Colour) << s.What;
    EXPECT_EQ(NotTheBackdropOutside(shot, 0, 0, true), 0);
    PointerAt(g.X + kMemZoneX, g.Y + kMemZoneY);
    EXPECT_TRUE(WaitUntil(kSlowly, [&] {
      const Shot strip = Composited({g.X + kStat.X, g.Y + kStat.Y, kStat.Width, kStat.Height});
      return std::any_of(strip.Pixels.begin(), strip.Pixels.end(), [](uint32_t p) { return p != kStripGrey; });
    })) << "no readout";
  }

  // Minimises with the window's own button: it draws nothing while
  // minimised, its map state then as the compositor keeps it, and a second
  // start brings it back and drawing again.
  void ExpectMinimisedDrawsNothingUntilASecondStart(int mapStateWhileMinimised) {
    const Window w = StartMain();
    ASSERT_NE(w, None) << ReadFile(stderrPath);
    Pause(1s);
    EXPECT_GT(DrawsDuring(x->Name(), w, 1s), 0) << "nothing drawn while seen";
    const Geometry g = x->GeometryOf(w);
    PointerAt(g.X + kMin.CentreX(), g.Y + kMin.CentreY());
    Pause(200ms);
    outer.Press(1);
    outer.Release(1);
    ASSERT_TRUE(WaitUntil(kSlowly, [&] { return Iconic(*x, w); })) << "the window did not minimise";
    Pause(500ms);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(x->Dpy(), w, &a));
    EXPECT_EQ(a.map_state, mapStateWhileMinimised) << "the compositor keeps a minimised window otherwise than known";
    EXPECT_EQ(DrawsDuring(x->Name(), w, 1s), 0) << "drawn while minimised";
    Child second = Launch(TempPath("second-stderr"));
    EXPECT_EQ(second.WaitExit(3s), 0);
    EXPECT_TRUE(WaitUntil(kSlowly, [&] { return !Iconic(*x, w); })) << "the window stayed minimised";
    Pause(300ms);
    EXPECT_GT(DrawsDuring(x->Name(), w, 1s), 0) << "nothing drawn once restored";
    // mutter names a request for activation without a time.
    const std::string printed = compositor->Printed();
    EXPECT_EQ(printed.find("timestamp of 0"), std::string::npos) << printed;
  }

  static bool Iconic(Xvfb& x, Window w) {
    const std::vector<long> state = x.Property(w, "WM_STATE");
    return !state.empty() && state[0] == IconicState;
  }

  Xvfb outer;
  std::unique_ptr<Compositor> compositor;
  std::unique_ptr<Xvfb> x;  // the compositor's Xwayland
  std::string stderrPath = TempPath("stderr");
  Child program;
};

// Starts the compositor: the case ends there when it did not come up, as a
// failure, or as a skip where it cannot run at all.
#define START_UNDER(kind)                                 \
  ASSERT_NO_FATAL_FAILURE(Start(Compositor::Kind::kind)); \
  if (IsSkipped()) return

// Weston lays a shadow under its windows: what shows through a transparent
// pixel is the desktop behind, darkened by at most a half.
bool ThroughAShadow(uint32_t seen, uint32_t behind) {
  for (int shift : {0, 8, 16}) {
    const uint32_t s = seen >> shift & 0xFF, b = behind >> shift & 0xFF;
    if (s > b || 2 * s < b) return false;
  }
  return true;
}

// The type of sway's container that holds the X window, from its tree: the
// last "type" before the window's id, since a container's own keys come
// before its children.
std::string SwayContainerType(const std::string& tree, Window w) {
  const std::size_t at = tree.find("\"window\": " + std::to_string(w) + ",");
  if (at == std::string::npos) return "";
  const std::string before = tree.substr(0, at);
  const std::regex type("\"type\": \"([a-z_]+)\"");
  std::string last;
  for (auto it = std::sregex_iterator(before.begin(), before.end(), type); it != std::sregex_iterator(); ++it)
    last = (*it)[1];
  return last;
}

TEST_F(CompositorTest, UnderMutterTheWindowIsCentredShowsTheDesktopOutsideTheOutlineAndPrints) {
  START_UNDER(Mutter);
  ExpectCentredOverTheBackdrop();
}

TEST_F(CompositorTest, UnderMutterADragThroughTheSeatMovesTheWindow) {
  START_UNDER(Mutter);
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectDragFollows(w);
}

TEST_F(CompositorTest, UnderMutterAMinimisedWindowDrawsNothingUntilASecondStartBringsItBack) {
  START_UNDER(Mutter);
  ExpectMinimisedDrawsNothingUntilASecondStart(IsViewable);
}

TEST_F(CompositorTest, UnderKwinTheWindowIsCentredShowsTheDesktopOutsideTheOutlineAndPrints) {
  START_UNDER(Kwin);
  ExpectCentredOverTheBackdrop();
}

// Where the window was, and along its path, the backdrop shows again once
// the drag is over: no copy of the skin's top edge or buttons stays behind.
TEST_F(CompositorTest, UnderKwinADragThroughTheSeatMovesTheWindowAndLeavesNothingBehind) {
  START_UNDER(Kwin);
  ASSERT_NO_FATAL_FAILURE(ShowBackdrop());
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  const Geometry before = ExpectDragFollows(w);
  const Geometry after = ExpectPictures(w);
  PointerAt(kNestedWidth + 20, kNestedHeight + 20);  // out of the compositor's screen
  // The two places and all between.
  const Geometry swept{std::min(before.X, after.X), std::min(before.Y, after.Y),
                       std::abs(after.X - before.X) + after.Width, std::abs(after.Y - before.Y) + after.Height};
  auto clean = [&](bool report) {
    return NotTheBackdropOutside(Composited(swept), after.X - swept.X, after.Y - swept.Y, report) == 0;
  };
  if (!WaitUntil(kSlowly, [&] { return clean(false); })) {
    EXPECT_TRUE(clean(true)) << "what lay under the window before the drag, or on its path, stayed";
  }
}

TEST_F(CompositorTest, UnderKwinAMinimisedWindowIsUnmappedUntilASecondStartBringsItBack) {
  START_UNDER(Kwin);
  ExpectMinimisedDrawsNothingUntilASecondStart(IsUnmapped);
}

TEST_F(CompositorTest, UnderWestonTheDesktopShowsOutsideTheOutline) {
  START_UNDER(Weston);
  // The desktop as its shell has drawn it, the pointer out of its screen.
  PointerAt(kNestedWidth + 20, kNestedHeight + 20);
  Shot desktop;
  ASSERT_TRUE(WaitUntil(kSlowly, [&] {
    const Shot before = desktop;
    Pause(300ms);
    desktop = Composited({0, 0, kNestedWidth, kNestedHeight});
    return desktop.Pixels == before.Pixels;
  })) << "the desktop never settled";
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Geometry g;
  ASSERT_NO_FATAL_FAILURE(g = ExpectPictures(w));
  // On a loaded machine weston may show a frame or two of a window not yet
  // settled: an opaque margin stays, a passing frame does not.
  Shot shot;
  auto opaque = [&] {
    int count = 0;
    ForEachPixelOutside(shot, 0, 0, [&](int xx, int yy, uint32_t p) {
      count += !ThroughAShadow(p, desktop.At(g.X + xx, g.Y + yy));
    });
    return count;
  };
  if (WaitUntil(kSlowly, [&] {
        shot = Composited(g);
        return opaque() == 0;
      }))
    return;
  int shown = 0;
  ForEachPixelOutside(shot, 0, 0, [&](int xx, int yy, uint32_t p) {
    const uint32_t behind = desktop.At(g.X + xx, g.Y + yy);
    if (!ThroughAShadow(p, behind) && ++shown <= 5)
      ADD_FAILURE() << std::hex << p << " outside the outline at " << std::dec << xx << "," << yy << ", "
                    << std::hex << behind << " behind";
  });
  EXPECT_EQ(opaque(), 0);
}

TEST_F(CompositorTest, UnderWestonADragThroughTheSeatMovesTheWindow) {
  START_UNDER(Weston);
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectDragFollows(w);
}

// sway tiles a window that can take any size and floats one that has a
// single size: the window keeps its own size, and a drag on the skin is
// sway's move.
TEST_F(CompositorTest, UnderSwayTheWindowFloatsAndADragThroughTheSeatMovesIt) {
  START_UNDER(Sway);
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  std::string tree;
  auto floating = [&] { return SwayContainerType(tree = compositor->SwayQuery("get_tree"), w) == "floating_con"; };
  EXPECT_TRUE(WaitUntil(kSlowly, floating)) << "not floating: " << SwayContainerType(tree, w);
  const Geometry g = ExpectDragFollows(w);
  EXPECT_EQ(g.Width, kWidth);
  EXPECT_EQ(g.Height, kHeight);
}

}  // namespace
}  // namespace e2e
