// Connecting the X11 backend through DISPLAY; on failure `error` holds one
// line saying why.
#pragma once

#include <string>

namespace platform::x11 {

bool Connect(int largestWidth, int largestHeight, std::string& error);

}  // namespace platform::x11
