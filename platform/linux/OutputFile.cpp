// The plain output file on Linux: a descriptor, written with pwrite. No
// write waits for the device; the kernel writes the data back on its own.
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/Charset.h"

namespace platform::output_file {

// A link at the path is not followed, and a FIFO there fails at once instead
// of waiting for a reader.
Handle OpenEmpty(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return kNoFile;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

std::string Encode(const std::string& utf8) { return linux_host::FromUtf8(utf8); }

int64_t WriteAt(Handle file, const std::string& bytes, int64_t offset) {
  ssize_t n;
  do {
    n = ::pwrite(static_cast<int>(file), bytes.data(), bytes.size(), static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n;
}

void CutTo(Handle file, int64_t size) {
  [[maybe_unused]] const int cut = ::ftruncate(static_cast<int>(file), static_cast<off_t>(size));
}

bool StillNamed(Handle file) {
  struct stat st {};
  return ::fstat(static_cast<int>(file), &st) == 0 && st.st_nlink > 0;
}

void SyncAndClose(Handle file) {
  ::fdatasync(static_cast<int>(file));
  ::close(static_cast<int>(file));
}

}  // namespace platform::output_file
