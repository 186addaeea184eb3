// Start-up: the single-instance test, the splash, the main window's
// preparation, its outline, and the start of the monitoring loop.
#pragma once

#include <string>

namespace modMain {

// The program's directory, always ending in the path separator.
extern std::string AppDir;

// The program's entry: returns only if the monitoring loop ever does.
void Main();

// AppDir from the directory the platform gives: a directory that already
// ends in the separator (the root) stays as it is; any other gets one.
std::string MakeAppDir(const std::string& programDir, char separator);

}  // namespace modMain
