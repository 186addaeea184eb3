/*
 * Reduces the arguments to a single action and builds the texts that the help and version options
 * print.
 */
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
      // The size test guards arg[0] and makes a lone "-" or an empty string an unexpected
      // argument.
      parsed.Error = (arg.size() > 1 && arg[0] == '-' ? "unknown option '" : "unexpected argument '") + arg + "'";
      return parsed;
    }
  }
  // Help wins when both are given, whatever their order; an empty list falls through to Run.
  parsed.What = help ? Action::Help : version ? Action::Version : Action::Run;
  return parsed;
}

std::string Usage() {
  const HelpText system = SystemHelp();
  return std::string("Usage: quarnview [--help | --version]\n") + system.About +
         "\n"
         "  -h, --help     print this help and exit\n"
         "      --version  print the version and exit\n"
         "\n" +
         system.More;
}

std::string VersionText() { return std::string("quarnview ") + QUARN_VERSION + "\n"; }

}  // namespace CommandLine
