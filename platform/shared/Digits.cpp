#include "platform/shared/Digits.h"

namespace platform {

std::string GroupDigits(int64_t value, const std::string& separator) {
  // Work on the magnitude as unsigned so the most negative value formats too.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  const std::string joint = Printable(separator);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += joint;
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string Printable(const std::string& utf8) {
  std::string out;
  bool afterControl = false;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto at = [&](std::size_t k) { return k < utf8.size() ? static_cast<unsigned char>(utf8[k]) : 0u; };
    const unsigned byte = at(i);
    // U+0080..U+009F are C2 80..C2 9F (the other C2 pairs are printable);
    // the line and paragraph separators U+2028 and U+2029 are E2 80 A8..A9.
    const bool c1 = byte == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) < 0xA0;
    const bool breaks = byte == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9);
    if (byte >= 0x20 && byte != 0x7F && !c1 && !breaks) {
      out += utf8[i];
      afterControl = false;
      continue;
    }
    if (!afterControl) out += ' ';
    afterControl = true;
    i += c1 ? 1 : breaks ? 2 : 0;
  }
  return out;
}

}  // namespace platform
