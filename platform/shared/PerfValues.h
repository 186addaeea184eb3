// What every performance source shares beyond the names and codes of
// PerfSource.h: which subkey a name is, and how a reading is copied into the
// caller's destination.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/PerfSource.h"

namespace platform::perf {

// The three subkeys: a query under Start starts a counter, under Read reads it, under Stop stops it.
enum class Subkey { Start, Read, Stop };

inline std::optional<Subkey> SubkeyOf(std::string_view name) {
  if (name == kStartSubkey) return Subkey::Start;
  if (name == kReadSubkey) return Subkey::Read;
  if (name == kStopSubkey) return Subkey::Stop;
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
