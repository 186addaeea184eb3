#include <algorithm>
#include <cstring>
#include <string>

#include "platform/backends/headless/Headless.h"

namespace platform::headless {

namespace {
constexpr PerfKey kKey = 42;

template <typename T>
void Store(const T& value, void* data, uint32_t& size) {
  std::memcpy(data, &value, std::min<uint32_t>(size, sizeof value));
  size = sizeof value;
}
}  // namespace

int32_t FakePerf::Open(std::string_view subkey, uint32_t, PerfKey& key) {
  ++Opens;
  Log.push_back("open " + std::string(subkey));
  if (FailOpen) return 2;
  key = kKey;
  return 0;
}

int32_t FakePerf::Query(PerfKey, std::string_view name, uint32_t& type, void* data, uint32_t& size) {
  ++Queries;
  Log.push_back("query " + std::string(name) + " " + std::to_string(size));
  type = 4;
  if (name == "KERNEL\\CPUUsage") Store(CpuUsage, data, size);
  else if (name == "VMM\\cpgLocked") Store(Locked, data, size);
  else if (name == "VMM\\cpgSwap") Store(Swap, data, size);
  else return 2;
  return 0;
}

int32_t FakePerf::Close(PerfKey) {
  ++Closes;
  Log.push_back("close");
  return 0;
}

void FakePerf::GlobalMemoryStatus(MemoryStatus& status) {
  ++MemoryCalls;
  status = Memory;
}

}  // namespace platform::headless
