// The program's directory and the per-user fallback for its log.
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/Platform.h"
#include "platform/services/windows/Text.h"

namespace platform {

char PathSeparator() { return '\\'; }

// Wide throughout, so a directory whose name the ANSI code page cannot
// spell still works.
std::string AppPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return ".";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return ".";
  // "C:\" keeps its separator; any other directory loses it.
  const bool root = slash == 2 && path[1] == L':';
  return windows_host::Narrow(path.substr(0, root ? slash + 1 : slash));
}

// A copy of the .exe is used where it lies; where its folder cannot take
// the log, the fallback finds the user's folder.
bool InstalledCopy() { return false; }

namespace {

// The user's local application data folder, asked of the system and made
// when missing. %LOCALAPPDATA% is only a copy that anyone starting the
// program may set to anything: a file, a relative path, a folder not there.
std::wstring LocalAppData() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) folder = path;
  CoTaskMemFree(path);  // whether or not the call succeeded
  return folder;
}

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Quarnview in the local application data folder, created when missing.
std::string StateDirectory() {
  const std::wstring base = LocalAppData();
  if (base.empty() || !IsDirectory(base)) return {};
  const std::wstring dir = base + L"\\Quarnview";
  CreateDirectoryW(dir.c_str(), nullptr);
  return IsDirectory(dir) ? windows_host::Narrow(dir) : std::string{};
}

}  // namespace platform
