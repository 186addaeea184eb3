// Numbers, times and the clock from the Windows locale calls, under the
// Russian locale the tests run in.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <ctime>
#include <regex>

#include "platform/Platform.h"
#include "platform/services/windows/Host.h"

namespace {

// The regional settings belong to the prefix, which the cases share while
// ctest runs them side by side: those that read or change them take turns.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override { WaitForSingleObject(turn_, INFINITE); }
  void TearDown() override { ReleaseMutex(turn_); }
  ~LocaleTest() override { CloseHandle(turn_); }

 private:
  HANDLE turn_ = CreateMutexW(nullptr, FALSE, L"quarn-tests-regional-settings");
};

TEST_F(LocaleTest, ThousandsAreGroupedWithTheUsersSeparator) {
  wchar_t sep[8] = {};
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8), 0);
  ASSERT_EQ(sep, std::wstring(L"\u00A0")) << "the Russian locale groups with a no-break space";
  const struct {
    int64_t Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1024, "1\u00A0024"},
      {-1234567, "-1\u00A0234\u00A0567"},
      {INT64_MIN, "-9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775\u00A0808"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FormatNumber(c.Value), c.Text) << c.Value;
}

TEST_F(LocaleTest, TheTimeOfDayFollowsTheUsersFormat) {
  static const std::regex russian(R"(\d{1,2}:\d\d:\d\d)");  // H:mm:ss
  EXPECT_TRUE(std::regex_match(platform::TimeText(), russian)) << platform::TimeText();
}

// Windows takes a time format of up to 80 characters; the text it gives is
// longer still once the hours and minutes are filled in.
TEST_F(LocaleTest, ALongTimeFormatIsTakenWhole) {
  wchar_t saved[96] = {};
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, saved, 96), 0);
  const std::wstring format = L"HH:mm:ss '\u0447\u0430\u0441\u044B, \u043C\u0438\u043D\u0443\u0442\u044B "
                              L"and seconds of the local time of this day, in full'";
  ASSERT_GT(format.size(), 64u);
  ASSERT_LE(format.size(), 80u);
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format.c_str()));
  const std::string text = platform::TimeText();
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, saved);  // the prefix is shared with other cases
  static const std::regex whole(R"(\d\d:\d\d:\d\d \S+, \S+ and seconds of the local time of this day, in full)");
  EXPECT_TRUE(std::regex_match(text, whole)) << "\"" << text << "\"";
}

// The regional settings take any text; a log record must stay one line.
TEST_F(LocaleTest, ControlCharactersInTheSettingsBecomeSpaces) {
  wchar_t savedSeparator[8] = {};
  wchar_t savedFormat[96] = {};
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, savedSeparator, 8), 0);
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, savedFormat, 96), 0);
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L"\r\n"));
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, L"HH'\r\n'mm'\t'ss"));
  const std::string number = platform::FormatNumber(-1234567);
  const std::string time = platform::TimeText();
  // The prefix is shared with other cases.
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, savedSeparator);
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, savedFormat);
  EXPECT_EQ(number, "-1 234 567");
  static const std::regex spaced(R"(\d\d \d\d \d\d)");
  EXPECT_TRUE(std::regex_match(time, spaced)) << "\"" << time << "\"";
}

TEST_F(LocaleTest, TheClockIsLocalSecondsSinceMidnight) {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  const double expected = local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
  const double clock = platform::windows_host::SecondsSinceMidnight();
  // Near midnight the two may fall on either side of it.
  const double apart = std::fabs(clock - expected);
  EXPECT_TRUE(apart < 2 || apart > 86398) << clock << " against " << expected;
}

TEST(RoundingTest, HalvesGoToTheEvenNeighbourInTheWindowsRuntime) {
  const struct {
    double Value;
    int32_t Rounded;
  } cases[] = {{12.5, 12}, {13.5, 14}, {-2.5, -2}, {0.49999999999999994, 0}, {2147483648.0, INT32_MAX}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(platform::RoundToInt32(c.Value), c.Rounded) << c.Value;
  EXPECT_EQ(platform::FloorToInt32(1089.5), 1089);
  EXPECT_EQ(platform::FloorToInt32(-0.5), -1);
}

}  // namespace
