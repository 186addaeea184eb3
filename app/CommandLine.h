// The command line: --help and --version answer without a display; with no
// arguments the monitor starts.
#pragma once

#include <string>
#include <vector>

namespace CommandLine {

enum class Action { Run, Help, Version, Error };

struct Parsed {
  Action What = Action::Run;
  std::string Error;  // for Action::Error: one line saying what was wrong
};

// The arguments after the program name. Any argument that is not an option
// the program knows is an error, even next to --help.
Parsed Parse(const std::vector<std::string>& args);

std::string Usage();        // the --help text, several lines
std::string VersionText();  // "quarnview <version>" and a line break

// The parts of the help that speak of the system the program is built for
// (LinuxHelp.cpp, WindowsHelp.cpp): what the program is and how it starts
// there, and where more is told. Each is whole lines.
struct HelpText {
  const char* About;
  const char* More;
};
HelpText SystemHelp();

}  // namespace CommandLine
