// The Linux program's window system, chosen at start: Wayland where the
// session has one, else X11; a Wayland that cannot serve is said on stderr
// before X11 is tried.
#include <cstdio>
#include <cstdlib>

#include "platform/backends/BackendChoice.h"
#include "platform/Connect.h"
#include "platform/backends/wayland/Connect.h"
#include "platform/backends/x11/Connect.h"

namespace platform {

bool ConnectDefaultBackend(int largestWidth, int largestHeight, std::string& error) {
  const std::vector<WindowSystem> order =
      BackendOrder(std::getenv("QUARNVIEW_BACKEND"), std::getenv("WAYLAND_DISPLAY"), error);
  for (std::size_t i = 0; i < order.size(); ++i) {
    error.clear();
    const bool connected = order[i] == WindowSystem::Wayland ? wayland::Connect(largestWidth, largestHeight, error)
                                                             : x11::Connect(largestWidth, largestHeight, error);
    if (connected) return true;
    if (i + 1 < order.size()) std::fprintf(stderr, "quarnview: %s; trying X11\n", error.c_str());
  }
  return false;
}

}  // namespace platform
