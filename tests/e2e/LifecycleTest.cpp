// How the program starts and ends: one instance per display, every way of
// closing ends it at once with status 0, and no display is an error.
#include <signal.h>

#include <functional>

#include "Harness.h"

namespace e2e {
namespace {

// WaitExit yields no value when the time runs out, and an empty optional never equals 0, so
// comparing it with 0 fails for a hung process as well as for a wrong status.
constexpr Duration kPromptly = 1000ms;

TEST_F(ProgramTest, SecondInstanceExitsAtOnceWithoutAWindow) {
  ASSERT_NE(StartMain(), None) << ReadFile(stderrPath);
  Child second = LaunchProgram(server.Name(), TempPath("second-stderr"));
  EXPECT_EQ(second.WaitExit(2s), 0);
  EXPECT_EQ(server.MappedWindows("Quarnview").size(), 1u);
  // A wait of 0 ms only polls: no value means the first process is still running.
  EXPECT_FALSE(program.WaitExit(0ms).has_value()) << "the first instance ended";
}

TEST_F(ProgramTest, NextStartAfterAKilledInstanceRuns) {
  ASSERT_NE(StartMain(), None) << ReadFile(stderrPath);
  program.Signal(SIGKILL);
  program.WaitExit(kPromptly);
  // The server removes a killed client's windows only once it notices the closed connection, so
  // this polls for up to 100 x 10 ms. Otherwise a leftover window could pass for the new
  // instance's.
  for (int i = 0; i < 100 && !server.MappedWindows("Quarnview").empty(); ++i) Pause(10ms);
  EXPECT_NE(StartMain(), None) << "the dead instance still blocks the start";
}

struct CloseCase {
  const char* Name;
  // Each way gets the server, the process and the window, and uses the one it acts through.
  std::function<void(Xvfb&, Child&, Window)> Close;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.Name; }

class CloseTest : public ProgramTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, EndsTheProcessPromptlyWithStatusZero) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Pause(300ms);  // into the monitoring loop
  GetParam().Close(server, program, w);
  EXPECT_EQ(program.WaitExit(kPromptly), 0) << ReadFile(stderrPath);
}

// The last lambda turns each Name into the test's suffix, such as
// Ways/CloseTest.EndsTheProcessPromptlyWithStatusZero/Sigterm, so names must be unique and hold no
// spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Ways, CloseTest,
    ::testing::Values(CloseCase{"WmDeleteWindow", [](Xvfb& x, Child&, Window w) { x.SendDelete(w); }},
                      CloseCase{"Sigterm", [](Xvfb&, Child& c, Window) { c.Signal(SIGTERM); }},
                      CloseCase{"Sigint", [](Xvfb&, Child& c, Window) { c.Signal(SIGINT); }},
                      CloseCase{"Sighup", [](Xvfb&, Child& c, Window) { c.Signal(SIGHUP); }},
                      CloseCase{"ServerGone", [](Xvfb& x, Child&, Window) { x.Stop(); }}),
    [](const auto& info) { return std::string(info.param.Name); });

struct NoDisplayCase {
  const char* Name;
  const char* Env;  // "DISPLAY" alone unsets it
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.Name; }

// Not built on ProgramTest, since these cases need no display server of their own.
class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysWhyOnStderrAndExitsWithStatusOne) {
  const std::string err = TempPath("stderr");
  // The program's stderr goes to a file, which is read only after the wait for its exit.
  Child c = Child::Start(QUARNVIEW_BINARY, {GetParam().Env}, err);
  EXPECT_EQ(c.WaitExit(5s), 1);
  EXPECT_FALSE(ReadFile(err).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, NoDisplayTest,
                         ::testing::Values(NoDisplayCase{"Unset", "DISPLAY"}, NoDisplayCase{"Empty", "DISPLAY="},
                                           NoDisplayCase{"NoSuchServer", "DISPLAY=:4711"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace e2e
