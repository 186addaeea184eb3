// Connects the backend this build was made with (chosen in CMake). On
// failure `error` holds one line saying why, for stderr.
#pragma once

#include <string>

namespace platform {

bool ConnectDefaultBackend(std::string& error);

}  // namespace platform
