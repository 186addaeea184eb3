#include <langinfo.h>

#include <clocale>
#include <ctime>

#include "platform/Platform.h"
#include "platform/linux/Charset.h"

namespace platform {

void InitRuntime() { std::setlocale(LC_ALL, ""); }

std::string FormatNumber(int64_t value) {
  const std::string sep = linux_host::ToUtf8(nl_langinfo(THOUSEP));
  // Work on the magnitude as unsigned so the most negative value formats too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string TimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[128];
  const std::size_t n = std::strftime(buf, sizeof buf, "%X", &local);
  return linux_host::ToUtf8(std::string(buf, n));
}

}  // namespace platform
