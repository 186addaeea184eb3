/*
 * Registers one performance source that lives as long as the process, hooks the terminate signals,
 * and reads the monotonic and wall clocks through clock_gettime.
 */
#include "platform/services/linux/Services.h"

#include <time.h>

#include "platform/PerfSource.h"
#include "platform/services/linux/ProcPerfSource.h"
#include "platform/services/linux/Signals.h"

namespace platform {

void InstallLinuxServices() {
  static ProcPerfSource perf;
  SetPerf(&perf);
  InstallTerminateSignals();
}

double MonotonicClockSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

float TimeOfDay::SecondsSinceMidnight() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  // Any change of second, backwards too, renews the cached value: 01:02:03.5 gives 3723 + 0.5.
  if (t.tv_sec != second_) {
    tm local{};
    localtime_r(&t.tv_sec, &local);
    second_ = t.tv_sec;
    secondOfDay_ = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  }
  return static_cast<float>(secondOfDay_ + t.tv_nsec / 1e9);
}

}  // namespace platform
