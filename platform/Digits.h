// The digit grouping behind FormatNumber, shared by the OS services: groups
// of three from the right joined by the separator, a leading minus sign.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::string GroupDigits(int64_t value, const std::string& separator);

}  // namespace platform
