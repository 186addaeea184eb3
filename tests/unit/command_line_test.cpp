// The command line: which action a set of arguments asks for.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using CommandLine::Action;

// Parse gets only the arguments, with no program name in front, so an empty list asks for a plain
// run.
TEST(CommandLineTest, ChoosesTheActionFromTheArguments) {
  struct Case {
    std::vector<std::string> Args;
    Action What;
    std::string Error;
  };
  // Help wins over version, and a bad argument wins even over a --help before it, so Parse can't
  // settle on an action until it has looked at the rest.
  const Case cases[] = {
      {{}, Action::Run, ""},
      {{"--help"}, Action::Help, ""},
      {{"-h"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"--version", "--help"}, Action::Help, ""},
      {{"--bogus"}, Action::Error, "unknown option '--bogus'"},
      {{"-x"}, Action::Error, "unknown option '-x'"},
      {{"--help", "--bogus"}, Action::Error, "unknown option '--bogus'"},
      {{"--help="}, Action::Error, "unknown option '--help='"},
      {{"monitor.log"}, Action::Error, "unexpected argument 'monitor.log'"},
      {{"-"}, Action::Error, "unexpected argument '-'"},
      {{""}, Action::Error, "unexpected argument ''"},
  };
  for (const Case& c : cases) {
    const CommandLine::Parsed parsed = CommandLine::Parse(c.Args);
    std::string shown;
    // Brackets keep the arguments apart in a failure message, as in [--version][--help].
    for (const std::string& a : c.Args) shown += "[" + a + "]";
    EXPECT_EQ(parsed.What, c.What) << shown;
    EXPECT_EQ(parsed.Error, c.Error) << shown;
  }
}

}  // namespace
