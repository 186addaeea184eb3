// The window system a Linux start tries, from its environment alone.
#include <gtest/gtest.h>

#include "platform/backends/BackendChoice.h"

namespace {

using platform::WindowSystem;

// An unset value and an empty one count alike, for the setting as for the display. A forced
// backend is the whole list: "wayland" with no display named still gives Wayland, with no fallback
// to X11.
TEST(BackendChoiceTest, WaylandFirstWhenTheSessionHasOneAndForcingTakesOneOnly) {
  const struct {
    const char* Forced;
    const char* WaylandDisplay;
    std::vector<WindowSystem> Order;
  } cases[] = {
      {nullptr, "wayland-1", {WindowSystem::Wayland, WindowSystem::X11}},
      {nullptr, nullptr, {WindowSystem::X11}},
      {nullptr, "", {WindowSystem::X11}},
      {"", "wayland-1", {WindowSystem::Wayland, WindowSystem::X11}},
      {"x11", "wayland-1", {WindowSystem::X11}},
      {"wayland", nullptr, {WindowSystem::Wayland}},
      {"wayland", "wayland-1", {WindowSystem::Wayland}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(platform::BackendOrder(c.Forced, c.WaylandDisplay, error), c.Order)
        << (c.Forced ? c.Forced : "(unset)") << " " << (c.WaylandDisplay ? c.WaylandDisplay : "(unset)");
    EXPECT_EQ(error, "");
  }
}

TEST(BackendChoiceTest, AnUnknownBackendIsAnErrorAndNothingIsTried) {
  // Names must match exactly: a capital, a trailing space or two valid names joined by a comma
  // each give an empty order, even though a Wayland display is present.
  for (const char* forced : {"X11", "gtk", "wayland ", "x11,wayland"}) {
    std::string error;
    EXPECT_TRUE(platform::BackendOrder(forced, "wayland-1", error).empty()) << forced;
    // The message has to hold both the setting's name and the refused value as it was given.
    EXPECT_NE(error.find("QUARNVIEW_BACKEND"), std::string::npos) << error;
    EXPECT_NE(error.find(forced), std::string::npos) << error;
  }
}

}  // namespace
