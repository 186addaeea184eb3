// Numbered text files for sequential output, over the system's plain output
// file (OutputFile.h). Each line goes to the file with one write at the end
// of the last whole line, so a crash or a kill leaves only whole lines, and a
// write that fails or falls short is cut back. No line waits for the device:
// the system writes the lines back on its own, and the file is synced once,
// when it is closed.
#include <array>

#include "platform/OutputFile.h"
#include "platform/Platform.h"

namespace platform {

namespace {

namespace host = output_file;

struct OpenFile {
  host::Handle File = host::kNoFile;
  int64_t End = 0;  // bytes of whole lines written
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
  *file = {opened, 0};
  return true;
}

bool FilePrintLine(int number, const std::string& text) {
  OpenFile* file = Slot(number);
  if (!file || file->File == host::kNoFile) return false;
  // Lines written to a file that no name leads to any more would be lost.
  if (!host::StillNamed(file->File)) return false;
  const std::string bytes = host::Encode(text) + "\r\n";
  const int64_t n = host::WriteAt(file->File, bytes, file->End);
  if (n == static_cast<int64_t>(bytes.size())) {
    file->End += n;
    return true;
  }
  // The line is lost either way; what went in of it is taken out again.
  host::CutTo(file->File, file->End);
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
