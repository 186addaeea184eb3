// The activity log: Record / Pause / Stop as one state table, the file's
// exact bytes, the pace of its lines, and what happens when it cannot be written.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "ReadFile.h"
#include "app/modMain.h"
#include "log/ActivityLog.h"
#include "platform/shared/Digits.h"

namespace {

namespace fs = std::filesystem;

// Overlapping matches count too, since each search resumes one character past the last hit: "aa"
// is found twice in "aaa". The tests look only for "\r\n" and the title line, which cannot overlap
// themselves.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The file's exact opening bytes: two lines, each closed by CRLF. A log holding n records
// therefore has n + 2 line ends, which is why the pace test subtracts 2.
const std::string kHeader =
    "Журнал записи монитора.\r\n"
    "[Время][Использование процессора][Свободно физической памяти][Память, используемая ОС][Размер файла "
    "подкачки]\r\n";

// Gives each test a scratch directory with two places for the log: "app", which exists and is
// tried first, and "state", the fallback named by XDG_STATE_HOME. The failure tests break one or
// both of them before they press Record.
class LogTest : public MainWindowTest {
 protected:
  // The random seed and the test's name keep tests in parallel processes apart, and the first
  // remove_all clears what an aborted run left. "state" is deliberately not created: the log has
  // to make it on demand, and some tests put a plain file in its place.
  void SetUp() override {
    MainWindowTest::SetUp();
    dir = fs::temp_directory_path() / ("quarn-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "app");
    modMain::AppDir = (dir / "app").string() + "/";
    setenv("XDG_STATE_HOME", (dir / "state").string().c_str(), 1);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    fs::remove_all(dir);
    unsetenv("XDG_STATE_HOME");
  }
  fs::path LogPath() const { return dir / "app" / "monitor.log"; }
  std::string Log() const { return ReadFile(LogPath()); }
  // Compares the native picture handles, not pixels: a button shows a state when it holds the very
  // picture kept in that state's store image.
  bool Shows(const platform::Image& button, const platform::Image& store) const {
    return button.GetPicture().Native() == store.GetPicture().Native();
  }

  fs::path dir;
};

TEST_F(LogTest, ButtonsFollowTheStateTable) {
  // The values index the buttons array in the loop below, so both must keep the same order.
  enum Button { Rec, Pas, Stp };
  struct Case {
    const char* From;
    std::vector<Button> Setup;
    Button Press;
    int16_t Recording, Paused, LogActive;
    bool RecEngaged, PasEngaged, Open;
    int Headers;
  };
  // Record pressed while recording only releases the button: LogActive and the open file stay as
  // they were, hence "released, logging" after {Rec, Rec} and "released, silent" after {Rec, Pas,
  // Rec}. Pause does nothing in the idle and released states. Stop closes the file and clears all
  // three flags from whichever state it is pressed in. Flags are -1 for true and 0 for false.
  const Case cases[] = {
      {"idle", {}, Rec, -1, 0, -1, true, false, true, 1},
      {"idle", {}, Pas, 0, 0, 0, false, false, false, 0},
      {"idle", {}, Stp, 0, 0, 0, false, false, false, 0},
      {"recording", {Rec}, Rec, 0, 0, -1, false, false, true, 1},
      {"recording", {Rec}, Pas, -1, -1, 0, true, true, true, 1},
      {"recording", {Rec}, Stp, 0, 0, 0, false, false, false, 1},
      {"paused", {Rec, Pas}, Rec, 0, 0, 0, false, false, true, 1},
      {"paused", {Rec, Pas}, Pas, -1, 0, -1, true, false, true, 1},
      {"paused", {Rec, Pas}, Stp, 0, 0, 0, false, false, false, 1},
      {"released, logging", {Rec, Rec}, Rec, -1, 0, -1, true, false, true, 2},  // not emptied: a second header
      {"released, logging", {Rec, Rec}, Pas, 0, 0, -1, false, false, true, 1},
      {"released, logging", {Rec, Rec}, Stp, 0, 0, 0, false, false, false, 1},
      {"released, silent", {Rec, Pas, Rec}, Rec, -1, 0, -1, true, false, true, 2},
      {"released, silent", {Rec, Pas, Rec}, Pas, 0, 0, 0, false, false, true, 1},
      {"released, silent", {Rec, Pas, Rec}, Stp, 0, 0, 0, false, false, false, 1},
  };
  // Each row relies on Restart() for an empty directory as well as a new window: the second row
  // expects no header right after the first row has written one.
  for (const Case& c : cases) {
    Restart();
    platform::Image* buttons[] = {&form->imgRec, &form->imgPas, &form->imgStp};
    for (Button b : c.Setup) Click(*buttons[b]);
    Click(*buttons[c.Press]);
    const std::string where = std::string(c.From) + " + button " + std::to_string(c.Press);
    EXPECT_EQ(form->State.Recording, c.Recording) << where;
    EXPECT_EQ(form->State.Paused, c.Paused) << where;
    EXPECT_EQ(form->State.LogActive, c.LogActive) << where;
    EXPECT_TRUE(Shows(form->imgRec, c.RecEngaged ? form->imgRecBg : form->imgRecUp)) << where;
    EXPECT_TRUE(Shows(form->imgPas, c.PasEngaged ? form->imgPasBg : form->imgPasUp)) << where;
    EXPECT_EQ(platform::FileIsOpen(1), c.Open) << where;
    EXPECT_EQ(Count(Log(), "Журнал записи монитора."), c.Headers) << where;
  }
}

// A right click on a held Record button leaves Recording true, yet the button ends on its released
// picture. Picture and state may thus differ, and a test of the state must read form->State rather
// than the button.
TEST_F(LogTest, OtherButtonsOnlySwapPictures) {
  Click(form->imgRec);
  Click(form->imgRec, 2);  // right button: pressed, then released, and nothing starts or stops
  EXPECT_EQ(form->State.Recording, VbTrue);
  EXPECT_TRUE(Shows(form->imgRec, form->imgRecUp));
  // The point lies over imgRec. Only the press is queued, with no release after it, so the pressed
  // picture must still be there when the events have been handled.
  hb->QueueMouse(platform::InputEvent::Kind::MouseDown, *form, 402, 249, 1);
  platform::DoEvents();
  EXPECT_TRUE(Shows(form->imgRec, form->imgRecDn));
}

// Samples fall on every seventh iteration (7 x 80 ms = 0.56 s), and a line needs a full second
// since the last one. So lines come at 0, 1.12 and 2.24 s; the next would be due at 3.36 s, past
// the 3.2 s run.
TEST_F(LogTest, LinesComeAtSamplingTicksAtLeastASecondApart) {
  Click(form->imgRec);
  hb->Perf.CpuUsage = 5;
  Run(40);  // 3.2 s of 80 ms iterations
  const std::string log = Log();
  // rfind from position 0 can match only at the very start, so this checks that the log begins
  // with the header.
  ASSERT_EQ(log.rfind(kHeader, 0), 0u);
  const int lines = Count(log, "\r\n") - 2;
  EXPECT_EQ(lines, 3);  // the first sample, then every 1.12 s (two 0.56 s samples)
  // 512000 is 500 MiB in kilobytes (500 x 1024). The digits stand ungrouped, so this expects a
  // locale without a thousands separator.
  EXPECT_NE(log.find("][ 5% ][ 512000 Кбайт ][ 0 Кбайт ][ 0 Кбайт ]\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

// Twenty iterations last 1.6 s, long enough for a second line had logging been on. The file is
// open in both states, so the header alone proves that LogActive is what holds the lines back.
TEST_F(LogTest, NoLinesWhilePausedOrReleasedSilent) {
  for (bool thenRecordAgain : {false, true}) {  // paused, then released silent
    Restart();
    Click(form->imgRec);
    Click(form->imgPas);
    if (thenRecordAgain) Click(form->imgRec);
    Run(20);
    EXPECT_EQ(Log(), kHeader) << thenRecordAgain;
  }
}

// The header is written by the click itself, records only by the loop. Stop closes the file before
// the loop has run once, so the samples that follow have nowhere to go.
TEST_F(LogTest, RecordThenStopBeforeTheNextSampleHoldsTheHeaderOnly) {
  Click(form->imgRec);
  Click(form->imgStp);
  Run(3);
  EXPECT_EQ(Log(), kHeader);
}

// Each case spoils the first choice in its own way, and the header must then turn up under
// "state". A FIFO would block a plain open for writing until a reader came, and a link would lead
// the log into another file, so neither may be used as the log.
TEST_F(LogTest, AnUnusableProgramDirectoryOrLogFileFallsBackToTheStateDirectory) {
  struct Case {
    const char* What;
    // Returns void because the ASSERT_ macros need it. A failed ASSERT_ leaves only the lambda,
    // and the loop body goes on.
    std::function<void(const fs::path& log)> Make;
  };
  const Case cases[] = {
      {"no such directory", [](const fs::path& log) { fs::remove_all(log.parent_path()); }},
      {"a FIFO", [](const fs::path& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
      {"a link to a file", [](const fs::path& log) { fs::create_symlink(log.parent_path() / "target", log); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    // Written before the case is set up, so that the link has something to point at. If the log
    // were written through the link, "kept" would be lost.
    std::ofstream(dir / "app" / "target") << "kept\n";
    c.Make(LogPath());
    Click(form->imgRec);
    EXPECT_EQ(form->State.Recording, VbTrue);
    EXPECT_EQ(ReadFile(dir / "state" / "quarnview" / "monitor.log"), kHeader);
    // The first case has removed "app" altogether, and the target with it.
    if (fs::exists(dir / "app")) {
      EXPECT_EQ(ReadFile(dir / "app" / "target"), "kept\n");
    }
  }
}

// Both places fail here: "app" is removed, and the fallback is either beneath a plain file, where
// no directory can be made, or is itself a FIFO. The press must leave no trace in the state, only
// a message on the strip.
TEST_F(LogTest, NowhereToWriteLeavesRecordReleasedAndSaysSo) {
  const std::function<void()> blocks[] = {
      [&] { std::ofstream(dir / "state") << "a file where the directory should be"; },
      [&] {
        fs::create_directories(dir / "state" / "quarnview");
        ASSERT_EQ(mkfifo((dir / "state" / "quarnview" / "monitor.log").c_str(), 0600), 0);
      },
  };
  // Restart() has to come before the block is set up: the first block leaves "state" as a plain
  // file, and the second could not create directories beneath it.
  for (const auto& blockStateDirectory : blocks) {
    Restart();
    fs::remove_all(dir / "app");
    blockStateDirectory();
    Click(form->imgRec);
    EXPECT_EQ(form->State.Recording, VbFalse);
    EXPECT_EQ(form->State.LogActive, VbFalse);
    EXPECT_TRUE(Shows(form->imgRec, form->imgRecUp));
    EXPECT_FALSE(platform::FileIsOpen(1));
    EXPECT_TRUE(StripShows(activity_log::kCannotCreate));
  }
}

// Room is the file size allowed, in bytes. Ten bytes end inside the header's first line, so
// nothing is kept; the header's size plus ten ends inside the first record, so the header is kept
// whole. In both cases the cut line must be taken back out of the file.
TEST_F(LogTest, AFullDiskEndsTheRecordingVisiblyWithOnlyWholeLinesKept) {
  struct Case {
    const char* What;
    rlim_t Room;
    std::string Kept;
  };
  const Case cases[] = {
      {"in the header", 10, ""},
      {"in the first line", kHeader.size() + 10, kHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    {
      // The limit lives only in this block, so it is gone before the checks read the log.
      const FileSizeLimit full(c.Room);
      Click(form->imgRec);
      Run(3);
    }
    EXPECT_EQ(form->State.Recording, VbFalse);
    EXPECT_EQ(form->State.LogActive, VbFalse);
    EXPECT_FALSE(platform::FileIsOpen(1));
    EXPECT_TRUE(StripShows(activity_log::kWriteFailed));
    EXPECT_EQ(Log(), c.Kept);
  }
}

// On POSIX a deleted file that is still open accepts writes without an error, so a successful
// write alone proves nothing: the log has to notice that its file is gone. The first line comes in
// iteration 0 and the next is due in iteration 14, which the 2 + 15 iterations cover.
TEST_F(LogTest, ALogWhoseDirectoryIsDeletedEndsTheRecordingVisibly) {
  Click(form->imgRec);
  Run(2);
  fs::remove_all(dir / "app");
  Run(15);
  EXPECT_EQ(form->State.Recording, VbFalse);
  EXPECT_FALSE(platform::FileIsOpen(1));
  EXPECT_TRUE(StripShows(activity_log::kWriteFailed));
}

// Whether the failure comes at Record or in a later tick, the live readout
// does not print over its message, nor does the panel wipe it; the next move
// into a plot's zone brings the readout back.
TEST_F(LogTest, AFailureMessageStaysUntilThePointerComesBackToAPlot) {
  struct Case {
    const char* What;
    std::function<void()> Fail;
    const char* Message;
  };
  // The first case fails inside the click, with both places unusable. The second starts well and
  // loses its directory, so its failure comes only with the next line due, within the 15
  // iterations run below.
  const Case cases[] = {
      {"at Record",
       [&] {
         fs::remove_all(dir / "app");
         std::ofstream(dir / "state") << "a file where the directory should be";
         Click(form->imgRec);
       },
       activity_log::kCannotCreate},
      {"in a tick",
       [&] {
         Click(form->imgRec);
         Run(2);
         fs::remove_all(dir / "app");
       },
       activity_log::kWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Restart();
    form->imgDesk.Move(140, 420, 6810, 3150);
    // The pointer rests on a plot before the failure, so the live readout is on and would
    // overwrite the message at a following tick if nothing held it back.
    MoveOver(form->picProc, 600, 500);
    c.Fail();
    Run(15);
    EXPECT_TRUE(StripShows(c.Message));
    // Moving over the panel normally empties the strip, as the last check of this loop shows.
    // While a failure message stands, neither that move nor a press on the window may do so.
    MoveOver(form->imgDesk, 30, 30);
    form->MouseDown(platform::MouseArgs{1, 0, 10, 10});
    Run(2);
    EXPECT_TRUE(StripShows(c.Message));
    // Entering a plot ends the message's hold: the readout returns, and from then on the panel
    // clears the strip again.
    MoveOver(form->picMem, 600, 500);
    EXPECT_TRUE(StripStartsWith("Свободно физической памяти: "));
    MoveOver(form->imgDesk, 30, 30);
    EXPECT_TRUE(StripShows("")) << "the panel clears the readout as before";
  }
}

TEST_F(LogTest, ARecordingThatStartsWipesAnEarlierFailureMessage) {
  fs::remove_all(dir / "app");
  std::ofstream(dir / "state") << "a file where the directory should be";
  Click(form->imgRec);
  ASSERT_TRUE(StripShows(activity_log::kCannotCreate));
  // "app" is still missing, but with the plain file out of the way the fallback directory can be
  // made, so the second press succeeds there.
  fs::remove(dir / "state");
  Click(form->imgRec);
  EXPECT_EQ(form->State.Recording, VbTrue);
  EXPECT_TRUE(StripShows(""));
}

// Spaces around the time are trimmed before the brackets add their own. Bytes become kilobytes by
// division that drops the fraction towards zero: 12345 x 1024 + 1023 gives 12345, 1023 gives 0,
// and -1500 gives -1 rather than -2. The locale is set first because the digits would otherwise
// follow its grouping.
TEST(LogFormatTest, RecordLineColumnsAndKilobytes) {
  std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_EQ(activity_log::RecordLine(" 14:05:09 ", 37, 12345 * 1024 + 1023, 1023, -1500),
            "[ 14:05:09 ][ 37% ][ 12345 Кбайт ][ 0 Кбайт ][ -1 Кбайт ]");
  EXPECT_EQ(activity_log::RecordLine("x", 5, 0, 0, 0), "[ x ][ 5% ][ 0 Кбайт ][ 0 Кбайт ][ 0 Кбайт ]");
  EXPECT_EQ(activity_log::HeaderText() + "\r\n", kHeader);
}

// Locales whose numbers group with a separator, generated for the test.
class GroupedLocaleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each test process makes its own: test cases run in parallel processes.
    root = fs::temp_directory_path() / ("quarn-locales-" + std::to_string(::getpid()));
    fs::create_directories(root);
  }
  // glibc looks for compiled locales in the directory LOCPATH names, so this must be set before a
  // test calls setlocale with one of the generated names.
  void SetUp() override { setenv("LOCPATH", root.c_str(), 1); }
  // The locale belongs to the whole process; left in place, it would change the digits and bytes
  // that later tests expect.
  void TearDown() override {
    std::setlocale(LC_ALL, "C.UTF-8");
    unsetenv("LOCPATH");
  }
  static void TearDownTestSuite() { fs::remove_all(root); }

  // Whether the locales could be made, each on its first use: "ru.KOI8-R"
  // from the system's ru_RU source, "th.TIS-620" from th_TH's, others from
  // the fixtures' sources.
  static bool Have(std::initializer_list<std::string> names) {
    // A name must hold a dot: "ru.CP1251" splits into the language "ru" and the charset "CP1251",
    // and compiles the source ru_RU into root/ru.CP1251. A locale already there is reused by later
    // tests.
    for (const std::string& name : names) {
      const std::size_t dot = name.find('.');
      const std::string language = name.substr(0, dot);
      const std::string source = language == "ru"   ? "ru_RU"
                                 : language == "th" ? "th_TH"
                                                    : std::string(QUARN_FIXTURES) + "/locales/" + language;
      const std::string cmd = "localedef -c -i " + source + " -f " + name.substr(dot + 1) + " " +
                              (root / name).string() + " >/dev/null 2>&1";
      // localedef may exit with a non-zero status for mere warnings and still write its output, so
      // the directory is looked for again before the locale is given up.
      if (!fs::exists(root / name) && std::system(cmd.c_str()) != 0 && !fs::exists(root / name)) return false;
    }
    return true;
  }
  static constexpr const char* kMissing = "localedef or the locale data is missing";
  static inline fs::path root;
};

// The separator is U+202F, the narrow no-break space. Groups count from the right and the sign
// stays outside them, so -1234567 has two separators and 999 none.
TEST_F(GroupedLocaleTest, ThousandsFollowTheLocale) {
  if (!Have({"ru.UTF-8"})) GTEST_SKIP() << kMissing;
  ASSERT_NE(std::setlocale(LC_ALL, "ru.UTF-8"), nullptr);
  EXPECT_EQ(platform::FormatNumber(1024), "1\u202F024");
  EXPECT_EQ(platform::FormatNumber(-1234567), "-1\u202F234\u202F567");
  EXPECT_EQ(platform::FormatNumber(999), "999");
}

// The text is UTF-8 inside the program and is converted to the charset of LC_CTYPE as it is
// written: the five letters of "Кбайт" take ten bytes in UTF-8 but five in CP1251. File number 2
// keeps clear of number 1, which the activity log uses.
TEST_F(GroupedLocaleTest, ALegacyCharsetGetsTheTextInItsOwnBytes) {
  if (!Have({"ru.CP1251"})) GTEST_SKIP() << kMissing;
  ASSERT_NE(std::setlocale(LC_ALL, "ru.CP1251"), nullptr);
  const fs::path file = root / "cp1251.log";
  ASSERT_TRUE(platform::FileOpenOutput(2, file.string()));
  ASSERT_TRUE(platform::FilePrintLine(2, "[ 5% ][ 0 Кбайт ]"));
  platform::FileClose(2);
  EXPECT_EQ(ReadFile(file), "[ 5% ][ 0 \xCA\xE1\xE0\xE9\xF2 ]\r\n");
}

// The separator comes in the character set of the numbers' locale and goes
// to the strip and the log in the text's, as the nearest space it holds.
TEST_F(GroupedLocaleTest, TheSeparatorIsTakenFromTheNumbersCharsetIntoTheTexts) {
  const struct {
    const char* Text;     // LC_CTYPE
    const char* Numbers;  // LC_NUMERIC
    const char* Shown;    // UTF-8, for the strip
    // Literals are split after a hex escape because the escape would otherwise swallow the digits
    // that follow: "\xAF957" would be read as one oversized character.
    const char* Logged;   // in the text's character set
  } cases[] = {
      {"ru.UTF-8", "ru.UTF-8", "23\u202F957\u202F740", "23\xE2\x80\xAF" "957\xE2\x80\xAF" "740"},
      {"ru.UTF-8", "ru.CP1251", "23\u00A0957\u00A0740", "23\xC2\xA0" "957\xC2\xA0" "740"},
      {"ru.UTF-8", "ru.KOI8-R", "23\u00A0957\u00A0740", "23\xC2\xA0" "957\xC2\xA0" "740"},
      {"ru.KOI8-R", "ru.UTF-8", "23\u00A0957\u00A0740", "23\x9A" "957\x9A" "740"},  // KOI8-R has no U+202F
      {"ru.CP1251", "ru.UTF-8", "23\u00A0957\u00A0740", "23\xA0" "957\xA0" "740"},
      {"ru.CP1251", "ru.KOI8-R", "23\u00A0957\u00A0740", "23\xA0" "957\xA0" "740"},
      {"th.TIS-620", "ru.UTF-8", "23 957 740", "23 957 740"},  // nor a no-break space
  };
  const fs::path file = root / "mixed.log";
  for (const auto& c : cases) {
    if (!Have({c.Text, c.Numbers})) GTEST_SKIP() << kMissing;
    ASSERT_NE(std::setlocale(LC_ALL, c.Text), nullptr) << c.Text;
    // Must follow the LC_ALL call, which sets every category and would undo it.
    ASSERT_NE(std::setlocale(LC_NUMERIC, c.Numbers), nullptr) << c.Numbers;
    // The replacement is already made here, not only on writing: with KOI8-R text the returned
    // UTF-8 holds U+00A0 instead of U+202F, so the strip and the log show the same space.
    const std::string shown = platform::FormatNumber(23957740);
    EXPECT_EQ(shown, c.Shown) << c.Text << " with the numbers of " << c.Numbers;
    ASSERT_TRUE(platform::FileOpenOutput(2, file.string()));
    ASSERT_TRUE(platform::FilePrintLine(2, shown));
    platform::FileClose(2);
    EXPECT_EQ(ReadFile(file), std::string(c.Logged) + "\r\n") << c.Text << " with the numbers of " << c.Numbers;
  }
}

// The time of day comes in the character set of the time's locale, whatever
// the text's.
TEST_F(GroupedLocaleTest, TheTimeOfDayIsTakenFromTheTimesCharset) {
  const struct {
    const char* Text;  // LC_CTYPE
    const char* Time;  // LC_TIME
  } cases[] = {{"ru.UTF-8", "clock.UTF-8"}, {"ru.UTF-8", "clock.CP1251"}, {"ru.CP1251", "clock.UTF-8"},
               {"ru.KOI8-R", "clock.CP1251"}};
  // The pattern is UTF-8 and must match the whole text. Bytes passed on in CP1251, or decoded by
  // the charset of LC_CTYPE instead of that of LC_TIME, would not match.
  const std::regex inWords(R"(\d\d ч \d\d мин \d\d с)");
  for (const auto& c : cases) {
    if (!Have({c.Text, c.Time})) GTEST_SKIP() << kMissing;
    ASSERT_NE(std::setlocale(LC_ALL, c.Text), nullptr) << c.Text;
    ASSERT_NE(std::setlocale(LC_TIME, c.Time), nullptr) << c.Time;
    const std::string text = platform::TimeText();
    EXPECT_TRUE(std::regex_match(text, inWords)) << c.Text << " with the time of " << c.Time << ": \"" << text << "\"";
  }
}

// A locale's control characters would split a record into lines.
TEST(PrintableTest, EachRunOfControlCharactersBecomesOneSpace) {
  // The near misses matter because the text is UTF-8: U+0085 is C2 85 and must go, while U+00A0 is
  // C2 A0 and must stay. Likewise U+2028 and U+2029 end in A8 and A9, between the kept U+2027 (A7)
  // and U+202A (AA).
  const struct {
    const char* Text;
    const char* Printed;
  } cases[] = {
      {"1\n234", "1 234"},
      {"\r\n", " "},
      {"14\t05\x7F" "09", "14 05 09"},
      {"a\u0085b", "a b"},                           // NEXT LINE, a C1 control
      {"12\u2028" "05\u2029\n09", "12 05 09"},       // LINE and PARAGRAPH SEPARATOR
      {"\u2027\u202A\u20AC", "\u2027\u202A\u20AC"},  // their neighbours
      {"\u00A0\u202F\u0161\u00BB", "\u00A0\u202F\u0161\u00BB"},  // C2 pairs past C1, and others
      {"Кбайт 12:05", "Кбайт 12:05"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Printable(c.Text), c.Printed) << c.Text;
}

TEST_F(GroupedLocaleTest, ARecordStaysOneLineWhateverTheLocaleHolds) {
  if (!Have({"unruly.UTF-8"})) GTEST_SKIP() << kMissing;
  ASSERT_NE(std::setlocale(LC_ALL, "unruly.UTF-8"), nullptr);
  EXPECT_EQ(platform::FormatNumber(-1234567), "-1 234 567");
  const fs::path file = root / "unruly.log";
  ASSERT_TRUE(platform::FileOpenOutput(2, file.string()));
  ASSERT_TRUE(platform::FilePrintLine(2, activity_log::RecordLine(platform::TimeText(), 37, 12345 * 1024, 0, 0)));
  platform::FileClose(2);
  const std::string line = ReadFile(file);
  // The first control character in the file must be the CR of the closing CRLF, two bytes before
  // the end. One left inside the time or a number would be found earlier.
  EXPECT_EQ(line.find_first_of("\r\n\t"), line.size() - 2) << line;
}

// strftime fills no buffer too short for the whole text.
TEST_F(GroupedLocaleTest, ALongTimeOfDayIsTakenWhole) {
  if (!Have({"unruly.UTF-8"})) GTEST_SKIP() << kMissing;
  ASSERT_NE(std::setlocale(LC_ALL, "unruly.UTF-8"), nullptr);
  const std::string day = "on a day of the week with a name as long as a sentence";
  const std::string month = "in a month of the year with a name as long as a sentence";
  // Neither name holds a character special to regular expressions, so both can be joined in
  // unescaped. The whole text is 177 bytes: 9 for the digits and spaces, 54 + 56 + 54 for the
  // names, and 4 for the two separators.
  const std::regex whole(R"(\d\d \d\d \d\d )" + day + ", " + month + ", " + day);
  const std::string text = platform::TimeText();
  EXPECT_GT(text.size(), 128u);
  EXPECT_TRUE(std::regex_match(text, whole)) << "\"" << text << "\"";
}

}  // namespace
