#include "platform/linux/Charset.h"

#include "platform/TextFace.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

namespace platform::linux_host {

namespace {

std::string LocaleCharset() { return nl_langinfo(CODESET); }

bool IsUtf8(const std::string& cs) { return cs == "UTF-8" || cs == "utf8"; }
bool IsAscii(const std::string& cs) { return cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII"; }

std::string Convert(const std::string& text, const std::string& to, const std::string& from) {
  if (to == from || text.empty()) return text;
  iconv_t cd = iconv_open((to + "//TRANSLIT").c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) continue;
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
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string OutputCharset() {
  const std::string cs = LocaleCharset();
  return IsAscii(cs) || IsUtf8(cs) ? "UTF-8" : cs;
}

std::string FromUtf8(const std::string& text) { return Convert(text, OutputCharset(), "UTF-8"); }

std::string ToUtf8(const std::string& text) {
  const std::string cs = LocaleCharset();
  return IsUtf8(cs) ? text : Convert(text, "UTF-8", cs);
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
