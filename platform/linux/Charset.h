// Conversion between the program's UTF-8 and the character set of the
// user's locale (UTF-8 in practice; CP1251 or KOI8-R on older set-ups).
#pragma once

#include <string>

namespace platform::linux_host {

// The locale's character set, or UTF-8 when it cannot hold Cyrillic text
// (the C and POSIX locales).
std::string OutputCharset();
std::string FromUtf8(const std::string& text);  // to the output character set
std::string ToUtf8(const std::string& text);    // from the locale's own character set

}  // namespace platform::linux_host
