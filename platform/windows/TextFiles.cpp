// Numbered text files for sequential output. Each line is converted to the
// ANSI code page and handed to the system in one WriteFile at the end of the
// last whole line; a line the system takes only in part is cut off again. No
// line waits for the device: the file is flushed once, when it is closed.
#include <windows.h>

#include <array>

#include "platform/Platform.h"
#include "platform/windows/Text.h"

namespace platform {

namespace {

struct OpenFile {
  HANDLE Handle = INVALID_HANDLE_VALUE;
  LARGE_INTEGER End{};  // just past the last whole line
};

constexpr int kFileNumbers = 256;
std::array<OpenFile, kFileNumbers> gFiles;

OpenFile* Slot(int number) { return number > 0 && number < kFileNumbers ? &gFiles[number] : nullptr; }

// A plain file on a disk: not a device (NUL, CON, COM1), a pipe, a directory
// or a link, whose target would be emptied in its place.
bool IsPlainFile(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

bool FileOpenOutput(int number, const std::string& path) {
  OpenFile* slot = Slot(number);
  if (!slot || slot->Handle != INVALID_HANDLE_VALUE) return false;
  // Opened without following a link and emptied only once it is known to be a plain file.
  const HANDLE h = CreateFileW(windows_host::Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (!IsPlainFile(h) || !SetEndOfFile(h)) {
    CloseHandle(h);
    return false;
  }
  slot->Handle = h;
  slot->End = {};
  return true;
}

bool FilePrintLine(int number, const std::string& text) {
  OpenFile* slot = Slot(number);
  if (!slot || slot->Handle == INVALID_HANDLE_VALUE) return false;
  const std::string bytes = windows_host::ToAnsi(text) + "\r\n";
  DWORD written = 0;
  const bool whole = WriteFile(slot->Handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size();
  if (!whole) {
    SetFilePointerEx(slot->Handle, slot->End, nullptr, FILE_BEGIN);
    SetEndOfFile(slot->Handle);
    return false;
  }
  slot->End.QuadPart += written;
  return true;
}

bool FileIsOpen(int number) {
  const OpenFile* slot = Slot(number);
  return slot && slot->Handle != INVALID_HANDLE_VALUE;
}

void FileClose(int number) {
  OpenFile* slot = Slot(number);
  if (!slot || slot->Handle == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(slot->Handle);
  CloseHandle(slot->Handle);
  *slot = {};
}

}  // namespace platform
