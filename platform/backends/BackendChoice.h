// Which window systems a Linux start tries, in order, from its environment.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class WindowSystem { Wayland, X11 };

// QUARNVIEW_BACKEND=x11 or =wayland tries that one only; otherwise Wayland
// when WAYLAND_DISPLAY is set, then X11. Another QUARNVIEW_BACKEND is an
// error, said in `error`, and nothing is tried. Null arguments are unset.
std::vector<WindowSystem> BackendOrder(const char* quarnviewBackend, const char* waylandDisplay, std::string& error);

}  // namespace platform
