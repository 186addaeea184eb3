#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/Platform.h"

namespace platform {

char PathSeparator() { return '/'; }

std::string AppPath() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return ".";
  buf.resize(static_cast<std::size_t>(n));
  const std::size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : buf.substr(0, slash);
}

// The install step puts a marker at a fixed place beside the program's
// bin/ (QUARN_INSTALL_MARKER, relative to it); the real path of the
// program finds it, wherever the copy was installed (--prefix, DESTDIR,
// the package's /usr). A copy taken elsewhere leaves the marker behind.
bool InstalledCopy() {
  struct stat st {};
  return ::stat((AppPath() + "/" QUARN_INSTALL_MARKER).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Whether the system can take the path at all: a longer one would be refused
// only after the directories before the long part were made.
bool FitsLimits(const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
    if (slash - start > NAME_MAX) return false;
  return path.size() - start <= NAME_MAX;
}

bool MakeDirs(const std::string& path) {
  if (!FitsLimits(path)) return false;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string StateDirectory() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    return {};
  }
  const std::string dir = base + "/quarnview";
  return MakeDirs(dir) ? dir : std::string{};
}

}  // namespace platform
