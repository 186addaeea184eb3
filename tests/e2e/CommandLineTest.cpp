// The command line: --help and --version answer without a display, and an
// unknown option is an error with the usage.
#include "Harness.h"

namespace e2e {
namespace {

struct CommandCase {
  const char* Name;
  std::vector<std::string> Args;
  int Exit;
  // Only the beginning of each stream is compared, so a case need not spell out the whole usage
  // text; an empty string is the stricter case and demands that nothing at all was printed.
  std::string StdoutStart, StderrStart;  // "" for an empty stream
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.Name; }

class OptionsTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(OptionsTest, AnswersWithoutADisplay) {
  const CommandCase& c = GetParam();
  const std::string out = TempPath("stdout"), err = TempPath("stderr");
  Child program = Child::Start(QUARNVIEW_BINARY, {"DISPLAY"}, err, c.Args, out);
  EXPECT_EQ(program.WaitExit(5s), c.Exit);
  const std::string printed = ReadFile(out), said = ReadFile(err);
  // substr clamps at the end of the text, so output shorter than expected fails the comparison and
  // does not throw.
  EXPECT_EQ(printed.substr(0, c.StdoutStart.size()), c.StdoutStart) << printed;
  EXPECT_EQ(said.substr(0, c.StderrStart.size()), c.StderrStart) << said;
  // With an empty expectation the prefix comparison passes for any output, so silence needs its
  // own check.
  if (c.StdoutStart.empty()) {
    EXPECT_EQ(printed, "");
  }
  if (c.StderrStart.empty()) {
    EXPECT_EQ(said, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionsTest,
    ::testing::Values(
        CommandCase{"Help", {"--help"}, 0, "Usage: quarnview [--help | --version]\n", ""},
        CommandCase{"ShortHelp", {"-h"}, 0, "Usage: quarnview", ""},
        CommandCase{"Version", {"--version"}, 0, std::string("quarnview ") + QUARN_VERSION + "\n", ""},
        CommandCase{"UnknownOption", {"--frobnicate"}, 2, "",
                    "quarnview: unknown option '--frobnicate'\nUsage: quarnview"},
        CommandCase{"UnknownNextToHelp", {"--help", "-x"}, 2, "", "quarnview: unknown option '-x'\nUsage: quarnview"},
        CommandCase{"Argument", {"monitor.log"}, 2, "", "quarnview: unexpected argument 'monitor.log'\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(OptionsOutputTest, AFailedWriteOfTheHelpIsAnError) {
  const std::string err = TempPath("stderr");
  // Writes to /dev/full fail with ENOSPC, so the help cannot be delivered; the exit code must then
  // be 1, apart from the 2 of a usage error.
  Child program = Child::Start(QUARNVIEW_BINARY, {"DISPLAY"}, err, {"--help"}, "/dev/full");
  EXPECT_EQ(program.WaitExit(5s), 1);
  EXPECT_FALSE(ReadFile(err).empty());
}

}  // namespace
}  // namespace e2e
