// One instance per Wayland display: the files' names, the message a second
// start sends, and the lock between two instances.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/backends/wayland/Instance.h"

namespace {

using namespace platform::wayland;

// Slashes and spaces become underscores while letters, digits, dots and hyphens stay. A display
// given as a path thus yields a single file name: the dots of "../x y" survive, but without a
// slash they cannot lead out of the directory.
TEST(InstanceTest, FilesAreNamedForTheDisplayWithNothingButSafeCharacters) {
  EXPECT_EQ(InstanceStem("wayland-1"), "quarnview-wayland-1");
  EXPECT_EQ(InstanceStem("/run/user/1000/wayland-0"), "quarnview-_run_user_1000_wayland-0");
  EXPECT_EQ(InstanceStem("../x y"), "quarnview-.._x_y");
}

// An empty token and a refused message are different results: "show\n" gives a token that is
// present but empty, while "show \n", with a space and nothing after it, gives nullopt. The row
// with a NUL inside passes its length, 9, because a string built from the literal alone would end
// at the NUL.
TEST(InstanceTest, OnlyAWellFormedShowMessageIsTaken) {
  const std::string longest(200, 'a');
  const struct {
    std::string Message;
    std::optional<std::string> Token;
  } cases[] = {
      {"show\n", ""},
      {"show abc_TIME123\n", "abc_TIME123"},
      {"show " + longest + "\n", longest},
      {"show " + longest + "a\n", std::nullopt},  // too long
      {"show", std::nullopt},                     // cut short
      {"show \n", std::nullopt},
      {"show a b\n", std::nullopt},
      {"show a\x01\n", std::nullopt},
      {std::string("show a\0b\n", 9), std::nullopt},
      {"show \xC3\xA9\n", std::nullopt},
      {"hide\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseShowMessage(c.Message), c.Token) << c.Message;
}

// A token that UsableToken refuses, here one of 201 characters and one with a tab, must not spoil
// the message: it still parses, with an empty token, so the request to show gets through.
TEST(InstanceTest, WhatASecondStartSendsTheFirstTakes) {
  for (const std::string& token : std::vector<std::string>{"", "launch-42", std::string(201, 'x'), "bad\ttoken"}) {
    const auto taken = ParseShowMessage(ShowMessage(token));
    ASSERT_TRUE(taken) << token;
    EXPECT_EQ(*taken, UsableToken(token) ? token : "");
  }
}

TEST(InstanceTest, TheSecondFindsTheFirstAndHandsItsToken) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char dir[] = "/tmp/quarn-instance.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  {
    // The inner block sets the lifetimes: both instances are open together inside it and are
    // destroyed at its end, which is what lets the later Open find no other.
    auto first = Instance::Open(dir, "quarnview-test");
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->Other());
    EXPECT_FALSE(first->TakeRequest());  // nobody asked
    auto second = Instance::Open(dir, "quarnview-test");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Other());
    second->AskToShow("launch-7");
    // There is no wait between asking and taking, so the request must be readable as soon as
    // AskToShow returns.
    EXPECT_EQ(first->TakeRequest(), std::optional<std::string>("launch-7"));
  }
  auto again = Instance::Open(dir, "quarnview-test");  // the first is gone
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->Other());
  // Closes the instance before its directory is deleted.
  again.reset();
  std::filesystem::remove_all(dir);
}

TEST(InstanceTest, NoRuntimeDirectoryMeansNoInstanceFiles) {
  EXPECT_FALSE(Instance::Open("", "quarnview-test"));
  EXPECT_FALSE(Instance::Open("relative/dir", "quarnview-test"));
}

}  // namespace
