/*
 * Converts text by asking the system for the length first, then converting into a string of
 * exactly that size. UTF-16 is the middle form: ToAnsi and DecodeUtf8 both begin with Widen. Empty
 * input gives empty output.
 */
#include "platform/services/windows/Text.h"

#include <windows.h>

#include "platform/shared/TextFace.h"

namespace platform::windows_host {

std::wstring Widen(const std::string& utf8) {
  // The system call treats a length of 0 as an error, so empty text returns early.
  if (utf8.empty()) return {};
  // With the length given, no terminator is counted or written, and an embedded NUL is converted
  // like any other character.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  // For CP_UTF8 the last two arguments must be null, or the call fails.
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::string ToAnsi(const std::string& utf8) {
  const std::wstring wide = Widen(utf8);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, out.data(), n, "?", nullptr);
  return out;
}

}  // namespace platform::windows_host

namespace platform {

// The system's decoder gives UTF-16, ill-formed bytes as U+FFFD; pairs of
// surrogates join into one character.
std::u32string DecodeUtf8(std::string_view utf8) {
  const std::wstring wide = windows_host::Widen(std::string(utf8));
  std::u32string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char32_t c = wide[i];
    // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, and the increment skips the low half.
    // A surrogate without its partner is passed on unchanged.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
      out.push_back(0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00));
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace platform
