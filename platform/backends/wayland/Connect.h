// Connecting the Wayland backend; on failure `error` holds one line saying
// why (no compositor there, or one that lacks what the program needs).
#pragma once

#include <string>

namespace platform::wayland {

bool Connect(int largestWidth, int largestHeight, std::string& error);

}  // namespace platform::wayland
