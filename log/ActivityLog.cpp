#include "log/ActivityLog.h"

#include <cmath>

#include "platform/Platform.h"

namespace activity_log {

namespace {

constexpr int kFile = 1;
constexpr float kLogInterval = 1.0f;  // seconds between two lines

std::string TrimSpaces(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Ends the recording whose log could not be kept.
Failure Failed(MonitorState& state, const RecordButtons& buttons, const std::string& message) {
  platform::FileClose(kFile);
  ReleaseRecord(state, buttons);
  state.LogActive = VbFalse;
  return message;
}

// Opens the log, in the program's directory or, where that cannot be
// written or another recording holds the file there, in the user's state
// directory. An installed copy's directory is a bin/, never written.
// A file still open from a released recording is kept as it is and gets a
// second header.
Failure Open(MonitorState& state, const RecordButtons& buttons, const std::string& appDir,
             status_readout::Strip& strip) {
  if (!platform::FileIsOpen(kFile)) {
    bool open = !platform::InstalledCopy() && platform::FileOpenOutput(kFile, appDir + kFileName);
    if (!open) {
      const std::string dir = platform::StateDirectory();
      open = !dir.empty() && platform::FileOpenOutput(kFile, dir + platform::PathSeparator() + kFileName);
    }
    if (!open) return Failed(state, buttons, kCannotCreate);
    strip.DropMessage();  // it was about an earlier recording
  }
  if (!platform::FilePrintLine(kFile, HeaderText())) return Failed(state, buttons, kWriteFailed);
  return std::nullopt;
}

}  // namespace

std::string HeaderText() {
  return "Журнал записи монитора.\r\n"
         "[Время][Использование процессора][Свободно физической памяти][Память, используемая ОС][Размер файла "
         "подкачки]";
}

std::string RecordLine(const std::string& timeOfDay, int32_t cpuUsage, int64_t memFree, int64_t memOs,
                       int64_t swapSize) {
  const std::string first = "[ " + TrimSpaces(timeOfDay) + " ][ " + std::to_string(cpuUsage) + "% ][ " +
                            status_readout::Kilobytes(memFree) + " Кбайт ][ ";
  const std::string second =
      status_readout::Kilobytes(memOs) + " Кбайт ][ " + status_readout::Kilobytes(swapSize) + " Кбайт ]";
  return first + second;
}

void ReleaseRecord(MonitorState& state, const RecordButtons& buttons) {
  state.Recording = VbFalse;
  skin::ShowUp(buttons.Rec);
  if (state.Paused == VbTrue) {
    state.Paused = VbFalse;
    skin::ShowUp(buttons.Pas);
  }
}

Failure PressRecord(MonitorState& state, const RecordButtons& buttons, const std::string& appDir,
                    status_readout::Strip& strip) {
  if (state.Recording != VbFalse) {
    ReleaseRecord(state, buttons);
    return std::nullopt;
  }
  state.Recording = VbTrue;
  state.LogActive = VbTrue;
  skin::ShowEngaged(buttons.Rec);
  return Open(state, buttons, appDir, strip);
}

void PressPause(MonitorState& state, const RecordButtons& buttons) {
  if (state.Recording != VbTrue) return;
  if (state.Paused == VbFalse) {
    state.Paused = VbTrue;
    skin::ShowEngaged(buttons.Pas);
    state.LogActive = VbFalse;
  } else {
    state.Paused = VbFalse;
    skin::ShowUp(buttons.Pas);
    state.LogActive = VbTrue;
  }
}

void PressStop(MonitorState& state, const RecordButtons& buttons) {
  if (state.Recording != VbFalse) ReleaseRecord(state, buttons);
  platform::FileClose(kFile);
  state.LogActive = VbFalse;
}

Failure Tick(MonitorState& state, const RecordButtons& buttons, const modVars::SystemStatsRecord& stats) {
  if (state.LogActive != VbTrue) return std::nullopt;
  const float d = std::fabs(platform::Timer() - state.LastLogTime);
  if (d < kLogInterval) return std::nullopt;
  const std::string line =
      RecordLine(platform::TimeText(), stats.CpuUsage, stats.MemFree, stats.MemOs, stats.SwapSize);
  Failure failure;
  if (!platform::FilePrintLine(kFile, line)) failure = Failed(state, buttons, kWriteFailed);
  state.LastLogTime = platform::Timer();
  return failure;
}

}  // namespace activity_log
