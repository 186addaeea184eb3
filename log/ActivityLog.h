// The monitor.log file format: a two-line header, then one line of five
// bracketed columns per log tick.
#pragma once

#include <cstdint>
#include <string>

namespace activity_log {

inline constexpr const char* kFileName = "monitor.log";

// Both header lines, joined by CR LF; the file adds the last line end.
std::string HeaderText();

// One record line, without its line end.
std::string RecordLine(const std::string& timeOfDay, int32_t cpuUsage, int64_t memFree, int64_t memOs,
                       int64_t swapSize);

// Status strip messages when the log cannot be kept.
inline constexpr const char* kCannotCreate = "Не удалось создать журнал";
inline constexpr const char* kWriteFailed = "Ошибка записи журнала, запись остановлена";

}  // namespace activity_log
