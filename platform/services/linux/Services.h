// What every Linux backend shares beside its window system: the /proc
// performance source and the terminate signals, installed with it, and the
// clocks.
#pragma once

namespace platform {

// For the backend just installed.
void InstallLinuxServices();

double MonotonicClockSeconds();

// The local time of day; the fade pass reads it for every segment, so it is
// worked out once a second and the fraction added.
class TimeOfDay {
 public:
  float SecondsSinceMidnight();

 private:
  long second_ = -1;  // CLOCK_REALTIME second whose local time of day is cached
  int secondOfDay_ = 0;
};

}  // namespace platform
