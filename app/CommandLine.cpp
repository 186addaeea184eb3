#include "app/CommandLine.h"

namespace CommandLine {

Parsed Parse(const std::vector<std::string>& args) {
  Parsed parsed;
  bool help = false, version = false;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else {
      parsed.What = Action::Error;
      parsed.Error = (arg.size() > 1 && arg[0] == '-' ? "unknown option '" : "unexpected argument '") + arg + "'";
      return parsed;
    }
  }
  parsed.What = help ? Action::Help : version ? Action::Version : Action::Run;
  return parsed;
}

std::string Usage() {
  return "Usage: quarnview [--help | --version]\n"
         "A small resource monitor for the X11 desktop: CPU, free memory, memory the\n"
         "system holds and swap in use, drawn as fading trails.\n"
         "\n"
         "With no options it opens its window on $DISPLAY; a second start brings the\n"
         "running window to the front instead.\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "      --version  print the version and exit\n"
         "\n"
         "See quarnview(1).\n";
}

std::string VersionText() { return std::string("quarnview ") + QUARN_VERSION + "\n"; }

}  // namespace CommandLine
