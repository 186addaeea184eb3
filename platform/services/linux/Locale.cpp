#include <langinfo.h>

#include <clocale>
#include <ctime>

#include "platform/shared/Digits.h"
#include "platform/Platform.h"
#include "platform/services/linux/Charset.h"

namespace platform {

void InitRuntime() { std::setlocale(LC_ALL, ""); }

std::string FormatNumber(int64_t value) {
  const std::string separator = linux_host::ToUtf8(nl_langinfo(THOUSEP), linux_host::CharsetOf(LC_NUMERIC));
  return GroupDigits(value, linux_host::NearestInOutput(separator));
}

// strftime says only whether the text fitted, so the room grows until it
// does; a format that gives no text at all stops at the bound.
std::string TimeText() {
  constexpr std::size_t kMostBytes = 4096;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string buf(128, '\0');
  std::size_t n;
  while ((n = std::strftime(buf.data(), buf.size(), "%X", &local)) == 0 && buf.size() < kMostBytes)
    buf.resize(buf.size() * 2);
  buf.resize(n);
  return Printable(linux_host::ToUtf8(buf, linux_host::CharsetOf(LC_TIME)));
}

}  // namespace platform
