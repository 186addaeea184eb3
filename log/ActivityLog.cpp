#include "log/ActivityLog.h"

#include <cmath>

#include "app/frmQuarnGL.h"
#include "app/modMain.h"
#include "platform/Platform.h"
#include "stats/modVars.h"
#include "status/StatusReadout.h"

namespace activity_log {

namespace {

constexpr int kFile = 1;
constexpr float kLogInterval = 1.0f;  // seconds between two lines

std::string TrimSpaces(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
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

}  // namespace activity_log

using activity_log::kFile;

// Opens the log, in the program's directory or, where that cannot be
// written or another recording holds the file there, in the user's state
// directory. An installed copy's directory is a bin/, never written.
// A file still open from a released recording is kept as it is and gets a
// second header.
void frmQuarnGL::LogOpen() {
  if (!platform::FileIsOpen(kFile)) {
    bool open =
        !platform::InstalledCopy() && platform::FileOpenOutput(kFile, modMain::AppDir + activity_log::kFileName);
    if (!open) {
      const std::string state = platform::StateDirectory();
      open = !state.empty() &&
             platform::FileOpenOutput(kFile, state + platform::PathSeparator() + activity_log::kFileName);
    }
    if (!open) return LogFailed(activity_log::kCannotCreate);
    DropMessage();  // it was about an earlier recording
  }
  if (!platform::FilePrintLine(kFile, activity_log::HeaderText())) LogFailed(activity_log::kWriteFailed);
}

// A recording never claims to run when nothing can be written: it ends, and
// the strip says why until the pointer next comes to a plot.
void frmQuarnGL::LogFailed(const std::string& message) {
  platform::FileClose(kFile);
  ReleaseRecord();
  State.LogActive = VbFalse;
  ClearReadout();
  StripMessage(message);
  MessageShown = true;
}

// Record released, and Pause with it when it is engaged.
void frmQuarnGL::ReleaseRecord() {
  State.Recording = VbFalse;
  imgRec.SetPicture(imgRecUp.GetPicture());
  if (State.Paused == VbTrue) {
    State.Paused = VbFalse;
    imgPas.SetPicture(imgPasUp.GetPicture());
  }
}

void frmQuarnGL::imgRec_Click() {
  if (State.Recording != VbFalse) return ReleaseRecord();
  State.Recording = VbTrue;
  State.LogActive = VbTrue;
  imgRec.SetPicture(imgRecBg.GetPicture());
  LogOpen();
}

void frmQuarnGL::imgPas_Click() {
  if (State.Recording != VbTrue) return;
  if (State.Paused == VbFalse) {
    State.Paused = VbTrue;
    imgPas.SetPicture(imgPasBg.GetPicture());
    State.LogActive = VbFalse;
  } else {
    State.Paused = VbFalse;
    imgPas.SetPicture(imgPasUp.GetPicture());
    State.LogActive = VbTrue;
  }
}

void frmQuarnGL::imgStp_Click() {
  if (State.Recording != VbFalse) ReleaseRecord();
  platform::FileClose(kFile);
  State.LogActive = VbFalse;
}

void frmQuarnGL::LogHook() {
  if (State.LogActive != VbTrue) return;
  const float d = std::fabs(platform::Timer() - State.LastLogTime);
  if (d < activity_log::kLogInterval) return;
  using modVars::SystemStats;
  const std::string line = activity_log::RecordLine(platform::TimeText(), SystemStats.CpuUsage, SystemStats.MemFree,
                                                    SystemStats.MemOs, SystemStats.SwapSize);
  if (!platform::FilePrintLine(kFile, line)) LogFailed(activity_log::kWriteFailed);
  State.LastLogTime = platform::Timer();
}
