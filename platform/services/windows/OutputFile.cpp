// The plain output file on Windows: a file handle whose share mode lets
// others read but not write, under an exclusive byte-range lock, each write
// at the file's end, the text in the ANSI code page. No write waits for the
// device: the file is flushed once, when it is closed.
#include "platform/shared/OutputFile.h"

#include <windows.h>

#include "platform/services/windows/Text.h"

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

// The share mode guards the file only among the programs of one system:
// another wineserver (a second wine prefix) or another machine sharing the
// folder knows nothing of it, but sees a byte-range lock, which wine keeps
// as a POSIX lock on the file. The lock is on one byte far past any the log
// will hold, since Windows denies others reading a locked range, and the
// recording stays readable while it runs.
OVERLAPPED LockedByte() {
  OVERLAPPED at{};
  at.OffsetHigh = 0x40000000;  // 2^62
  return at;
}

bool Lock(HANDLE h) {
  OVERLAPPED at = LockedByte();
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

}  // namespace

// Opened without following a link and emptied only once it is known to be a
// plain file and this recording holds its lock, so another recording's file
// is never touched. While another writer has it open or locked, the open
// fails; the file is not waited for.
Handle OpenEmpty(const std::string& path) {
  const HANDLE h = CreateFileW(windows_host::Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoFile;
  if (!IsPlainFile(h) || !Lock(h) || !SetEndOfFile(h)) {
    CloseHandle(h);
    return kNoFile;
  }
  return reinterpret_cast<Handle>(h);
}

std::string Encode(const std::string& utf8) { return windows_host::ToAnsi(utf8); }

// Both offsets all ones: the write goes to the end of the file.
int64_t Append(Handle file, const std::string& bytes) {
  OVERLAPPED atEnd{};
  atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
  DWORD written = 0;
  const bool ok = WriteFile(Of(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written, &atEnd);
  return ok || written > 0 ? static_cast<int64_t>(written) : -1;
}

// No other writer has the file open, so its end is where the last append stopped.
void TakeBack(Handle file, int64_t count) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Of(file), &size) || size.QuadPart < count) return;
  size.QuadPart -= count;
  if (SetFilePointerEx(Of(file), size, nullptr, FILE_BEGIN)) SetEndOfFile(Of(file));
}

// Open without FILE_SHARE_DELETE, the file can be neither deleted nor
// renamed, and its directory cannot be removed.
bool StillNamed(Handle) { return true; }

// The lock is let go before the close, which would release it only in the
// system's own time, so a new recording may take the file at once.
void SyncAndClose(Handle file) {
  FlushFileBuffers(Of(file));
  OVERLAPPED at = LockedByte();
  UnlockFileEx(Of(file), 0, 1, 0, &at);
  CloseHandle(Of(file));
}

}  // namespace platform::output_file
