// The plain output file on Windows: a file handle, the text in the ANSI code
// page. No write waits for the device: the file is flushed once, when it is
// closed.
#include "platform/OutputFile.h"

#include <windows.h>

#include "platform/windows/Text.h"

namespace platform::output_file {

namespace {

HANDLE Of(Handle file) { return reinterpret_cast<HANDLE>(file); }

// A plain file on a disk: not a device (NUL, CON, COM1), a pipe, a directory
// or a link, whose target would be emptied in its place.
bool IsPlainFile(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

void SetEnd(HANDLE h, int64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = size;
  if (SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) SetEndOfFile(h);
}

}  // namespace

// Opened without following a link and emptied only once it is known to be a plain file.
Handle OpenEmpty(const std::string& path) {
  const HANDLE h = CreateFileW(windows_host::Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoFile;
  if (!IsPlainFile(h) || !SetEndOfFile(h)) {
    CloseHandle(h);
    return kNoFile;
  }
  return reinterpret_cast<Handle>(h);
}

std::string Encode(const std::string& utf8) { return windows_host::ToAnsi(utf8); }

int64_t WriteAt(Handle file, const std::string& bytes, int64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  DWORD written = 0;
  if (!SetFilePointerEx(Of(file), at, nullptr, FILE_BEGIN)) return -1;
  const bool ok = WriteFile(Of(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  return ok || written > 0 ? static_cast<int64_t>(written) : -1;
}

void CutTo(Handle file, int64_t size) { SetEnd(Of(file), size); }

// Open without FILE_SHARE_DELETE, the file can be neither deleted nor
// renamed, and its directory cannot be removed.
bool StillNamed(Handle) { return true; }

void SyncAndClose(Handle file) {
  FlushFileBuffers(Of(file));
  CloseHandle(Of(file));
}

}  // namespace platform::output_file
