// What every performance source answers with: the counters' names, the
// registry's result codes and value types (so callers see what they would on
// Windows), and how a reading is copied into the caller's destination.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace platform::perf {

constexpr int32_t kSuccess = 0;
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kInvalidHandle = 6;
constexpr int32_t kInvalidData = 13;
constexpr int32_t kMoreData = 234;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegQword = 11;

constexpr std::string_view kCpuUsage = "KERNEL\\CPUUsage";
constexpr std::string_view kLocked = "VMM\\cpgLocked";
constexpr std::string_view kSwap = "VMM\\cpgSwap";

// The three subkeys: a query under Start starts a counter, under Read reads it, under Stop stops it.
enum class Subkey { Start, Read, Stop };

inline std::optional<Subkey> SubkeyOf(std::string_view name) {
  if (name == "PerfStats\\StartStat") return Subkey::Start;
  if (name == "PerfStats\\StatData") return Subkey::Read;
  if (name == "PerfStats\\StopStat") return Subkey::Stop;
  return std::nullopt;
}

// Copies at most `size` bytes of the reading, then sets `size` to its length.
template <typename T>
int32_t Store(T value, uint32_t& type, void* data, uint32_t& size) {
  const bool fits = size >= sizeof value;
  std::memcpy(data, &value, std::min<std::size_t>(size, sizeof value));
  type = sizeof value == 4 ? kRegDword : kRegQword;
  size = sizeof value;
  return fits ? kSuccess : kMoreData;
}

}  // namespace platform::perf
