#include <cstdlib>

#include "platform/Backend.h"
#include "platform/Digits.h"
#include "platform/PerfSource.h"
#include "platform/Platform.h"

namespace platform {

namespace {
PerfSource* gPerf = nullptr;
}

float Timer() { return TheBackend().SecondsSinceMidnight(); }
bool PrevInstance() { return TheBackend().OtherInstanceRunning(); }
void EndProcess() {
  TheBackend().EndProcess();
  std::abort();  // a backend's EndProcess never returns
}

std::string GroupDigits(int64_t value, const std::string& separator) {
  // Work on the magnitude as unsigned so the most negative value formats too.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

PerfSource& Perf() { return *gPerf; }
void SetPerf(PerfSource* source) { gPerf = source; }

}  // namespace platform
