/*
 * Stands in for a real performance source: each call is counted, and the keyed calls are also
 * logged before their outcome is decided, so failed attempts show up too.
 */
#include <string>

#include "platform/backends/headless/Headless.h"
#include "platform/shared/PerfValues.h"

namespace platform::headless {

namespace {
constexpr PerfKey kKey = 42;
}  // namespace

int32_t FakePerf::Open(std::string_view subkey, uint32_t, PerfKey& key) {
  ++Opens;
  Log.push_back("open " + std::string(subkey));
  // The key is left untouched on this path.
  if (FailOpen) return perf::kFileNotFound;
  key = kKey;
  return perf::kSuccess;
}

// Answers as every source does (perf::Store), from the figures the test set.
int32_t FakePerf::Query(PerfKey, std::string_view name, uint32_t& type, void* data, uint32_t& size) {
  ++Queries;
  // The size logged is the one the caller passed in, taken before perf::Store receives it by
  // reference.
  Log.push_back("query " + std::string(name) + " " + std::to_string(size));
  if (name == perf::kCpuUsage) return perf::Store(CpuUsage, type, data, size);
  if (name == perf::kLocked) return perf::Store(Locked, type, data, size);
  if (name == perf::kSwap) return perf::Store(Swap, type, data, size);
  return perf::kFileNotFound;
}

int32_t FakePerf::Close(PerfKey) {
  ++Closes;
  Log.push_back("close");
  return perf::kSuccess;
}

void FakePerf::GlobalMemoryStatus(MemoryStatus& status) {
  ++MemoryCalls;
  status = Memory;
}

}  // namespace platform::headless
