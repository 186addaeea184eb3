// The Windows program under wine on a private Xvfb: a copy of quarnview.exe
// in a directory of its own whose name the ANSI code page cannot spell (its
// log is written next to it), started through the Windows build's wine-run
// (its prefix, a Russian locale: code page 1251).
#pragma once

#include <string>

#include "Drive.h"

namespace e2e {

// The harness's copied-program case with the .exe in place of the Linux
// program: the server, the directory and openbox on demand are its own.
class WineProgramTest : public CopiedProgramTest {
 protected:
  explicit WineProgramTest(const std::vector<std::string>& serverArgs = {}) : CopiedProgramTest(96, serverArgs) {}
  // wine takes a second or two to start a program, and in a prefix that is
  // still settling (its services, COM) once in a while ten or more.
  static constexpr Duration kMapTimeout = kSlowMapTimeout;
  void SetUp() override;
  // Starts the copy and waits for its main window; None if it never maps.
  // The settings that would scale it are removed, then extraEnv's added.
  Window StartMain(const std::vector<std::string>& extraEnv = {});
  Child StartCopy(const std::vector<std::string>& extraEnv = {});
  // The program's main window on the server, waited for; None if it never maps.
  static Window WaitForMain(Xvfb& x);
  std::string LogPath() const { return exeDir + "/monitor.log"; }

  std::string exeDir = dir.Path() + "/Программы-\u00C6";
  // The wine-run the copy starts through: the build's prefix unless a case
  // names another before SetUp.
  std::string wineRun = QUARN_WINE_RUN;
};

// Runs one of wine's own programs in the prefix (that of another wine-run
// where one is given) and waits for it; its status.
int RunInPrefix(const std::string& commandLine, const std::string& wineRun = QUARN_WINE_RUN);

// A prefix's local application data folder (C:\users\<user>\AppData\Local),
// named, as wine names it, after $USER or else the login's name.
std::string LocalAppData(const std::string& prefix);

// The log's bytes in code page 1251 as UTF-8, for comparing and matching.
std::string FromCp1251(const std::string& bytes);

}  // namespace e2e
