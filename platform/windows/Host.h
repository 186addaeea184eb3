// The Windows services the Win32 backend hands on: the clocks and the
// single-instance test.
#pragma once

namespace platform::windows_host {

double MonotonicSeconds();
// Seconds since local midnight, with the milliseconds of the local time.
float SecondsSinceMidnight();
// A named mutex per user in the session; held until the process ends.
bool OtherInstanceRunning();

}  // namespace platform::windows_host
