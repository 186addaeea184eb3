// Runtime services the program needs of its host: the clock, locale text,
// numbered text files, the program directory, the single-instance test and
// the end of the process. The window toolkit, with its event pump (DoEvents)
// and the loop's pause (Sleep), is in Toolkit.h. Nothing here names a
// windowing system or an operating system.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace platform {

// Takes the user's locale for text, numbers and times; once, at start.
void InitRuntime();

// Seconds since local midnight, single precision; 0 again at midnight.
float Timer();

// The time of day as text in the user's format, UTF-8.
std::string TimeText();

// An integer in the pattern "###,###,###,###,##0": no decimals, at least one
// digit, groups of three joined by the locale's thousands separator. UTF-8.
std::string FormatNumber(int64_t value);

// Numbered sequential text files. Text is UTF-8 and is written in the user's
// character set; every line ends in CR LF.
// - Open creates or empties a regular file and nothing else: it follows no
//   link at the path and never waits (a FIFO there fails at once). It fails
//   when the number is open, and when another writer holds the file: an open
//   file is held for this program alone until it is closed.
// - Each line reaches the file at once, with one write at the file's current
//   end, so nothing another process appended is overwritten. A write that
//   fails or falls short is cut back to the end of the last whole line, and
//   the call says the line was not written; so does a line for a file that
//   no name leads to any more (its directory deleted), which writes nothing.
// - No line waits for the device: the system writes it back in its own time.
//   Close syncs the file once, then closes it; a closed number does nothing.
bool FileOpenOutput(int number, const std::string& path);
bool FilePrintLine(int number, const std::string& text);  // false when the line was not written
void FileClose(int number);
bool FileIsOpen(int number);

// The directory holding the executable, without a trailing separator unless
// it is the root directory. PathSeparator() is what joins its parts.
std::string AppPath();
char PathSeparator();

// Whether this is a copy the install step put in place (`cmake --install` or
// the Debian package), whose directory is the system's or the user's bin/
// and no place for a log. A build tree, or a copy a user put in a folder of
// their own, is not; on Windows no copy is (the program is portable).
bool InstalledCopy();

// The user's own directory for the program's files, created when missing:
// $XDG_STATE_HOME/quarnview (default ~/.local/state/quarnview) on Linux,
// Quarnview in the local application data folder that the system knows (not
// the %LOCALAPPDATA% variable) on Windows. Empty when it cannot be had.
std::string StateDirectory();

// True when another instance of the program runs for this user and display;
// that instance is then asked to bring its windows to the front.
bool PrevInstance();

// Ends the process at once. Files must be closed by the caller.
[[noreturn]] void EndProcess();

// Rounds to the nearest integer, halves to even, into a signed 32-bit value;
// out-of-range values saturate and NaN gives 0.
inline int32_t RoundToInt32(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);  // the default rounding mode is to-nearest-even
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// Rounds down (towards minus infinity) into a signed 32-bit value, saturating.
inline int32_t FloorToInt32(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::floor(v);
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

}  // namespace platform
