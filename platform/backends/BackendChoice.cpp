/*
 * Turns two environment values into a preference list, which is empty only when the override is
 * refused.
 */
#include "platform/backends/BackendChoice.h"

#include <string_view>

namespace platform {

std::vector<WindowSystem> BackendOrder(const char* quarnviewBackend, const char* waylandDisplay, std::string& error) {
  // Null must not reach string_view; unset and empty both mean no override.
  const std::string_view forced = quarnviewBackend ? quarnviewBackend : "";
  if (forced == "x11") return {WindowSystem::X11};
  if (forced == "wayland") return {WindowSystem::Wayland};
  if (!forced.empty()) {
    error = "QUARNVIEW_BACKEND is \"" + std::string(forced) + "\"; it may be x11 or wayland";
    return {};
  }
  // A value set but empty counts as unset.
  if (waylandDisplay && *waylandDisplay) return {WindowSystem::Wayland, WindowSystem::X11};
  return {WindowSystem::X11};
}

}  // namespace platform
