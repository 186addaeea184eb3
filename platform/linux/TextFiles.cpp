// Numbered text files for sequential output. Every line goes to the file
// with its own write and fdatasync, so a crash, a kill or a power cut loses
// at most the line being written.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/Platform.h"
#include "platform/linux/Charset.h"

namespace platform {

namespace {

constexpr int kFileNumbers = 256;
std::array<int, kFileNumbers> gFiles = [] {
  std::array<int, kFileNumbers> a;
  a.fill(-1);
  return a;
}();

int* Slot(int number) { return number > 0 && number < kFileNumbers ? &gFiles[number] : nullptr; }

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fdatasync(fd) == 0 || errno == EINVAL;  // EINVAL: a device such as /dev/null that cannot sync
}

}  // namespace

bool FileOpenOutput(int number, const std::string& path) {
  int* slot = Slot(number);
  if (!slot || *slot >= 0) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  *slot = fd;
  return true;
}

bool FilePrintLine(int number, const std::string& text) {
  int* slot = Slot(number);
  if (!slot || *slot < 0) return false;
  return WriteAll(*slot, linux_host::FromUtf8(text) + "\r\n");
}

bool FileIsOpen(int number) {
  const int* slot = Slot(number);
  return slot && *slot >= 0;
}

void FileClose(int number) {
  int* slot = Slot(number);
  if (!slot || *slot < 0) return;
  ::close(*slot);
  *slot = -1;
}

}  // namespace platform
