#include "platform/services/windows/Host.h"

#include <windows.h>

#include <string>

namespace platform::windows_host {

double MonotonicSeconds() {
  static const double frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

float SecondsSinceMidnight() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return static_cast<float>(t.wHour * 3600 + t.wMinute * 60 + t.wSecond + t.wMilliseconds / 1000.0);
}

std::wstring InstanceName() {
  // "Local\" keeps the name inside this session; the user's name keeps
  // another account's instance (run as another user) apart.
  std::wstring name = L"Local\\Quarnview-";
  wchar_t user[257] = {};
  DWORD size = static_cast<DWORD>(std::size(user));
  if (GetUserNameW(user, &size)) name += user;
  return name;
}

bool OtherInstanceRunning() {
  static HANDLE mine = nullptr;
  if (mine) return false;
  const HANDLE h = CreateMutexW(nullptr, FALSE, InstanceName().c_str());
  // A name this program cannot have (another object holds it, or it is
  // denied) is taken as another instance's: two never run side by side.
  if (!h) return true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return true;
  }
  mine = h;
  return false;
}

}  // namespace platform::windows_host
