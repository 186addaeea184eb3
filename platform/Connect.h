// Connects the backend this build was made with (chosen in CMake). On
// failure `error` holds one line saying why, for stderr.
#pragma once

#include <string>

namespace platform {

// `largestWidth` x `largestHeight` (twips) is the largest window the program
// will show. A backend that draws larger on a dense screen fixes its factor
// here, before anything is drawn, and takes none at which that window would
// not fit the monitor.
bool ConnectDefaultBackend(int largestWidth, int largestHeight, std::string& error);

}  // namespace platform
