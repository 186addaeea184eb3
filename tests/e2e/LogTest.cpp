// The activity log as a user gets it: Record and Stop write the header and
// about a line a second with the real figures, and a SIGTERM in the middle
// of a recording leaves only complete lines.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "Drive.h"
#include "LogRecords.h"
#include "Places.h"

namespace e2e {
namespace {

using namespace places;

struct Record {
  int Second = 0;  // of the day
  long FreeKb = 0;
};

// The lines after the header, each checked to be a whole record; the C.UTF-8
// locale groups no digits.
std::vector<Record> Records(const std::string& file) {
  static const std::regex line(
      R"(\[ (\d\d):(\d\d):(\d\d) \]\[ -?\d+% \]\[ (-?\d+) Кбайт \]\[ -?\d+ Кбайт \]\[ -?\d+ Кбайт \])");
  std::vector<Record> out;
  ForEachRecord(file, line, "the header", [&](const std::smatch& m) {
    out.push_back({std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]), std::stol(m[4])});
  });
  return out;
}

long MemAvailableKb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long value = 0;
  while (in >> key >> value) {
    if (key == "MemAvailable:") return value;
    in.ignore(64, '\n');
  }
  return -1;
}

class LogTest : public CopiedProgramTest {
 protected:
  // Clicks Record and waits for the log to appear; false when it never does.
  bool StartRecording(Window w) {
    ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
    return WaitUntil(kShortly, [&] { return FileExists(LogPath()); });
  }
};

TEST_F(LogTest, RecordThenStopWritesTheHeaderAndTheFigures) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  Pause(3s);
  ClickAt(server, w, kStp.CentreX(), kStp.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return PixelAt(server, w, kRecordFillX, kRecordFillY) != kRecordFill; }))
      << "Stop did not release Record";
  const long available = MemAvailableKb();
  const std::string file = ReadFile(LogPath());

  const std::vector<Record> records = Records(file);
  ASSERT_GE(records.size(), 2u) << file;
  EXPECT_NEAR(records.back().FreeKb, available, available / 10) << "MemAvailable is " << available << " kB";

  Pause(kShortly);
  EXPECT_EQ(ReadFile(LogPath()), file) << "lines came after Stop";
}

TEST_F(LogTest, SigtermWhileRecordingLeavesWholeLines) {
  constexpr std::size_t kLines = 3;
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return LineEnds(ReadFile(LogPath())) >= 2 + static_cast<int>(kLines); }))
      << ReadFile(LogPath());
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(2s), 0);

  // Whole lines only, and never two in one second: a line at once, then one
  // at the first sample a second or more after the last.
  const std::vector<Record> records = Records(ReadFile(LogPath()));
  ASSERT_GE(records.size(), kLines);
  for (std::size_t i = 1; i < records.size(); ++i)
    EXPECT_GE((records[i].Second - records[i - 1].Second + 86400) % 86400, 1) << "lines " << i << " and " << i + 1;
}

// A copy that the install step put in a bin/ (the marker beside it) records
// in the state directory; the same bin/ without the marker is a folder of
// the user's own, and the log goes next to the program.
TEST_F(LogTest, AnInstalledCopyRecordsInTheStateDirectory) {
  const struct {
    const char* What;
    bool Installed;
  } cases[] = {{"installed", true}, {"put in a bin/ by the user", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string prefix = dir.Path() + (c.Installed ? "/installed" : "/own");
    std::filesystem::create_directories(prefix + "/bin");
    std::filesystem::copy_file(dir.Path() + "/quarnview", prefix + "/bin/quarnview");
    if (c.Installed) {
      std::filesystem::create_directories(prefix + "/share/quarnview");
      std::ofstream(prefix + "/share/quarnview/installed") << "installed\n";
    }
    const std::string state = prefix + "/state";
    std::vector<std::string> env{"DISPLAY=" + server.Name(), "XDG_STATE_HOME=" + state, "LC_ALL=C.UTF-8"};
    env.insert(env.end(), kNoScaleSettings.begin(), kNoScaleSettings.end());
    program = Child::Start(prefix + "/bin/quarnview", env, stderrPath);
    Window w = None;
    ASSERT_TRUE(WaitUntil(kMapTimeout, [&] { return (w = FindClient(server, "Quarnview")) != None; }))
        << ReadFile(stderrPath);
    const std::string expected = c.Installed ? state + "/quarnview/monitor.log" : prefix + "/bin/monitor.log";
    ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
    EXPECT_TRUE(WaitUntil(kShortly, [&] { return FileExists(expected); })) << "no " << expected;
    EXPECT_EQ(FileExists(prefix + "/bin/monitor.log"), !c.Installed);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitExit(2s), 0);
  }
}

// Two Quarnviews started from one directory on two displays: the first to
// record keeps the file next to the program, the second records in the
// state directory, and neither breaks the other's lines.
TEST_F(LogTest, ASecondQuarnviewRecordsInTheStateDirectory) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  Xvfb other;
  ASSERT_TRUE(other.Ok()) << "the second Xvfb did not start";
  std::vector<std::string> env{"DISPLAY=" + other.Name(), "XDG_STATE_HOME=" + dir.Path() + "/state", "LC_ALL=C.UTF-8"};
  env.insert(env.end(), kNoScaleSettings.begin(), kNoScaleSettings.end());
  Child second = Child::Start(dir.Path() + "/quarnview", env, dir.Path() + "/second.err");
  const Window w2 = other.WaitForWindow("Quarnview", kMapTimeout);
  ASSERT_NE(w2, None) << ReadFile(dir.Path() + "/second.err");
  const std::string stateLog = dir.Path() + "/state/quarnview/monitor.log";
  ClickAt(other, w2, kRec.CentreX(), kRec.CentreY(), 1);
  ASSERT_TRUE(WaitUntil(kShortly, [&] { return FileExists(stateLog); })) << "the second recording has no log";
  Pause(3s);
  second.Signal(SIGTERM);
  program.Signal(SIGTERM);
  EXPECT_EQ(second.WaitExit(2s), 0);
  EXPECT_EQ(program.WaitExit(2s), 0);
  for (const std::string& path : {LogPath(), stateLog}) {
    SCOPED_TRACE(path);
    const std::string file = ReadFile(path);
    EXPECT_GE(Records(file).size(), 2u) << file;
  }
}

}  // namespace
}  // namespace e2e
