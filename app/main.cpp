#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/modMain.h"
#include "platform/Connect.h"
#include "platform/Platform.h"
#include "skin/Layout.h"
#include "splash/frmLoad.h"

namespace {

// Status 0 once the text has reached standard output, 1 with a line on stderr when it has not.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::perror("quarnview: standard output");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine::Parsed command = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.What) {
    case CommandLine::Action::Help:
      return Print(CommandLine::Usage());
    case CommandLine::Action::Version:
      return Print(CommandLine::VersionText());
    case CommandLine::Action::Error:
      std::fprintf(stderr, "quarnview: %s\n%s", command.Error.c_str(), CommandLine::Usage().c_str());
      return 2;
    case CommandLine::Action::Run:
      break;
  }
  platform::InitRuntime();
  std::string error;
  // The backend fixes its scale once, before anything is drawn, so it is told
  // here of the largest window to come: the splash or the main window, the
  // only two the program shows.
  const int largestWidth = std::max(frmLoad::kWidth, skin::kMainWindow.Width);
  const int largestHeight = std::max(frmLoad::kHeight, skin::kMainWindow.Height);
  if (!platform::ConnectDefaultBackend(largestWidth, largestHeight, error)) {
    std::fprintf(stderr, "quarnview: %s\n", error.c_str());
    return 1;
  }
  modMain::Main();
  return 0;
}
