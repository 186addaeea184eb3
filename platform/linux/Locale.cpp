/*
 * Formats numbers and clock time by the process locale, which stays "C" until InitRuntime adopts
 * the environment's.
 */
#include <langinfo.h>

#include <clocale>
#include <ctime>

#include "platform/Digits.h"
#include "platform/Platform.h"
#include "platform/linux/Charset.h"

namespace platform {

void InitRuntime() { std::setlocale(LC_ALL, ""); }

std::string FormatNumber(int64_t value) {
  // LC_NUMERIC may use another character set than LC_CTYPE, so it is passed explicitly.
  const std::string separator = linux_host::ToUtf8(nl_langinfo(THOUSEP), linux_host::NumericCharset());
  return GroupDigits(value, linux_host::NearestInOutput(separator));
}

std::string TimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[128];
  // Zero when the text does not fit, giving an empty string.
  const std::size_t n = std::strftime(buf, sizeof buf, "%X", &local);
  return linux_host::ToUtf8(std::string(buf, n));
}

}  // namespace platform
