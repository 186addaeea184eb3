#include <cstdlib>

#include "platform/Backend.h"
#include "platform/PerfSource.h"
#include "platform/Platform.h"

namespace platform {

namespace {
PerfSource* gPerf = nullptr;
}

float Timer() { return TheBackend().SecondsSinceMidnight(); }
void Sleep(int ms) { TheBackend().Sleep(ms); }
bool PrevInstance() { return TheBackend().OtherInstanceRunning(); }
void EndProcess() {
  TheBackend().EndProcess();
  std::abort();  // a backend's EndProcess never returns
}

PerfSource& Perf() { return *gPerf; }
void SetPerf(PerfSource* source) { gPerf = source; }

}  // namespace platform
