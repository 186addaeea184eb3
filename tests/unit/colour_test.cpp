// Colours on Linux: a plain colour is itself, and a system colour comes from
// the classic desktop scheme, since Linux desktops have none by these indexes.
#include <gtest/gtest.h>

#include "platform/Toolkit.h"

namespace {

TEST(ColourTest, SystemColoursComeFromTheClassicScheme) {
  const struct {
    platform::Colour Given, Resolved;
  } cases[] = {
      {0x123456, 0x123456},
      {0x000000, 0x000000},
      {platform::SystemColour(4), 0xC0C0C0},   // menu
      {platform::SystemColour(8), 0x000000},   // window text
      {platform::SystemColour(12), 0x808080},  // application workspace
      {platform::SystemColour(15), 0xC0C0C0},  // button face
      {platform::SystemColour(16), 0x808080},  // button shadow
      {platform::SystemColour(22), 0xDFDFDF},  // 3-D light
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ResolveColour(c.Given), c.Resolved) << std::hex << c.Given;
}

}  // namespace
