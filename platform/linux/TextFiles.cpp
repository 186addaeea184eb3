// Numbered text files for sequential output. Each line goes to the file with
// one write at the end of the last whole line, so a crash or a kill leaves
// only whole lines, and a write that fails or falls short is cut back. No
// line waits for the device: the kernel writes the lines back on its own,
// and the file is synced once, when it is closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/Platform.h"
#include "platform/linux/Charset.h"

namespace platform {

namespace {

struct OpenFile {
  int Fd = -1;
  off_t End = 0;  // bytes of whole lines written
};

constexpr int kFileNumbers = 256;
std::array<OpenFile, kFileNumbers> gFiles;

OpenFile* Slot(int number) { return number > 0 && number < kFileNumbers ? &gFiles[number] : nullptr; }

// Only a regular file is written: a link at the path is not followed, and a
// FIFO there fails at once instead of waiting for a reader.
int OpenRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool FileOpenOutput(int number, const std::string& path) {
  OpenFile* file = Slot(number);
  if (!file || file->Fd >= 0) return false;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  *file = {fd, 0};
  return true;
}

bool FilePrintLine(int number, const std::string& text) {
  OpenFile* file = Slot(number);
  if (!file || file->Fd < 0) return false;
  // Lines written to a file that no name leads to any more (its directory
  // was deleted) would be lost.
  struct stat st {};
  if (::fstat(file->Fd, &st) != 0 || st.st_nlink == 0) return false;
  const std::string bytes = linux_host::FromUtf8(text) + "\r\n";
  ssize_t n;
  do {
    n = ::pwrite(file->Fd, bytes.data(), bytes.size(), file->End);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(bytes.size())) {
    file->End += n;
    return true;
  }
  // The line is lost either way; what went in of it is taken out again.
  [[maybe_unused]] const int cut = ::ftruncate(file->Fd, file->End);
  return false;
}

bool FileIsOpen(int number) {
  const OpenFile* file = Slot(number);
  return file && file->Fd >= 0;
}

void FileClose(int number) {
  OpenFile* file = Slot(number);
  if (!file || file->Fd < 0) return;
  ::fdatasync(file->Fd);
  ::close(file->Fd);
  *file = {};
}

}  // namespace platform
