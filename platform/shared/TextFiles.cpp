// Numbered text files for sequential output, over the system's plain output
// file (OutputFile.h), which each recording holds for itself. Each line goes
// to the file's current end with one write, so a crash or a kill leaves only
// whole lines, and a write that fails or falls short is cut back. No line
// waits for the device: the system writes the lines back on its own, and the
// file is synced once, when it is closed.
#include <array>

#include "platform/shared/OutputFile.h"
#include "platform/Platform.h"

namespace platform {

namespace {

namespace host = output_file;

struct OpenFile {
  host::Handle File = host::kNoFile;
};

constexpr int kFileNumbers = 256;
std::array<OpenFile, kFileNumbers> gFiles;

OpenFile* Slot(int number) { return number > 0 && number < kFileNumbers ? &gFiles[number] : nullptr; }

}  // namespace

bool FileOpenOutput(int number, const std::string& path) {
  OpenFile* file = Slot(number);
  if (!file || file->File != host::kNoFile) return false;
  const host::Handle opened = host::OpenEmpty(path);
  if (opened == host::kNoFile) return false;
  file->File = opened;
  return true;
}

bool FilePrintLine(int number, const std::string& text) {
  OpenFile* file = Slot(number);
  if (!file || file->File == host::kNoFile) return false;
  // Lines written to a file that no name leads to any more would be lost.
  if (!host::StillNamed(file->File)) return false;
  const std::string bytes = host::Encode(text) + "\r\n";
  const int64_t n = host::Append(file->File, bytes);
  if (n == static_cast<int64_t>(bytes.size())) return true;
  // The line is lost either way; what went in of it is taken out again.
  if (n > 0) host::TakeBack(file->File, n);
  return false;
}

bool FileIsOpen(int number) {
  const OpenFile* file = Slot(number);
  return file && file->File != host::kNoFile;
}

void FileClose(int number) {
  OpenFile* file = Slot(number);
  if (!file || file->File == host::kNoFile) return;
  host::SyncAndClose(file->File);
  *file = {};
}

}  // namespace platform
