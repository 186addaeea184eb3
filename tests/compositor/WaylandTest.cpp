// Quarnview as a native Wayland client of sway, headless, with Xwayland off
// and no DISPLAY: sway floats it by its one size, the backdrop shows
// outside the outline and the X11 window's pixels inside it, sharp at
// output scale 2; it reads out under the pointer, moves by the pointer's
// drag, commits nothing while on a workspace not shown, ends on sway's
// close with its log whole, hands a second start to the first, which asks
// for activation; and it
// falls back to X11 when the Wayland display cannot be reached.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <thread>

#include "../e2e/Drive.h"
#include "../e2e/LogRecords.h"
#include "../e2e/Places.h"
#include "Compositor.h"
#include "Outline.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;
using namespace places;

constexpr Duration kMapTimeout = 10s;
constexpr int kMargin = 8;  // of the backdrop around the window, in a grab

// The program's toplevel as sway's tree shows it.
struct View {
  std::string Type;  // "floating_con" when floating
  std::string Name;
  Geometry Rect;
  bool Focused = false, Urgent = false;
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The view whose app_id is quarnview in sway's tree (swaymsg -r's JSON), if
// there is one: a view's own keys run from its "id" to its "app_id", its
// lists of children being empty.
bool FindView(const std::string& tree, View& view) {
  const std::size_t appId = tree.find("\"app_id\": \"quarnview\"");
  if (appId == std::string::npos) return false;
  const std::size_t id = tree.rfind("\"id\": ", appId);
  const std::string own = tree.substr(id, appId - id);
  std::smatch m;
  auto field = [&](const char* pattern) { return std::regex_search(own, m, std::regex(pattern)); };
  if (field(R"re("type": "([a-z_]+)")re")) view.Type = m[1];
  if (field(R"re("name": "([^"]*)")re")) view.Name = m[1];
  view.Focused = field(R"re("focused": true)re");
  view.Urgent = field(R"re("urgent": true)re");
  if (field(R"re("rect": \{\s*"x": (-?\d+),\s*"y": (-?\d+),\s*"width": (\d+),\s*"height": (\d+))re"))
    view.Rect = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
  return true;
}

// Whether a place of the window lies inside the outline but off the plots
// and the strip, which change as the program samples: where the picture
// stays as the skin draws it.
bool Still(int xx, int yy) {
  const bool inOutline = xx >= 1 && xx < 469 && yy >= 7 && yy < 263;
  const bool inDesk = xx >= kDesk.X && xx < kDesk.X + kDesk.Width && yy >= kDesk.Y && yy < kDesk.Y + kDesk.Height;
  const bool inStrip = xx >= kStat.X && xx < kStat.X + kStat.Width && yy >= kStat.Y && yy < kStat.Y + kStat.Height;
  return inOutline && !inDesk && !inStrip;
}

// The still pixels of a window's shot at `scale` that differ from the
// picture's pixel they stand for, the first few named.
int StillPixelsOtherThan(const Shot& shot, const Shot& picture, int scale, bool report) {
  int differ = 0;
  for (int yy = 0; yy < picture.Height; ++yy)
    for (int xx = 0; xx < picture.Width; ++xx) {
      if (!Still(xx, yy)) continue;
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx) {
          const uint32_t seen = shot.At(xx * scale + sx, yy * scale + sy), want = picture.At(xx, yy);
          if (seen != want && ++differ <= 5 && report)
            ADD_FAILURE() << std::hex << seen << " instead of " << want << std::dec << " at " << xx << "," << yy
                          << " (output pixel " << sx << "," << sy << " of it)";
        }
    }
  return differ;
}

// Whether the patterns match the text one after another, each after the
// last one's match.
bool InOrder(const std::string& text, const std::vector<std::string>& patterns) {
  auto from = text.cbegin();
  std::smatch m;
  for (const std::string& p : patterns) {
    if (!std::regex_search(from, text.cend(), m, std::regex(p))) return false;
    from = m[0].second;
  }
  return true;
}

// WAYLAND_DEBUG=client's line for a buffer of the main window's size at factor S.
std::string BufferOf(int width, int height) {
  return R"(create_buffer\(new id wl_buffer@\d+, \d+, )" + std::to_string(width) + ", " + std::to_string(height) + ",";
}
std::string BufferAt(int S) { return BufferOf(S * kWidth, S * kHeight); }

// A frame called back after a commit: the compositor shows the surface.
const std::vector<std::string> kShown = {R"(wl_surface@\d+\.commit\(\))", R"(wl_callback@\d+\.done\()"};

// The program as a native client of a headless compositor.
class NativeTest : public ::testing::Test {
 protected:
  explicit NativeTest(Compositor::Kind kind, double scale = 1) : compositor(kind, scale) {}

  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty()) << "no temporary directory";
    fs::copy_file(QUARNVIEW_BINARY, dir.Path() + "/quarnview");
    if (compositor.Ended()) GTEST_SKIP() << compositor.Failure();
    ASSERT_EQ(compositor.Failure(), "");
  }

  // The copy of the program as a client of the compositor, its log beside it.
  Child Launch(const std::string& stderrFile, const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = compositor.WaylandEnv();
    env.insert(env.end(), {"XDG_STATE_HOME=" + dir.Path() + "/state", "LC_ALL=C.UTF-8"});
    env.insert(env.end(), kNoScaleSettings.begin(), kNoScaleSettings.end());
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return Child::Start(dir.Path() + "/quarnview", env, stderrFile);
  }

  // The window's pixels as the program shows them on a private Xvfb, once
  // its pictures are there; its outline there too, where asked for.
  Shot PictureOnX11(std::vector<XRectangle>* outline = nullptr) {
    Xvfb x;
    if (!x.Ok()) {
      ADD_FAILURE() << "Xvfb did not start";
      return {};
    }
    Child onX = Child::Start(QUARNVIEW_BINARY, {"DISPLAY=" + x.Name(), "WAYLAND_DISPLAY", "QUARNVIEW_SCALE", "GDK_SCALE",
                                                "XDG_STATE_HOME=" + dir.Path() + "/x11-state"},
                             dir.Path() + "/x11-stderr");
    const Window w = x.WaitForWindow("Quarnview", kMapTimeout);
    if (w == None) {
      ADD_FAILURE() << "no window on Xvfb: " << ReadFile(dir.Path() + "/x11-stderr");
      return {};
    }
    ExpectPixels(x, w, kPictureSamples, kSlowly);
    if (outline) *outline = x.ShapeOf(w);
    return x.Capture(w, 0, 0, kWidth, kHeight);
  }

  // A launcher's window, which takes the focus, and the token the compositor
  // gave it for activation; "" (a failure added) when it gave none.
  std::string LaunchersToken(Child& launcher) {
    const std::string tokenFile = dir.Path() + "/token", err = dir.Path() + "/launcher-stderr";
    launcher = Child::Start(QUARN_ACTIVATION_TOKEN, compositor.WaylandEnv(), err, {}, tokenFile);
    std::string token;
    if (!WaitUntil(kSlowly, [&] { return (token = ReadFile(tokenFile)).ends_with('\n'); })) {
      ADD_FAILURE() << "no token: " << ReadFile(err);
      return "";
    }
    token.pop_back();
    return token;
  }

  // Whether the program activated its window with the token, asking for none of its own.
  void ExpectActivatedWith(const std::string& token) const {
    EXPECT_NE(Said().find("activate(\"" + token + "\", wl_surface@"), std::string::npos)
        << "the first did not activate with the launcher's token " << token;
    EXPECT_EQ(Said().find("get_activation_token"), std::string::npos) << "the first asked for a token of its own";
  }

  // Starts the program, WAYLAND_DEBUG=client's lines in what it says, and
  // waits until its main window's buffer (WAYLAND_DEBUG's line for it) is shown.
  void StartShown(const std::string& buffer = BufferAt(1)) {
    program = Launch(stderrPath, {"WAYLAND_DEBUG=client"});
    ASSERT_TRUE(WaitUntil(kSlowly, [&] { return InOrder(Said(), {buffer, kShown[0], kShown[1]}); }))
        << Said().substr(0, 4000);
  }

  // What the program has said so far, WAYLAND_DEBUG=client's lines among it.
  std::string Said() const { return ReadFile(stderrPath); }

  // Waits until `grab` gives the window's pixels showing its pictures (the
  // samples of the X11 window's skin) and gives that grab; `where` is where
  // the grab looked, for a failure to name.
  template <typename Grab>
  Shot ExpectPicturesIn(const Geometry& where, Grab grab) {
    Shot shot;
    auto shows = [&](const PixelSample& s) { return shot.At(s.X, s.Y) == s.Colour; };
    if (WaitUntil(kSlowly, [&] {
          shot = grab();
          return shot.Width == kWidth && shot.Height == kHeight &&
                 std::all_of(kPictureSamples.begin(), kPictureSamples.end(), shows);
        }))
      return shot;
    ADD_FAILURE() << "the pictures never showed; the window at " << where.X << "," << where.Y << " " << where.Width
                  << "x" << where.Height << ", a grab of " << shot.Width << "x" << shot.Height;
    for (const PixelSample& s : kPictureSamples) {
      if (s.X < shot.Width && s.Y < shot.Height) {
        EXPECT_EQ(shot.At(s.X, s.Y), s.Colour) << s.What;
      }
    }
    return shot;
  }

  TempDir dir;
  Compositor compositor;
  std::string stderrPath = dir.Path() + "/stderr";
  Child program;
};

class WaylandTest : public NativeTest {
 protected:
  WaylandTest() : NativeTest(Compositor::Kind::Sway) {}

  bool Find(View& view) const { return FindView(sway.SwayQuery("get_tree"), view); }

  // Starts the program and waits for its toplevel in sway's tree.
  void StartMain(View& view, const std::vector<std::string>& extraEnv = {}) {
    program = Launch(stderrPath, extraEnv);
    ASSERT_TRUE(WaitUntil(kMapTimeout, [&] { return Find(view); }))
        << "no toplevel with app_id quarnview in sway's tree; the program said:\n"
        << Said().substr(0, 2000);
  }

  // The window with the backdrop around it, at the output's scale.
  Shot GrabAround(const View& view) {
    const Geometry g = view.Rect;
    return sway.Grab({g.X - kMargin, g.Y - kMargin, g.Width + 2 * kMargin, g.Height + 2 * kMargin});
  }

  // Waits until sway shows the window's pictures and gives the grab of the window then.
  Shot ExpectPictures(View& view) {
    return ExpectPicturesIn(view.Rect, [&] { return Find(view) ? sway.Grab(view.Rect) : Shot{}; });
  }

  // The program's requests to commit a surface so far, as WAYLAND_DEBUG=client
  // writes them to its standard error.
  int Commits() const { return Count(Said(), ".commit()"); }

  void ClickAt(const View& view, int xx, int yy) {
    sway.PointerAt(view.Rect.X + xx, view.Rect.Y + yy);
    std::this_thread::sleep_for(200ms);
    sway.Press();
    std::this_thread::sleep_for(100ms);
    sway.Release();
  }

  Compositor& sway = compositor;
};

// Its one size is both the least and the most it takes: sway floats it
// without a rule of its own.
TEST_F(WaylandTest, TheToplevelIsQuarnviewFloatingAtItsOwnSize) {
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view));
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    return Find(view) && view.Type == "floating_con" && view.Rect.Width == kWidth && view.Rect.Height == kHeight;
  })) << view.Type << " at " << view.Rect.Width << "x" << view.Rect.Height;
  EXPECT_EQ(view.Name, "Quarnview");
}

// Outside the outline the buffer is transparent; inside it the still parts
// of the picture are, pixel for pixel, those of the X11 window on Xvfb.
TEST_F(WaylandTest, TheBackdropShowsOutsideTheOutlineAndTheX11WindowsPixelsInside) {
  Shot onX11;
  ASSERT_NO_FATAL_FAILURE(onX11 = PictureOnX11());
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view));
  Shot shot;
  ASSERT_NO_FATAL_FAILURE(shot = ExpectPictures(view));
  ASSERT_EQ(shot.Width, kWidth);
  EXPECT_EQ(StillPixelsOtherThan(shot, onX11, 1, true), 0);
  const Shot around = GrabAround(view);
  ASSERT_FALSE(around.Pixels.empty()) << "grim gave nothing";
  EXPECT_EQ(NotTheBackdropOutside(around, kMargin, kMargin, true), 0);
}

TEST_F(WaylandTest, ThePointerOverAPlotBringsAReadoutIntoTheStrip) {
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view));
  ASSERT_NO_FATAL_FAILURE(ExpectPictures(view));
  const Geometry strip{view.Rect.X + kStat.X, view.Rect.Y + kStat.Y, kStat.Width, kStat.Height};
  auto inked = [&] {
    const Shot s = sway.Grab(strip);
    return std::any_of(s.Pixels.begin(), s.Pixels.end(), [](uint32_t p) { return p != kStripGrey; });
  };
  EXPECT_FALSE(inked()) << "a readout before the pointer came";
  sway.PointerAt(view.Rect.X + kMemZoneX, view.Rect.Y + kMemZoneY);
  EXPECT_TRUE(WaitUntil(kSlowly, inked)) << "no readout";
}

// A press on the skin hands the move to sway, which follows the pointer.
TEST_F(WaylandTest, ADragOnTheSkinMovesTheWindowByThePointersDelta) {
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view));
  ASSERT_NO_FATAL_FAILURE(ExpectPictures(view));
  const Geometry before = view.Rect;
  const int px = before.X + kSkinX, py = before.Y + kSkinY;
  const int dx = 40, dy = 70;
  sway.PointerAt(px, py);
  std::this_thread::sleep_for(300ms);
  sway.Press();
  std::this_thread::sleep_for(300ms);
  for (int step = 1; step <= 10; ++step) {  // as a hand moves, not in a jump
    sway.PointerAt(px + dx * step / 10, py + dy * step / 10);
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(300ms);
  sway.Release();
  EXPECT_TRUE(WaitUntil(kSlowly, [&] {
    return Find(view) && view.Rect.X == before.X + dx && view.Rect.Y == before.Y + dy;
  })) << "from " << before.X << "," << before.Y << " to " << view.Rect.X << "," << view.Rect.Y;
}

// Each picture pixel is a whole 2 x 2 block of the output, no pixel of it
// blended with its neighbours', drawn by the program into a buffer twice
// the size (sway's pixman would give the same blocks from a buffer at 1x).
TEST_F(WaylandTest, AtOutputScaleTwoEachPixelIsAWhole2x2BlockOfThe1xPicture) {
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view, {"WAYLAND_DEBUG=client"}));
  Shot at1x;
  ASSERT_NO_FATAL_FAILURE(at1x = ExpectPictures(view));
  // The layout shrinks to 640 x 360: the window is brought back onto it.
  ASSERT_TRUE(sway.SwayCommand("output HEADLESS-1 scale 2"));
  ASSERT_TRUE(sway.SwayCommand("[app_id=quarnview] move position center"));
  static const std::regex twiceTheSize("create_buffer\\(new id wl_buffer@\\d+, \\d+, " + std::to_string(2 * kWidth) +
                                       ", " + std::to_string(2 * kHeight) + ",");
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return std::regex_search(Said(), twiceTheSize); }))
      << "no buffer of " << 2 * kWidth << "x" << 2 * kHeight;
  Shot at2x;
  if (WaitUntil(kSlowly, [&] {
        at2x = Find(view) ? sway.Grab(view.Rect) : Shot{};
        return view.Rect.Width == kWidth && at2x.Width == 2 * kWidth && at2x.Height == 2 * kHeight &&
               StillPixelsOtherThan(at2x, at1x, 2, false) == 0;
      }))
    return;
  ASSERT_EQ(view.Rect.Width, kWidth) << "the window's logical size changed";
  ASSERT_EQ(at2x.Width, 2 * kWidth) << "grim's picture is not at scale 2";
  EXPECT_EQ(StillPixelsOtherThan(at2x, at1x, 2, true), 0);
}

// sway sends no frame callbacks to a surface on a workspace not shown: the
// program then commits nothing, and once shown again it draws.
TEST_F(WaylandTest, OnAWorkspaceNotShownNothingIsCommittedAndShownAgainItDraws) {
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view, {"WAYLAND_DEBUG=client"}));
  ASSERT_NO_FATAL_FAILURE(ExpectPictures(view));
  const int shown = Commits();
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return Commits() > shown; })) << "no commit while shown";
  ASSERT_TRUE(sway.SwayCommand("workspace 2"));
  std::this_thread::sleep_for(1s);  // a frame under way when it went may still come
  const int hidden = Commits();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Commits(), hidden) << "committed while on a workspace not shown";
  ASSERT_TRUE(sway.SwayCommand("workspace 1"));
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return Commits() > hidden; })) << "no commit once shown again";
  ExpectPictures(view);
}

// sway's close is the toplevel's close event: the log is closed, every
// line whole, and the program ends with status 0.
TEST_F(WaylandTest, SwaysCloseEndsTheProgramWithStatusZeroAndTheLogWhole) {
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view));
  ASSERT_NO_FATAL_FAILURE(ExpectPictures(view));
  ClickAt(view, kRec.CentreX(), kRec.CentreY());
  const std::string log = dir.Path() + "/monitor.log";
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return Count(ReadFile(log), "\r\n") > 2; })) << "no record in the log";
  ASSERT_TRUE(sway.SwayCommand("[app_id=quarnview] kill"));
  EXPECT_EQ(program.WaitExit(kSlowly), 0) << Said();
  static const std::regex record(R"(\[ \d\d:\d\d:\d\d \]\[ -?\d+% \](\[ -?\d+ Кбайт \]){3})");
  int records = 0;
  ForEachRecord(ReadFile(log), record, "the header", [&](const std::smatch&) { ++records; });
  EXPECT_GT(records, 0);
}

// What sway does with a window's request for activation
// (focus_on_window_activation): by default it marks the window urgent. The
// token is the program's own, asked for when a second start brings none, or
// a launcher's, which the compositor made for the window then focused.
struct ActivationCase {
  const char* Setting;
  bool View::*Shows;
  bool LaunchersToken;
};

void PrintTo(const ActivationCase& c, std::ostream* os) {
  *os << c.Setting << (c.LaunchersToken ? " with a launcher's token" : "");
}

class SecondStartTest : public WaylandTest, public ::testing::WithParamInterface<ActivationCase> {};

// A second start ends with status 0 and makes no second window; the first,
// behind a window that took the focus since, asks sway for activation, with
// the launcher's token where the second start was given one.
TEST_P(SecondStartTest, EndsWithStatusZeroAndTheFirstAsksForActivation) {
  ASSERT_TRUE(sway.SwayCommand(std::string("focus_on_window_activation ") + GetParam().Setting));
  View view;
  ASSERT_NO_FATAL_FAILURE(StartMain(view, {"WAYLAND_DEBUG=client"}));
  ASSERT_NO_FATAL_FAILURE(ExpectPictures(view));
  Child other;
  std::string token;
  if (GetParam().LaunchersToken) {
    ASSERT_NO_FATAL_FAILURE(token = LaunchersToken(other));
  } else {
    other = Child::Start("weston-flower", sway.WaylandEnv(), dir.Path() + "/other-stderr");
  }
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return Find(view) && !view.Focused; }))
      << "the other window took no focus: " << ReadFile(dir.Path() + "/other-stderr");
  ASSERT_FALSE(view.Urgent);
  Child second = Launch(dir.Path() + "/second-stderr",
                        token.empty() ? std::vector<std::string>{} : std::vector<std::string>{"XDG_ACTIVATION_TOKEN=" + token});
  EXPECT_EQ(second.WaitExit(kSlowly), 0) << ReadFile(dir.Path() + "/second-stderr");
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return Find(view) && view.*GetParam().Shows; }))
      << "the first is neither focused nor urgent";
  EXPECT_EQ(Count(sway.SwayQuery("get_tree"), "\"app_id\": \"quarnview\""), 1);
  if (!token.empty()) ExpectActivatedWith(token);
}

INSTANTIATE_TEST_SUITE_P(SwaySettings, SecondStartTest,
                         ::testing::Values(ActivationCase{"urgent", &View::Urgent, false},
                                           ActivationCase{"focus", &View::Focused, false},
                                           ActivationCase{"urgent", &View::Urgent, true},
                                           ActivationCase{"focus", &View::Focused, true}),
                         [](const auto& info) {
                           return std::string(info.param.Setting) + (info.param.LaunchersToken ? "WithLaunchersToken" : "");
                         });

// The rectangles (surface points) of the region the program last made
// opaque, from WAYLAND_DEBUG=client's lines: those added to it since it was made.
std::vector<Geometry> LastOpaqueRegion(const std::string& said) {
  static const std::regex opaque(R"(set_opaque_region\(wl_region@(\d+)\))");
  std::smatch m;
  std::string region;
  std::size_t at = std::string::npos;
  for (auto from = said.cbegin(); std::regex_search(from, said.cend(), m, opaque); from = m[0].second) {
    region = m[1];
    at = m.position(0) + (from - said.cbegin());
  }
  if (region.empty()) return {};
  const std::size_t made = said.rfind("create_region(new id wl_region@" + region + ")", at);
  if (made == std::string::npos) return {};
  const std::string adds = said.substr(made, at - made);
  const std::regex add("wl_region@" + region + R"(\.add\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\))");
  std::vector<Geometry> rects;
  for (auto from = adds.cbegin(); std::regex_search(from, adds.cend(), m, add); from = m[0].second)
    rects.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
  return rects;
}

// The picture pixels that the opaque rectangles cover, whole or in part,
// that lie outside the outline (the X11 window's shape), the first few named.
int OpaqueOutsideTheOutline(const std::vector<Geometry>& rects, const std::vector<XRectangle>& outline, double perX,
                            double perY) {
  std::vector<bool> inside(static_cast<std::size_t>(kWidth) * kHeight, false);
  for (const XRectangle& r : outline)
    for (int y = r.y; y < r.y + r.height && y < kHeight; ++y)
      for (int x = r.x; x < r.x + r.width && x < kWidth; ++x) inside[static_cast<std::size_t>(y) * kWidth + x] = true;
  int outside = 0;
  for (const Geometry& r : rects)
    for (int y = static_cast<int>(std::floor(r.Y * perY)); y < std::ceil((r.Y + r.Height) * perY); ++y)
      for (int x = static_cast<int>(std::floor(r.X * perX)); x < std::ceil((r.X + r.Width) * perX); ++x)
        if ((x < 0 || y < 0 || x >= kWidth || y >= kHeight || !inside[static_cast<std::size_t>(y) * kWidth + x]) &&
            ++outside <= 5)
          ADD_FAILURE() << "opaque at picture pixel " << x << "," << y << ", outside the outline (surface rectangle "
                        << r.X << "," << r.Y << " " << r.Width << "x" << r.Height << ")";
  return outside;
}

// kwin's output scale, the preferred fractional scale it sends for it, the
// whole factor the program draws at then, and its buffer, padded to a size
// the scale divides, and the surface's points, that size over the scale.
struct FractionalCase {
  double Scale;
  int Preferred120, Factor;
  Geometry Buffer, Points;
};

const FractionalCase k125{1.25, 150, 1, {0, 0, 480, 275}, {0, 0, 384, 220}};
const FractionalCase k150{1.5, 180, 2, {0, 0, 960, 546}, {0, 0, 640, 364}};
const FractionalCase k200{2, 240, 2, {0, 0, 958, 546}, {0, 0, 479, 273}};
const FractionalCase k250{2.5, 300, 3, {0, 0, 1440, 820}, {0, 0, 576, 328}};

std::string CaseName(const ::testing::TestParamInfo<FractionalCase>& info) {
  return "Preferred" + std::to_string(info.param.Preferred120);
}

void PrintTo(const FractionalCase& c, std::ostream* os) { *os << c.Scale; }

class KwinFractionalTest : public NativeTest, public ::testing::WithParamInterface<FractionalCase> {
 protected:
  KwinFractionalTest() : NativeTest(Compositor::Kind::Kwin, GetParam().Scale) {}
};

// kwin offers fractional scales and viewports: the buffer is the picture at
// the rounded factor, and the viewport gives the surface the buffer's size
// over the fractional scale, each buffer pixel one output pixel: what the
// program asks for, from WAYLAND_DEBUG (kwin's picture of it is below).
TEST_P(KwinFractionalTest, TheBufferIsAtTheRoundedFactorAndTheViewportAtItsSizeOverTheScale) {
  const FractionalCase c = GetParam();
  program = Launch(stderrPath, {"WAYLAND_DEBUG=client"});
  const std::string logical = std::to_string(c.Points.Width) + ", " + std::to_string(c.Points.Height);
  std::vector<std::string> expected = {R"(preferred_scale\()" + std::to_string(c.Preferred120) + R"(\))",
                                       R"(set_destination\()" + logical + R"(\))",
                                       R"(xdg_toplevel@\d+\.set_min_size\()" + logical + R"(\))",
                                       BufferOf(c.Buffer.Width, c.Buffer.Height),
                                       R"(wl_surface@\d+\.enter\(wl_output@)"};
  expected.insert(expected.end(), kShown.begin(), kShown.end());
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return InOrder(Said(), expected); }))
      << "no buffer of " << c.Buffer.Width << "x" << c.Buffer.Height << " shown at " << logical
      << "; the program said:\n"
      << Said().substr(0, 4000);
  EXPECT_EQ(Said().find("set_buffer_scale(" + std::to_string(c.Factor) + ")"), std::string::npos)
      << "a buffer scale besides the viewport";
}

// The opaque region, in the surface's points, claims no point that shows a
// pixel outside the outline, where the buffer is transparent: the
// compositor would draw nothing behind it there.
TEST_P(KwinFractionalTest, TheOpaqueRegionCoversNoPixelOutsideTheOutline) {
  const FractionalCase c = GetParam();
  std::vector<XRectangle> outline;
  ASSERT_NO_FATAL_FAILURE(PictureOnX11(&outline));
  ASSERT_FALSE(outline.empty()) << "no outline on X11";
  ASSERT_NO_FATAL_FAILURE(StartShown(BufferOf(c.Buffer.Width, c.Buffer.Height)));
  const std::vector<Geometry> opaque = LastOpaqueRegion(Said());
  ASSERT_FALSE(opaque.empty()) << "no opaque region";
  // Picture pixels a point: the buffer's pixels a point over the factor.
  EXPECT_EQ(OpaqueOutsideTheOutline(opaque, outline, static_cast<double>(c.Buffer.Width) / c.Points.Width / c.Factor,
                                    static_cast<double>(c.Buffer.Height) / c.Points.Height / c.Factor),
            0);
}

INSTANTIATE_TEST_SUITE_P(Scales, KwinFractionalTest, ::testing::Values(k125, k150, k200, k250), CaseName);

class KwinBlocksTest : public KwinFractionalTest {};

// The viewport's size is exact at every scale, fractional ones too (the
// buffer padded to a size the scale divides): kwin shows the buffer one
// pixel per output pixel, each picture pixel a whole block of the X11
// window's pixel, factor x factor output pixels.
TEST_P(KwinBlocksTest, EachPixelIsAWholeBlockOfTheX11Picture) {
  const FractionalCase c = GetParam();
  Shot onX11;
  ASSERT_NO_FATAL_FAILURE(onX11 = PictureOnX11());
  ASSERT_NO_FATAL_FAILURE(StartShown(BufferOf(c.Buffer.Width, c.Buffer.Height)));
  Shot shot;
  if (WaitUntil(kSlowly, [&] {
        shot = compositor.ActiveWindow();
        return shot.Width == c.Buffer.Width && shot.Height == c.Buffer.Height &&
               StillPixelsOtherThan(shot, onX11, c.Factor, false) == 0;
      }))
    return;
  ASSERT_EQ(shot.Width, c.Buffer.Width) << "kwin's picture of the window";
  ASSERT_EQ(shot.Height, c.Buffer.Height) << "kwin's picture of the window";
  EXPECT_EQ(StillPixelsOtherThan(shot, onX11, c.Factor, true), 0);
}

// Not at 1.25: kwin centres the 220 points in the 576 of its output, at 178
// points, 222.5 output pixels, and blends the window's rows.
INSTANTIATE_TEST_SUITE_P(Scales, KwinBlocksTest, ::testing::Values(k150, k200, k250), CaseName);

class KwinNativeTest : public NativeTest {
 protected:
  KwinNativeTest() : NativeTest(Compositor::Kind::Kwin) {}

  // Whether kwin's active window is the program's (its picture at scale 1 of that size).
  bool OursIsActive() const {
    const Shot active = compositor.ActiveWindow();
    return active.Width == kWidth && active.Height == kHeight;
  }
};

// kwin gives a token to the window it has active: a second start handed
// that launcher's token ends with status 0, and the first, activating with
// it, is kwin's active window again.
TEST_F(KwinNativeTest, ASecondStartWithALaunchersTokenMakesTheFirstActiveAgain) {
  program = Launch(stderrPath, {"WAYLAND_DEBUG=client"});
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return InOrder(Said(), {BufferAt(1), kShown[0], kShown[1]}) && OursIsActive(); }))
      << "the window never came up as kwin's active one:\n"
      << Said().substr(0, 4000);
  Child launcher;
  std::string token;
  ASSERT_NO_FATAL_FAILURE(token = LaunchersToken(launcher));
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return !OursIsActive(); })) << "the launcher's window was not made active";
  const std::string secondSaid = dir.Path() + "/second-stderr";
  Child second = Launch(secondSaid, {"XDG_ACTIVATION_TOKEN=" + token});
  EXPECT_EQ(second.WaitExit(kSlowly), 0) << ReadFile(secondSaid);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return OursIsActive(); })) << "the first is not kwin's active window";
  ExpectActivatedWith(token);
}

// A headless compositor that nothing but WAYLAND_DEBUG and its own dumps read back.
class HeadlessTest : public NativeTest {
 protected:
  using NativeTest::NativeTest;

  // The toplevel asks for its own size as both the least and the most, and
  // at scale 1 its buffer is the picture's size, shown on the output.
  void ExpectItsOwnSize() {
    program = Launch(stderrPath, {"WAYLAND_DEBUG=client"});
    const std::string own = std::to_string(kWidth) + ", " + std::to_string(kHeight);
    std::vector<std::string> expected = {R"(xdg_toplevel@\d+\.set_min_size\()" + own + R"(\))",
                                         R"(xdg_toplevel@\d+\.set_max_size\()" + own + R"(\))",
                                         R"(xdg_surface@\d+\.ack_configure\()", BufferAt(1),
                                         R"(wl_surface@\d+\.enter\(wl_output@)"};
    expected.insert(expected.end(), kShown.begin(), kShown.end());
    EXPECT_TRUE(WaitUntil(kSlowly, [&] { return InOrder(Said(), expected); }))
        << "no buffer of " << kWidth << "x" << kHeight << " shown; the program said:\n"
        << Said().substr(0, 4000);
  }

  // A second start, the first shown: it hands over and ends with status 0,
  // making no toplevel of its own.
  void ExpectASecondStartEndsWithoutAToplevel() {
    const std::string secondSaid = dir.Path() + "/second-stderr";
    Child second = Launch(secondSaid, {"WAYLAND_DEBUG=client"});
    EXPECT_EQ(second.WaitExit(kSlowly), 0) << ReadFile(secondSaid);
    EXPECT_EQ(ReadFile(secondSaid).find("get_toplevel"), std::string::npos) << "the second made a toplevel";
  }
};

class MutterNativeTest : public HeadlessTest {
 protected:
  MutterNativeTest() : HeadlessTest(Compositor::Kind::Mutter) {}
};

// mutter offers a viewporter but no fractional scale.
TEST_F(MutterNativeTest, TheToplevelComesUpAtItsOwnSize) { ExpectItsOwnSize(); }

// The second start hands over to the first, which asks for activation.
TEST_F(MutterNativeTest, ASecondStartEndsWithStatusZeroAndMakesNoToplevel) {
  ASSERT_NO_FATAL_FAILURE(StartShown());
  static const std::regex activate(R"(xdg_activation_v1@\d+\.activate\()");
  ASSERT_FALSE(std::regex_search(Said(), activate)) << "activated before a second start";
  ExpectASecondStartEndsWithoutAToplevel();
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return std::regex_search(Said(), activate); }))
      << "the first asked for no activation";
}

// mutter's close (its Alt+F4) is the toplevel's close event: the program
// ends with status 0.
TEST_F(MutterNativeTest, AltF4EndsTheProgramWithStatusZero) {
  ASSERT_NO_FATAL_FAILURE(StartShown());
  ASSERT_TRUE(compositor.PressKeys({"0xffe9", "0xffc1"})) << "mutter took no keys";
  EXPECT_EQ(program.WaitExit(kSlowly), 0) << Said().substr(0, 4000);
  EXPECT_TRUE(std::regex_search(Said(), std::regex(R"(xdg_toplevel@\d+\.close\(\))"))) << "no close from mutter";
}

// The part of a shot in the box, or nothing when the box is not all in it.
Shot Cut(const Shot& shot, const Geometry& box) {
  if (box.X < 0 || box.Y < 0 || box.Width <= 0 || box.Height <= 0 || box.X + box.Width > shot.Width ||
      box.Y + box.Height > shot.Height)
    return {};
  Shot part{box.Width, box.Height, {}};
  for (int y = box.Y; y < box.Y + box.Height; ++y)
    for (int x = box.X; x < box.X + box.Width; ++x) part.Pixels.push_back(shot.At(x, y));
  return part;
}

// weston's headless backend has no seat devices: no pointer, no keyboard.
class WestonNativeTest : public HeadlessTest {
 protected:
  WestonNativeTest() : HeadlessTest(Compositor::Kind::Weston) {}

  // The program's main window in weston's scene graph (the splash is a
  // toplevel of its own, of another size); whether weston has it.
  bool FindMain(Geometry& where) const {
    for (const Geometry& g : compositor.Toplevels("quarnview"))
      if (g.Width == kWidth && g.Height == kHeight) {
        where = g;
        return true;
      }
    return false;
  }
};

// weston offers a viewporter but no fractional scale; its scene graph has
// the window at that size too.
TEST_F(WestonNativeTest, TheToplevelComesUpAtItsOwnSize) {
  ExpectItsOwnSize();
  Geometry where;
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return FindMain(where); })) << "no toplevel of " << kWidth << "x" << kHeight
                                                                    << " in weston's scene graph";
}

// weston places the window itself; where it put it, its picture shows the
// desktop outside the outline (no shadow: weston draws none around a
// window without decorations) and the X11 window's pixels inside.
TEST_F(WestonNativeTest, TheBackdropShowsOutsideTheOutlineAndTheX11WindowsPixelsInside) {
  Shot onX11;
  ASSERT_NO_FATAL_FAILURE(onX11 = PictureOnX11());
  ASSERT_NO_FATAL_FAILURE(StartShown());
  Geometry where;
  Shot output, shot;
  ASSERT_NO_FATAL_FAILURE(shot = ExpectPicturesIn(where, [&] {
                            output = compositor.Screenshot();
                            return FindMain(where) ? Cut(output, where) : Shot{};
                          }));
  ASSERT_EQ(shot.Width, kWidth);
  EXPECT_EQ(StillPixelsOtherThan(shot, onX11, 1, true), 0);
  EXPECT_EQ(NotTheBackdropOutside(output, where.X, where.Y, true), 0);
}

// weston 10 offers no xdg-activation-v1: the first cannot ask to come
// forward, and weston goes on with the one window.
TEST_F(WestonNativeTest, ASecondStartEndsWithStatusZeroAndMakesNoToplevel) {
  ASSERT_NO_FATAL_FAILURE(StartShown());
  ExpectASecondStartEndsWithoutAToplevel();
  Geometry where;
  EXPECT_TRUE(FindMain(where));
  EXPECT_EQ(compositor.Toplevels("quarnview").size(), 1u);
}

// With the Wayland display out of reach, the program is an X11 client.
TEST_F(WaylandTest, WithTheWaylandDisplayOutOfReachTheWindowComesUpOnX11) {
  Xvfb x;
  ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
  program = Launch(stderrPath, {"WAYLAND_DISPLAY=wayland-missing", "DISPLAY=" + x.Name()});
  EXPECT_NE(x.WaitForWindow("Quarnview", kMapTimeout), None) << Said();
  View view;
  EXPECT_FALSE(Find(view)) << "a toplevel on sway";
}

}  // namespace
}  // namespace e2e
