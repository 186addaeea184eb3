// What FormatNumber and TimeText share across the OS services: the digit
// grouping (groups of three from the right joined by the separator, a
// leading minus sign) and the rule that keeps a locale's text on one line.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The separator goes through Printable first.
std::string GroupDigits(int64_t value, const std::string& separator);

// A locale or the regional settings may hold control characters, and a log
// record must stay one line: each run of them (C0, DEL, and C1 in UTF-8)
// and of the Unicode line and paragraph separators becomes one space.
std::string Printable(const std::string& utf8);

}  // namespace platform
