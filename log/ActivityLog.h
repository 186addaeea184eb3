// The monitor.log file format: a two-line header, then one line of five
// bracketed columns per log tick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "skin/Buttons.h"
#include "stats/MonitorState.h"
#include "stats/modVars.h"
#include "status/StatusReadout.h"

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

// A recording: Record engages it, Pause holds it, Stop (or Record again)
// ends it. The state record says where it stands; the two buttons show it.
struct RecordButtons {
  const skin::Button& Rec;
  const skin::Button& Pas;
};

// When the log cannot be kept the recording ends at once, and the step that
// found it returns the message the strip is to show; otherwise nothing.
using Failure = std::optional<std::string>;

// Record released, and Pause with it when it is engaged.
void ReleaseRecord(MonitorState& state, const RecordButtons& buttons);

// Record pressed: ends a recording, or starts one and opens the log, in
// `appDir` or else the user's state directory. A log freshly opened drops
// a message the strip still shows about an earlier recording.
Failure PressRecord(MonitorState& state, const RecordButtons& buttons, const std::string& appDir,
                    status_readout::Strip& strip);

// Pause pressed: holds or resumes the lines of a recording.
void PressPause(MonitorState& state, const RecordButtons& buttons);

// Stop pressed: ends any recording and closes the log.
void PressStop(MonitorState& state, const RecordButtons& buttons);

// A tick of the loop: writes a line of `stats` when the log is active and
// the last line is a second old.
Failure Tick(MonitorState& state, const RecordButtons& buttons, const modVars::SystemStatsRecord& stats);

}  // namespace activity_log
