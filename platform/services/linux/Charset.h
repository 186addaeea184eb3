// Conversion between the program's UTF-8 and the character set of the
// user's locale (UTF-8 in practice; CP1251 or KOI8-R on older set-ups).
#pragma once

#include <string>

namespace platform::linux_host {

// The locale's character set, or UTF-8 when it cannot hold Cyrillic text
// (the C and POSIX locales).
std::string OutputCharset();
// The character set of one category's locale (LC_NUMERIC, LC_TIME), which a
// mixed locale may set apart from the text's (LC_CTYPE's).
std::string CharsetOf(int category);
std::string FromUtf8(const std::string& text);  // to the output character set
std::string ToUtf8(const std::string& text, const std::string& charset);
// The character as the output character set can hold it: itself, or the
// nearest it has by iconv's transliteration, else a no-break space, else a
// space. For a thousands separator, which must stay some kind of space.
std::string NearestInOutput(const std::string& utf8);

}  // namespace platform::linux_host
