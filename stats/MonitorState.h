// The main window's state record, in 16-bit booleans. It lives here, beside
// the figures of the last sample, because this is the folder every module
// of the window already reads: the log takes the record it works on from
// below, and never has to look up into the window that holds it.
#pragma once

#include <cstdint>

// 16-bit booleans: True is -1, and a test for True compares with -1.
constexpr int16_t VbTrue = -1;
constexpr int16_t VbFalse = 0;

struct MonitorState {
  int16_t Recording;
  int16_t Paused;
  int16_t HoverProc;
  int16_t HoverMem;
  int16_t HoverMemOs;
  int16_t HoverSwp;
  int16_t StopRequested;
  int16_t LogActive;
  int32_t ProcX, ProcY;  // pens, twips in their plot boxes
  int32_t MemX, MemY;
  int32_t MemOsX, MemOsY;
  int32_t SwpX, SwpY;
  float LastLogTime;     // seconds since midnight
  float LastSampleTime;
};
