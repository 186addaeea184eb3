// The Windows services the Win32 backend hands on: the clocks and the
// single-instance test.
#pragma once

#include <string>

namespace platform::windows_host {

double MonotonicSeconds();
// Seconds since local midnight, with the milliseconds of the local time.
float SecondsSinceMidnight();
// The instance's name: one per user in the session.
std::wstring InstanceName();
// A mutex of that name, held until the process ends; true when it cannot be had.
bool OtherInstanceRunning();

}  // namespace platform::windows_host
