// The Windows program's log under wine: Record, Pause and Stop write
// monitor.log next to the .exe in code page 1251 with CR LF; a Quarnview of
// another prefix leaves it alone; where the .exe's folder cannot take it, it
// goes to the system's local app data folder; every way of closing leaves it
// closed on a whole line; the figures come from the
// Windows 9x counters where the registry has them and follow the processor's
// load through the NT calls where it has none.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "LogRecords.h"
#include "Places.h"
#include "WineProgram.h"

namespace e2e {
namespace {

using namespace places;

constexpr Box kPas{422, 246, 21, 13};

struct Record {
  int Cpu = 0;
  std::string MemOs;  // as written, the no-break spaces of the Russian locale kept
};

// The lines after the header, each checked to be a whole record.
std::vector<Record> Records(const std::string& bytes) {
  static const std::regex line(
      "\\[ \\d{1,2}:\\d\\d:\\d\\d \\]\\[ (\\d+)% \\]\\[ [\\d\u00A0]+ Кбайт \\]\\[ ([\\d\u00A0]+) Кбайт \\]"
      "\\[ [\\d\u00A0]+ Кбайт \\]");
  std::vector<Record> out;
  ForEachRecord(FromCp1251(bytes), line, "the header in code page 1251",
                [&](const std::smatch& m) { out.push_back({std::stoi(m[1]), m[2]}); });
  return out;
}

class WineLogTest : public WineProgramTest {
 protected:
  bool StartRecording(Window w) {
    ClickAt(server, w, kRec.CentreX(), kRec.CentreY(), 1);
    return WaitUntil(kSlowly, [&] { return FileExists(LogPath()); });
  }
  void Click(Window w, const Box& b) { ClickAt(server, w, b.CentreX(), b.CentreY(), 1); }
  // Counters under HKEY_DYN_DATA\PerfStats\StatData, as Windows 9x keeps them.
  void SetCounters(const std::string& values) {
    const std::string file = dir.Path() + "/counters.reg";
    std::ofstream(file) << "REGEDIT4\r\n\r\n[HKEY_DYN_DATA\\PerfStats\\StatData]\r\n" << values;
    ASSERT_EQ(RunInPrefix("regedit /s 'Z:" + file + "'"), 0);
  }
};

TEST_F(WineLogTest, RecordPauseAndStopWriteAnsiLinesNextToTheExe) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  Pause(2500ms);
  Click(w, kPas);
  Pause(500ms);       // a line may be on its way
  const std::string paused = ReadFile(LogPath());
  Pause(1500ms);
  EXPECT_EQ(ReadFile(LogPath()), paused) << "lines came while paused";
  Click(w, kPas);  // and on again
  Pause(2000ms);
  Click(w, kStp);
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return PixelAt(server, w, kRecordFillX, kRecordFillY) != kRecordFill; }))
      << "Stop did not release Record";
  const std::string file = ReadFile(LogPath());
  EXPECT_GT(file.size(), paused.size()) << "no lines after the pause";
  EXPECT_GE(Records(file).size(), 3u) << FromCp1251(file);
  Pause(1500ms);
  EXPECT_EQ(ReadFile(LogPath()), file) << "lines came after Stop";
}

// A second wine prefix is a second system: its wineserver knows nothing of
// the first one's share modes. A Quarnview started there from the same
// folder finds the file locked, records in its own local app data folder,
// and leaves the first recording's file as it is.
TEST_F(WineLogTest, AQuarnviewOfAnotherPrefixLeavesTheRecordingAlone) {
  const std::string otherLog = LocalAppData(QUARN_WINEPREFIX_OTHER) + "/Quarnview/monitor.log";
  std::filesystem::remove(otherLog);  // one of an earlier run
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return LineEnds(ReadFile(LogPath())) >= 3; })) << "no first line";
  Xvfb other;
  ASSERT_TRUE(other.Ok()) << "the second Xvfb did not start";
  const std::string otherErr = dir.Path() + "/other.err";
  Child second = Child::Start(QUARN_WINE_RUN_OTHER, {"DISPLAY=" + other.Name()}, otherErr, {exeDir + "/quarnview.exe"});
  const Window w2 = WaitForMain(other);
  ASSERT_NE(w2, None) << ReadFile(otherErr);
  const std::string before = ReadFile(LogPath());
  ClickAt(other, w2, kRec.CentreX(), kRec.CentreY(), 1);
  const bool elsewhere = WaitUntil(kSlowly, [&] { return FileExists(otherLog); });
  Pause(2500ms);
  other.SendDelete(w2);
  server.SendDelete(w);
  EXPECT_EQ(second.WaitExit(10s), 0) << ReadFile(otherErr);
  EXPECT_EQ(program.WaitExit(10s), 0) << ReadFile(stderrPath);
  EXPECT_TRUE(elsewhere) << "the second recording has no log in its own prefix";
  const std::string file = ReadFile(LogPath());
  EXPECT_EQ(file.compare(0, before.size(), before), 0) << "the first recording's lines were emptied:\n"
                                                        << FromCp1251(file);
  EXPECT_GE(Records(file).size(), 3u);
  if (elsewhere) {
    EXPECT_GE(Records(ReadFile(otherLog)).size(), 1u);
  }
}

// %LOCALAPPDATA% is a variable that whoever starts the program may set to
// anything; the log's fallback is still the local app data folder the
// system knows. The folder next to the .exe cannot take the log here (a
// directory holds its name), and in it "file" is a file and "relative" a
// folder. wine sets the variable from the prefix in the first program it
// starts, so a batch file sets it for the program it runs.
struct LocalAppDataCase {
  const char* Name;
  const char* Value;  // as the batch file sets it: %~dp0 is the .exe's folder, also the current one
};

void PrintTo(const LocalAppDataCase& c, std::ostream* os) { *os << c.Name; }

class WineLocalAppDataTest : public WineLogTest, public ::testing::WithParamInterface<LocalAppDataCase> {};

TEST_P(WineLocalAppDataTest, TheFallbackIsTheSystemsLocalAppDataFolder) {
  const std::string log = LocalAppData(QUARN_WINEPREFIX) + "/Quarnview/monitor.log";
  std::filesystem::remove(log);  // one of an earlier case
  std::filesystem::create_directory(LogPath());
  std::filesystem::create_directory(exeDir + "/relative");
  std::ofstream(exeDir + "/file") << "not a folder\r\n";
  std::ofstream(exeDir + "/run.bat") << "@cd /d \"%~dp0\"\r\n@set \"LOCALAPPDATA=" << GetParam().Value
                                     << "\"\r\n@\"%~dp0quarnview.exe\"\r\n";
  std::string batch = "Z:" + exeDir + "/run.bat";
  std::replace(batch.begin(), batch.end(), '/', '\\');
  program = Child::Start(QUARN_WINE_RUN, {"DISPLAY=" + server.Name()}, stderrPath, {"cmd", "/c", batch});
  const Window w = WaitForMain(server);
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  Click(w, kRec);
  EXPECT_TRUE(WaitUntil(kSlowly, [&] { return FileExists(log); })) << "no " << log;
  Pause(1500ms);
  server.SendDelete(w);
  EXPECT_EQ(program.WaitExit(10s), 0) << ReadFile(stderrPath);
  EXPECT_GE(Records(ReadFile(log)).size(), 1u);
  EXPECT_FALSE(FileExists(exeDir + "/relative/Quarnview")) << "made under the current folder";
}

INSTANTIATE_TEST_SUITE_P(Values, WineLocalAppDataTest,
                         ::testing::Values(LocalAppDataCase{"AFolderNotThere", "%~dp0missing"},
                                           LocalAppDataCase{"AFile", "%~dp0file"},
                                           LocalAppDataCase{"ARelativePath", "relative"}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct CloseCase {
  const char* Name;
  void (*Close)(Xvfb&, Window);
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.Name; }

class WineCloseTest : public WineLogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WineCloseTest, EndsWithStatusZeroAndTheLogClosedOnAWholeLine) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  Pause(1500ms);
  GetParam().Close(server, w);
  EXPECT_EQ(program.WaitExit(10s), 0) << ReadFile(stderrPath);
  EXPECT_GE(Records(ReadFile(LogPath())).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WineCloseTest,
    ::testing::Values(
        CloseCase{"CloseButton", [](Xvfb& x, Window w) { ClickAt(x, w, kExt.CentreX(), kExt.CentreY(), 1); }},
        CloseCase{"WmClose", [](Xvfb& x, Window w) { x.SendDelete(w); }},
        CloseCase{"EndSession", [](Xvfb&, Window) { RunInPrefix("wineboot --end-session"); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The system's move loop holds the monitor still until it ends; a request to
// close ends it, and then the program, with the log closed, while the button
// is still held. Under a window manager wine hands the move to it and waits
// for the release in a loop of its own, which nothing else ends.
class WineHeldDragTest : public WineLogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WineHeldDragTest, AHeldDragStandsTheLoopStillAndAClosingEndsIt) {
  if (GetParam()) {
    ASSERT_TRUE(StartWindowManager()) << "openbox did not take over: " << ReadFile(dir.Path() + "/openbox.err");
  }
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return LineEnds(ReadFile(LogPath())) >= 3; })) << "no first line";
  const Geometry before = server.GeometryOf(w);
  server.MovePointer(before.X + kSkinX, before.Y + kSkinY);
  server.Press(1);
  Pause(300ms);
  server.MovePointer(before.X + kSkinX + 10, before.Y + kSkinY + 5);
  const bool dragged = WaitUntil(kSlowly, [&] { return server.GeometryOf(w).X == before.X + 10; });
  const int lines = LineEnds(ReadFile(LogPath()));
  Pause(1500ms);
  const int linesLater = LineEnds(ReadFile(LogPath()));
  const auto asked = std::chrono::steady_clock::now();
  server.SendDelete(w);
  // A second for the program and as much again for wine to take the process down.
  const std::optional<int> status = program.WaitExit(2s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  server.Release(1);
  EXPECT_TRUE(dragged) << "no drag";
  EXPECT_EQ(linesLater, lines) << "the loop ran during the drag";
  EXPECT_EQ(status, 0) << "the close did not end the drag and the program while the button was held";
  std::printf("ended %.2f s after the close\n", seconds);
  EXPECT_GE(Records(ReadFile(LogPath())).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Managers, WineHeldDragTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

TEST_F(WineLogTest, TheWindows9xCountersAreLoggedWhereTheRegistryHasThem) {
  SetCounters("\"KERNEL\\\\CPUUsage\"=dword:00000025\r\n\"VMM\\\\cpgLocked\"=dword:003E8000\r\n");
  const Window w = StartMain();
  const bool mapped = w != None;
  if (mapped && StartRecording(w)) Pause(2500ms);
  if (mapped) Click(w, kStp);
  SetCounters("\"KERNEL\\\\CPUUsage\"=-\r\n\"VMM\\\\cpgLocked\"=-\r\n");
  ASSERT_TRUE(mapped) << ReadFile(stderrPath);
  const std::vector<Record> records = Records(ReadFile(LogPath()));
  ASSERT_GE(records.size(), 2u);
  for (const Record& r : records) {
    EXPECT_EQ(r.Cpu, 37);
    EXPECT_EQ(r.MemOs, "4\u00A0000");  // 4,096,000 bytes in kilobytes
  }
}

TEST_F(WineLogTest, WithoutThemTheCpuColumnFollowsTheLoad) {
  const Window w = StartMain();
  ASSERT_NE(w, None) << ReadFile(stderrPath);
  ASSERT_TRUE(StartRecording(w)) << "no " << LogPath();
  ASSERT_EQ(std::system(("stress-ng --cpu 0 --timeout 4s >'" + dir.Path() + "/stress.out' 2>&1").c_str()), 0);
  Click(w, kStp);
  ASSERT_TRUE(WaitUntil(kSlowly, [&] { return PixelAt(server, w, kRecordFillX, kRecordFillY) != kRecordFill; }));
  const std::vector<Record> records = Records(ReadFile(LogPath()));
  ASSERT_GE(records.size(), 3u);
  int highest = 0;
  for (const Record& r : records) highest = std::max(highest, r.Cpu);
  // The figure is the whole machine's, while stress-ng loads only the cores
  // this test may run on (a CI runner can be given a share of the host).
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  ASSERT_GT(online, 0);
  EXPECT_GE(highest, 80 * CPU_COUNT(&allowed) / online) << "every core this test may use was busy";
}

}  // namespace
}  // namespace e2e
