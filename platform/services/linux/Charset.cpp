#include "platform/services/linux/Charset.h"

#include "platform/shared/TextFace.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <optional>

namespace platform::linux_host {

namespace {

std::string LocaleCharset() { return nl_langinfo(CODESET); }

bool IsUtf8(const std::string& cs) { return cs == "UTF-8" || cs == "utf8"; }
bool IsAscii(const std::string& cs) { return cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII"; }

// What becomes of a byte iconv cannot read or a character the target lacks
// even transliterated: the whole conversion fails, or a '?' marks it.
enum class Unconvertible { Fail, Mark };

std::optional<std::string> Convert(const std::string& text, const std::string& to, const std::string& from,
                                   Unconvertible unconvertible) {
  if (to == from || text.empty()) return text;
  iconv_t cd = iconv_open((to + "//TRANSLIT").c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return unconvertible == Unconvertible::Mark ? std::optional(text) : std::nullopt;
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  bool failed = false;
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) continue;
    if (unconvertible == Unconvertible::Fail) {
      failed = true;
      break;
    }
    if (errno != EILSEQ && errno != EINVAL) break;
    // An unconvertible byte: mark it and go on with the rest.
    ++in;
    --inLeft;
    if (outLeft == 0) break;
    *dst++ = '?';
    --outLeft;
  }
  iconv(cd, nullptr, nullptr, &dst, &outLeft);
  iconv_close(cd);
  if (failed) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

std::string Convert(const std::string& text, const std::string& to, const std::string& from) {
  return *Convert(text, to, from, Unconvertible::Mark);
}

// The text after a trip through the output character set, when it survives one.
std::optional<std::string> ThroughOutput(const std::string& utf8) {
  const std::string cs = OutputCharset();
  const std::optional<std::string> held = Convert(utf8, cs, "UTF-8", Unconvertible::Fail);
  return held ? Convert(*held, "UTF-8", cs, Unconvertible::Fail) : std::nullopt;
}

}  // namespace

std::string OutputCharset() {
  const std::string cs = LocaleCharset();
  return IsAscii(cs) || IsUtf8(cs) ? "UTF-8" : cs;
}

std::string FromUtf8(const std::string& text) { return Convert(text, OutputCharset(), "UTF-8"); }

std::string CharsetOf(int category) {
  const locale_t own = newlocale(LC_CTYPE_MASK, std::setlocale(category, nullptr), nullptr);
  if (own == nullptr) return LocaleCharset();
  const std::string cs = nl_langinfo_l(CODESET, own);
  freelocale(own);
  return cs;
}

std::string ToUtf8(const std::string& text, const std::string& charset) {
  return IsUtf8(charset) ? text : Convert(text, "UTF-8", charset);
}

std::string NearestInOutput(const std::string& utf8) {
  for (const std::string& candidate : {utf8, std::string("\u00A0")})
    if (const std::optional<std::string> held = ThroughOutput(candidate)) return *held;
  return " ";
}

}  // namespace platform::linux_host

namespace platform {

// glibc's wchar_t is UTF-32 in the machine's byte order. The converter is
// opened once: the text is drawn many times a second.
std::u32string DecodeUtf8(std::string_view utf8) {
  static_assert(sizeof(wchar_t) == sizeof(char32_t));
  static const iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
  std::u32string out(utf8.size(), U'\0');  // never more characters than bytes
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* dst = reinterpret_cast<char*>(out.data());
  size_t outLeft = out.size() * sizeof(char32_t);
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
    if (errno != EILSEQ && errno != EINVAL) break;
    // A byte that starts no well-formed character stands for one.
    ++in;
    --inLeft;
    *reinterpret_cast<char32_t*>(dst) = U'\uFFFD';
    dst += sizeof(char32_t);
    outLeft -= sizeof(char32_t);
  }
  out.resize(out.size() - outLeft / sizeof(char32_t));
  return out;
}

}  // namespace platform
