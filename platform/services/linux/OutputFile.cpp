// The plain output file on Linux: a descriptor in append mode under an
// exclusive advisory lock (flock). No write waits for the device; the kernel
// writes the data back on its own.
#include "platform/shared/OutputFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/services/linux/Charset.h"

namespace platform::output_file {

// A link at the path is not followed, and a FIFO there fails at once instead
// of waiting for a reader. The lock is taken before the file is emptied, so
// another recording's file is never touched; the file is not waited for.
Handle OpenEmpty(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return kNoFile;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::fcntl(fd, F_SETFL, O_APPEND) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

std::string Encode(const std::string& utf8) { return linux_host::FromUtf8(utf8); }

int64_t Append(Handle file, const std::string& bytes) {
  ssize_t n;
  do {
    n = ::write(static_cast<int>(file), bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  return n;
}

// An append leaves the offset just past what it wrote.
void TakeBack(Handle file, int64_t count) {
  const off_t end = ::lseek(static_cast<int>(file), 0, SEEK_CUR);
  if (end < count) return;
  [[maybe_unused]] const int cut = ::ftruncate(static_cast<int>(file), end - count);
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
