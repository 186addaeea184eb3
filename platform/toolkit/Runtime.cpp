// The runtime services that the installed backend and performance source
// answer (Platform.h, PerfSource.h).
#include <cstdlib>

#include "platform/toolkit/Backend.h"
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

PerfSource& Perf() { return *gPerf; }
void SetPerf(PerfSource* source) { gPerf = source; }

}  // namespace platform
