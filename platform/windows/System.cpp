// The program's directory and the per-user fallback for its log.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/Platform.h"
#include "platform/windows/Text.h"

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

std::wstring LocalAppData() {
  wchar_t buf[32768];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buf, static_cast<DWORD>(std::size(buf)));
  if (n > 0 && n < std::size(buf)) return std::wstring(buf, n);
  wchar_t folder[MAX_PATH];
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) == S_OK) return folder;
  return {};
}

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// %LOCALAPPDATA%\Quarnview, created when missing.
std::string StateDirectory() {
  const std::wstring base = LocalAppData();
  if (base.empty() || !IsDirectory(base)) return {};
  const std::wstring dir = base + L"\\Quarnview";
  CreateDirectoryW(dir.c_str(), nullptr);
  return IsDirectory(dir) ? windows_host::Narrow(dir) : std::string{};
}

}  // namespace platform
