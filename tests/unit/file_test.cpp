// The numbered text files on Linux: what an open accepts at the path, a disk
// that fills in the middle of a line, a file whose name is gone; and the
// state directory the log falls back to.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "FileSizeLimit.h"
#include "ReadFile.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;

// TearDown closes this number alone; a test that opens another has to close it itself.
constexpr int kNumber = 3;

// Gives each test an empty directory named after the test, so different tests can run side by side
// without meeting in one log file.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("quarn-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run left behind, and also the previous row's files when a test calls
    // SetUp again between rows.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Runs after tests that have already closed the number, so FileClose has to accept one that
    // isn't open.
    platform::FileClose(kNumber);
    fs::remove_all(dir);
  }
  fs::path dir;
};

// Each row puts something else at the path, and a refused open must also leave what a link points
// to untouched.
TEST_F(FileTest, OpenTakesOnlyARegularFileAtThePath) {
  struct Case {
    const char* What;
    std::function<void(const fs::path&)> Make;
    bool Opens;
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&) {}, true},
      {"a file with lines", [](const fs::path& p) { std::ofstream(p) << "old\r\n"; }, true},
      {"a FIFO, which would wait for a reader", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       false},
      {"a link to a file", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "target", p); }, false},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere", p); }, false},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Called by hand so that each row starts from an empty directory; otherwise the FIFO or link
    // of one row would still be there for the next.
    SetUp();
    // Has contents so that an open which followed the link and emptied its target would show.
    std::ofstream(dir / "target") << "kept\n";
    const fs::path path = dir / "monitor.log";
    c.Make(path);
    ASSERT_EQ(platform::FileOpenOutput(kNumber, path.string()), c.Opens);
    EXPECT_EQ(platform::FileIsOpen(kNumber), c.Opens);
    if (c.Opens) {
      EXPECT_EQ(ReadFile(path), "") << "not emptied";
    }
    EXPECT_EQ(ReadFile(dir / "target"), "kept\n");
    // An open that followed the dangling link while creating files would make this one.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    platform::FileClose(kNumber);
  }
}

TEST_F(FileTest, AShortWriteIsCutBackToTheLastWholeLine) {
  const fs::path path = dir / "monitor.log";
  ASSERT_TRUE(platform::FileOpenOutput(kNumber, path.string()));
  ASSERT_TRUE(platform::FilePrintLine(kNumber, "первая"));
  const std::string first = "первая\r\n";  // the C locale writes UTF-8
  {
    // The first line takes 14 bytes, six letters of two bytes and the line end, so the limit is 17
    // and the next line breaks off inside its second letter.
    const FileSizeLimit full(first.size() + 3);  // room for half a Cyrillic letter and a bit
    EXPECT_FALSE(platform::FilePrintLine(kNumber, "вторая"));
    EXPECT_EQ(ReadFile(path), first);
    EXPECT_FALSE(platform::FilePrintLine(kNumber, "третья")) << "no room at all";
    EXPECT_EQ(ReadFile(path), first);
  }
  EXPECT_TRUE(platform::FilePrintLine(kNumber, "четвёртая")) << "room again";
  // The refused lines are not kept for later: only the line printed after the limit is lifted
  // follows the first.
  EXPECT_EQ(ReadFile(path), first + "четвёртая\r\n");
}

// Another program appending to the log, and a second recording (another
// Quarnview) that would open it too.
TEST_F(FileTest, ARecordingKeepsItsFileToItselfAndOverwritesNoOtherWriter) {
  const fs::path path = dir / "monitor.log";
  ASSERT_TRUE(platform::FileOpenOutput(kNumber, path.string()));
  ASSERT_TRUE(platform::FilePrintLine(kNumber, "first"));
  // The temporary stream closes at the end of this statement, so its bytes are in the file before
  // the next line is printed.
  std::ofstream(path, std::ios::app) << "another's\r\n";
  ASSERT_TRUE(platform::FilePrintLine(kNumber, "second"));
  EXPECT_EQ(ReadFile(path), "first\r\nanother's\r\nsecond\r\n") << "a line went in at an old end";

  constexpr int kOther = kNumber + 1;
  EXPECT_FALSE(platform::FileOpenOutput(kOther, path.string())) << "a second recording took the file";
  // The refusal has to come before any truncation, or the running recording would lose its lines.
  EXPECT_EQ(ReadFile(path), "first\r\nanother's\r\nsecond\r\n") << "the second recording emptied it";
  EXPECT_FALSE(platform::FileIsOpen(kOther));
  {
    // Room for two bytes more. The cut must go back to where this write began, which keeps the
    // other program's line as well.
    const FileSizeLimit full(ReadFile(path).size() + 2);
    EXPECT_FALSE(platform::FilePrintLine(kNumber, "cut short"));
  }
  EXPECT_EQ(ReadFile(path), "first\r\nanother's\r\nsecond\r\n") << "the part of a line was left";

  platform::FileClose(kNumber);
  ASSERT_TRUE(platform::FileOpenOutput(kOther, path.string())) << "closed, the file is free again";
  EXPECT_EQ(ReadFile(path), "");
  platform::FileClose(kOther);
}

TEST_F(FileTest, AFileNoNameLeadsToTakesNoLine) {
  const fs::path path = dir / "monitor.log";
  ASSERT_TRUE(platform::FileOpenOutput(kNumber, path.string()));
  ASSERT_TRUE(platform::FilePrintLine(kNumber, "line"));
  // Linux lets a process go on writing to an open file whose name is removed, so a plain write
  // would succeed here and the line would vanish unnoticed.
  fs::remove_all(dir);
  EXPECT_FALSE(platform::FilePrintLine(kNumber, "lost"));
  EXPECT_TRUE(platform::FileIsOpen(kNumber)) << "the caller closes it";
}

TEST_F(FileTest, AStateDirectoryTooLongToMakeLeavesNothingHalfMade) {
  std::string deep = (dir / "deep").string();
  while (deep.size() < 5000) deep += "/a";
  struct Case {
    const char* What;
    std::string Base;
    bool Made;
  };
  const Case cases[] = {
      {"a path beyond the system's limit", deep, false},
      {"a name beyond the system's limit", (dir / "new" / std::string(300, 'x')).string(), false},
      {"a path that fits", (dir / "new").string(), true},
  };
  // The row that fits must stay last, since it leaves "new" in place and the rows before it expect
  // none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    setenv("XDG_STATE_HOME", c.Base.c_str(), 1);
    const std::string made = platform::StateDirectory();
    // The environment belongs to the whole process, so the variable goes before any check can end
    // the row.
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(made, c.Made ? c.Base + "/quarnview" : "");
    EXPECT_EQ(fs::is_directory(made), c.Made);
    EXPECT_EQ(fs::exists(dir / "deep"), false);
    // In the second row only the last name is too long, so "new" could be made before the failure;
    // it must not be left behind.
    EXPECT_EQ(fs::exists(dir / "new"), c.Made);
  }
}

}  // namespace
