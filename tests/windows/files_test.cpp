// Numbered files on Windows: lines in the ANSI code page with CR LF, paths
// the code page cannot spell, a file another recording holds, what counts as
// a file to write, and the per-user fallback directory. Run under a Russian locale (code page 1251).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ReadFile.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 1251u) << "these cases expect the Russian ANSI code page";
    dir = fs::temp_directory_path() / ("quarn-files-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    platform::FileClose(2);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(FilesTest, LinesGoOutInTheAnsiCodePageWithCrLf) {
  // A directory whose name code page 1251 cannot spell.
  const fs::path sub = dir / fs::path(u8"журнал-\u00C6\u03A9");
  fs::create_directories(sub);
  const fs::path file = sub / "monitor.log";
  ASSERT_TRUE(platform::FileOpenOutput(2, Utf8(file)));
  ASSERT_TRUE(platform::FilePrintLine(2, "[ 5% ][ 0 Кбайт ]"));
  ASSERT_TRUE(platform::FilePrintLine(2, "\u00C6 \u00A0"));  // Æ is not in 1251; the no-break space is
  platform::FileClose(2);
  EXPECT_EQ(ReadFile(file), "[ 5% ][ 0 \xCA\xE1\xE0\xE9\xF2 ]\r\n? \xA0\r\n");
}

TEST_F(FilesTest, OpenEmptiesAndRefusesANumberInUse) {
  const fs::path file = dir / "monitor.log";
  std::ofstream(file) << "an older recording\r\n";
  ASSERT_TRUE(platform::FileOpenOutput(2, Utf8(file)));
  EXPECT_TRUE(platform::FileIsOpen(2));
  EXPECT_FALSE(platform::FileOpenOutput(2, Utf8(dir / "other.log")));
  EXPECT_EQ(ReadFile(file), "");
  platform::FileClose(2);
  platform::FileClose(2);  // a closed number does nothing
  EXPECT_FALSE(platform::FileIsOpen(2));
  EXPECT_FALSE(platform::FilePrintLine(2, "nothing open"));
}

// Another Quarnview recording to the same place gets no share of the file.
TEST_F(FilesTest, ARecordingKeepsItsFileToItself) {
  const fs::path file = dir / "monitor.log";
  ASSERT_TRUE(platform::FileOpenOutput(2, Utf8(file)));
  ASSERT_TRUE(platform::FilePrintLine(2, "first"));
  EXPECT_FALSE(platform::FileOpenOutput(3, Utf8(file))) << "a second recording took the file";
  EXPECT_EQ(ReadFile(file), "first\r\n") << "the second recording emptied it";
  ASSERT_TRUE(platform::FilePrintLine(2, "second"));
  EXPECT_EQ(ReadFile(file), "first\r\nsecond\r\n");
  platform::FileClose(2);
  ASSERT_TRUE(platform::FileOpenOutput(3, Utf8(file))) << "closed, the file is free again";
  platform::FileClose(3);
}

// Another system sharing the folder (a second wine prefix, another machine
// on a network share) shows its recording only by a byte-range lock: a
// locked file is not emptied, and it is free again once unlocked.
TEST_F(FilesTest, AFileLockedByAnotherSystemIsLeftAlone) {
  const fs::path file = dir / "monitor.log";
  std::ofstream(file, std::ios::binary) << "another system's recording\r\n";
  const HANDLE other = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole));
  EXPECT_FALSE(platform::FileOpenOutput(2, Utf8(file))) << "a locked file was taken";
  CloseHandle(other);
  EXPECT_EQ(ReadFile(file), "another system's recording\r\n") << "the locked file was emptied";
  EXPECT_TRUE(platform::FileOpenOutput(2, Utf8(file))) << "unlocked, the file is free again";
}

TEST_F(FilesTest, OnlyAPlainFileIsWritten) {
  for (const std::string& path : {Utf8(dir), Utf8(dir / "NUL"), Utf8(dir / "missing" / "monitor.log")})
    EXPECT_FALSE(platform::FileOpenOutput(2, path)) << path;
}

// The state directory is Quarnview in the local application data folder
// the system knows, whatever %LOCALAPPDATA% says: the variable may name a
// folder not there, a file, or a path relative to the current directory.
TEST_F(FilesTest, TheStateDirectoryIsQuarnviewInTheSystemsLocalAppData) {
  wchar_t real[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", real, MAX_PATH), 0u) << "the session sets it";
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
  fs::create_directories(dir / "relative");
  std::ofstream(dir / "file") << "not a folder\n";
  const struct {
    const char* What;
    std::wstring Value;
  } cases[] = {{"a folder not there", (dir / "missing").wstring()},
               {"a file", (dir / "file").wstring()},
               {"a relative path", L"relative"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    SetEnvironmentVariableW(L"LOCALAPPDATA", c.Value.c_str());
    EXPECT_EQ(platform::StateDirectory(), Utf8(fs::path(real) / "Quarnview"));
  }
  SetEnvironmentVariableW(L"LOCALAPPDATA", real);
  SetCurrentDirectoryW(current);
  EXPECT_TRUE(fs::is_directory(fs::path(real) / "Quarnview"));
  EXPECT_FALSE(fs::exists(dir / "relative" / "Quarnview")) << "made under the current directory";
}

TEST(ProgramDirectoryTest, HoldsTheExecutableAndEndsInNoSeparator) {
  const std::string dir = platform::AppPath();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '\\');
  EXPECT_EQ(platform::PathSeparator(), '\\');
  EXPECT_TRUE(fs::exists(fs::u8path(dir) / "quarn_windows_tests.exe")) << dir;
}

}  // namespace
