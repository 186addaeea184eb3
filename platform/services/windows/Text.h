// Conversions between the program's UTF-8, the UTF-16 of the system's calls
// and the ANSI code page of the user's files.
#pragma once

#include <string>

namespace platform::windows_host {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
// UTF-8 to the ANSI code page (CP_ACP); a character it lacks becomes '?'.
std::string ToAnsi(const std::string& utf8);

}  // namespace platform::windows_host
