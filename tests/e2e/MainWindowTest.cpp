// The main window as the window system sees it: size, place and the hints
// that keep it borderless with a taskbar entry.
#include <algorithm>

#include "Drive.h"
#include "Places.h"

namespace e2e {
namespace {

using places::kHeight;
using places::kWidth;

TEST_F(ProgramTest, MainWindowMapsCentredWithItsSize) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ExpectCentred(server.GeometryOf(w), kWidth, kHeight);
}

TEST_F(ProgramTest, MainWindowCarriesItsWindowManagerHints) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  EXPECT_EQ(server.ClassOf(w), (std::vector<std::string>{"quarnview", "Quarnview"}));

  const std::vector<long> motif = server.Property(w, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  EXPECT_TRUE(motif[0] & 2) << "the decorations field is not in use";
  EXPECT_EQ(motif[2], 0) << "decorations are asked for";

  const std::vector<long> pid = server.Property(w, "_NET_WM_PID");
  ASSERT_EQ(pid.size(), 1u);
  EXPECT_EQ(pid[0], program.Pid());

  const std::vector<long> protocols = server.Property(w, "WM_PROTOCOLS");
  const long del = static_cast<long>(XInternAtom(server.Dpy(), "WM_DELETE_WINDOW", False));
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), del), protocols.end());

  // A taskbar entry: the main window is neither skipped nor a splash.
  const long skip = static_cast<long>(XInternAtom(server.Dpy(), "_NET_WM_STATE_SKIP_TASKBAR", False));
  const std::vector<long> state = server.Property(w, "_NET_WM_STATE");
  EXPECT_EQ(std::find(state.begin(), state.end(), skip), state.end());
  XWindowAttributes a{};
  XGetWindowAttributes(server.Dpy(), w, &a);
  EXPECT_FALSE(a.override_redirect);
}

}  // namespace
}  // namespace e2e
