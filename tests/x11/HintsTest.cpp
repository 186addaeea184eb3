// What the X11 backend tells the window manager of a window's size: one
// size, its minimum and maximum equal to it in device pixels, for the main
// window and the splash alike, at every scale and after a resize.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// The platform's headers come before Xlib's, whose Expose macro they cannot take.
#include "platform/backends/x11/Connect.h"
#include "platform/Platform.h"
#include "platform/Toolkit.h"

#include "../e2e/Harness.h"

#include <X11/Xutil.h>

namespace {

struct HintsCase {
  const char* Name;
  int Scale;
  bool Splash;
  bool ResizedWhenShown;  // resized to kResized after it was shown
};

void PrintTo(const HintsCase& c, std::ostream* os) { *os << c.Name; }

constexpr int kWidth = 479, kHeight = 273, kResized = 200;  // picture pixels

class X11HintsTest : public ::testing::TestWithParam<HintsCase> {};

TEST_P(X11HintsTest, TheWindowHasOneSize) {
  const HintsCase& c = GetParam();
  e2e::Xvfb server;
  ASSERT_TRUE(server.Ok());
  setenv("DISPLAY", server.Name().c_str(), 1);
  setenv("QUARNVIEW_SCALE", std::to_string(c.Scale).c_str(), 1);
  std::string error;
  ASSERT_TRUE(platform::x11::Connect(kWidth * 15, kHeight * 15, error)) << error;
  platform::FormStyle style;
  style.Caption = "hints";
  style.Splash = c.Splash;
  platform::Form form(style);
  form.Move(0, 0, kWidth * 15, kHeight * 15);
  form.Load();
  form.Show();
  int width = kWidth, height = kHeight;
  if (c.ResizedWhenShown) {
    form.Move(0, 0, kResized * 15, kResized * 15);
    width = height = kResized;
  }
  platform::DoEvents();
  const Window w = server.WaitForWindow("hints", e2e::kMapTimeout);
  ASSERT_NE(w, 0u);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(server.Dpy(), w, &hints, &supplied)) << "no WM_NORMAL_HINTS";
  EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(hints.min_width, width * c.Scale);
  EXPECT_EQ(hints.min_height, height * c.Scale);
  EXPECT_EQ(hints.max_width, width * c.Scale);
  EXPECT_EQ(hints.max_height, height * c.Scale);
  // The place it was centred on stays the program's.
  EXPECT_TRUE(hints.flags & USPosition);
  form.Unload();
}

INSTANTIATE_TEST_SUITE_P(Windows, X11HintsTest,
                         ::testing::Values(HintsCase{"MainAtScale1", 1, false, false},
                                           HintsCase{"MainAtScale2", 2, false, false},
                                           HintsCase{"SplashAtScale1", 1, true, false},
                                           HintsCase{"SplashAtScale2", 2, true, false},
                                           HintsCase{"ResizedWhenShownAtScale1", 1, false, true},
                                           HintsCase{"ResizedWhenShownAtScale2", 2, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
