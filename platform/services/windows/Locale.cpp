// Numbers and the time of day in the user's formats, read through the
// locale calls each time, so a change in the control panel shows at once.
#include <windows.h>

#include <string>

#include "platform/shared/Digits.h"
#include "platform/Platform.h"
#include "platform/services/windows/Text.h"

namespace platform {

namespace {

std::wstring LocaleText(LCTYPE what) {
  wchar_t buf[16] = {};
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, what, buf, static_cast<int>(std::size(buf)));
  return n > 0 ? std::wstring(buf, static_cast<std::size_t>(n - 1)) : std::wstring();
}

}  // namespace

// The locale calls read the user's settings themselves: nothing to take here.
void InitRuntime() {}

std::string FormatNumber(int64_t value) { return GroupDigits(value, windows_host::Narrow(LocaleText(LOCALE_STHOUSAND))); }

// The user's format may be long (Windows takes 80 characters, and each
// element may grow when it is filled in): the call says how much room it needs.
std::string TimeText() {
  const int size = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, nullptr, 0);
  if (size <= 0) return {};
  std::wstring buf(static_cast<std::size_t>(size), L'\0');
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buf.data(), size);
  return n > 0 ? Printable(windows_host::Narrow(buf.substr(0, static_cast<std::size_t>(n - 1)))) : std::string();
}

}  // namespace platform
