// Driving the program like a user: a copy of it in a directory of its own
// (its log is written next to it), clicks and drags at window-relative
// places, a window manager on demand, and bounded waits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Harness.h"

namespace e2e {

// A fresh directory under the test's temporary directory, removed when dropped.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Polls until the condition holds or the time is up; the condition's last answer.
bool WaitUntil(Duration timeout, const std::function<bool()>& condition);

// Pointer actions at a place given in the window's pixels.
void MoveTo(Xvfb& x, Window w, int wx, int wy);
void ClickAt(Xvfb& x, Window w, int wx, int wy, int button);
// Presses at the place, moves by (dx, dy) in steps, releases at the end.
void DragFrom(Xvfb& x, Window w, int wx, int wy, int button, int dx, int dy);

uint32_t PixelAt(Xvfb& x, Window w, int wx, int wy);
bool HasPixel(const Shot& shot, uint32_t rgb);
// Whether the status strip shows nothing but its grey.
bool StripBlank(Xvfb& x, Window w);
// Whether a capture of the status strip starts with `text` as the program's
// own face sets it there: black on the strip's grey, from one pixel right
// of the strip's edge and one above it.
::testing::AssertionResult StripStartsWith(const Shot& strip, const std::string& text);
// The pixels of a capture that are neither of two colours.
int OtherColours(const Shot& shot, uint32_t one, uint32_t two);
// A place in the window and the colour it should show there.
struct PixelSample {
  const char* What;
  int X, Y;
  uint32_t Colour;
};
// Places on the skin, the panel, the plots and the buttons with the colours
// the pictures show there right after the start.
extern const std::vector<PixelSample> kSkinSamples;
// Waits until the window shows every sample, for as long as the pictures may
// take to come up, then expects each one.
void ExpectPixels(Xvfb& x, Window w, const std::vector<PixelSample>& samples, Duration timeout);
// Expects a window of the size, centred on the screen to a pixel.
void ExpectCentred(const Geometry& g, int width, int height, int screenWidth = kScreenWidth,
                   int screenHeight = kScreenHeight);
// Expects the outline the mask cuts: one rectangle, 468 x 256 at (1, 7), each pixel `scale` wide.
void ExpectMaskOutline(const std::vector<XRectangle>& shape, int scale = 1);
// Viewable windows at any depth with that name: under a window manager the
// program's windows are children of its frames.
Window FindClient(Xvfb& x, const std::string& name);
// Atom items of a property, as names.
std::vector<std::string> AtomNames(Xvfb& x, Window w, const char* property);
// A text property's bytes and the name of its type ("" when it is missing).
struct Text {
  std::string Type, Value;
};
Text TextProperty(Xvfb& x, Window w, const char* property);

bool FileExists(const std::string& path);
// The CR LF line ends in a text.
int LineEnds(const std::string& text);

// The next event of the test's own connection (which follows the root's
// children), waiting until the deadline at most; false when none came.
bool NextEvent(Xvfb& x, std::chrono::steady_clock::time_point end, XEvent& e);

// What was seen of a top-level window when it was mapped.
struct Mapping {
  Window Id = None;
  std::string Name;
  Geometry Place;
  std::vector<std::string> Types, States;
  int Depth = 0;
  bool GoneBeforeMainMapped = false;
};
// Follows the root's MapNotify events, from the program's launch just before
// the call, until its main window maps.
std::vector<Mapping> WatchMaps(Xvfb& x, Duration timeout);

// Mapped override-redirect windows: the tooltip is the only one the program makes.
std::vector<Geometry> PopUps(Xvfb& x);

// A copy of the program in a directory of its own, so that its log never
// meets another test's; the C.UTF-8 locale fixes the log's bytes.
class CopiedProgramTest : public ::testing::Test {
 protected:
  explicit CopiedProgramTest(int dpi = 96) : server(dpi) {}
  static constexpr Duration kMapTimeout = 10s;
  void SetUp() override;
  Window StartMain(const std::vector<std::string>& extraEnv = {});
  std::string LogPath() const { return dir.Path() + "/monitor.log"; }
  // Opens openbox on the server and waits until it has taken over.
  bool StartWindowManager();

  Xvfb server;
  TempDir dir;
  std::string stderrPath = dir.Path() + "/stderr";
  Child windowManager;
  Child program;
};

}  // namespace e2e
