/*
 * Runs the Windows executable under wine for the tests. SetUp puts a copy of it in exeDir beside a
 * launcher script, which StartCopy runs on the test's own X display; StartMain keeps that child in
 * program and waits for the main window. The free functions run commands in a prefix, build its
 * local data path and decode CP1251 text.
 */
#include "WineProgram.h"

#include <iconv.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {

namespace fs = std::filesystem;

void WineProgramTest::SetUp() {
  CopiedProgramTest::SetUp();
  // A fatal failure in the base SetUp only returns from that call, so it is checked here.
  if (HasFatalFailure()) return;
  fs::create_directories(exeDir);
  fs::copy_file(QUARN_WINDOWS_EXE, exeDir + "/quarnview.exe");
  // Child starts a program without arguments, so wine's come through a script.
  const std::string script = dir.Path() + "/run.sh";
  // With exec the shell becomes wineRun, so the child's exit status is wineRun's own.
  std::ofstream(script) << "#!/bin/sh\nexec '" << wineRun << "' '" << exeDir << "/quarnview.exe'\n";
  fs::permissions(script, fs::perms::owner_all);
}

Child WineProgramTest::StartCopy(const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env{"DISPLAY=" + server.Name()};
  env.insert(env.end(), kNoScaleSettings.begin(), kNoScaleSettings.end());
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  return Child::Start(dir.Path() + "/run.sh", env, stderrPath);
}

Window WineProgramTest::StartMain(const std::vector<std::string>& extraEnv) {
  program = StartCopy(extraEnv);
  return WaitForMain(server);
}

Window WineProgramTest::WaitForMain(Xvfb& x) {
  Window w = None;
  WaitUntil(kMapTimeout, [&] { return (w = FindClient(x, "Quarnview")) != None; });
  return w;
}

std::string LocalAppData(const std::string& prefix) {
  const char* user = std::getenv("USER");
  if (user == nullptr || *user == '\0') {
    const passwd* login = getpwuid(getuid());
    user = login != nullptr ? login->pw_name : "";
  }
  return prefix + "/drive_c/users/" + user + "/AppData/Local";
}

int RunInPrefix(const std::string& commandLine, const std::string& wineRun) {
  const int status = std::system(("'" + wineRun + "' " + commandLine + " >/dev/null 2>&1").c_str());
  // system() returns a wait status, where exit code 1 reads as 256; a command ended by a signal
  // gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FromCp1251(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // A CP1251 character takes at most three bytes in UTF-8, so six Cyrillic letters get 18 bytes,
  // use 12, and the resize drops the other 6.
  std::string out(bytes.size() * 3, '\0');
  char* in = const_cast<char*>(bytes.data());
  char* to = out.data();
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  const bool whole = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return whole ? out : std::string{};
}

}  // namespace e2e
