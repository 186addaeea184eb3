// The help of the Windows program speaks of Windows: no X11, $DISPLAY or
// manual page, and it says where the log goes.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

TEST(HelpTest, SpeaksOfWindows) {
  const std::string usage = CommandLine::Usage();
  EXPECT_EQ(usage.rfind("Usage: quarnview [--help | --version]\n", 0), 0u) << usage;
  for (const char* alien : {"X11", "DISPLAY", "quarnview(1)"})
    EXPECT_EQ(usage.find(alien), std::string::npos) << alien << " in\n" << usage;
  for (const char* own : {"Windows", "quarnview.exe", "%LOCALAPPDATA%", "--version"})
    EXPECT_NE(usage.find(own), std::string::npos) << own << " missing from\n" << usage;
}

}  // namespace
