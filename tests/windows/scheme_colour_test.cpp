// System colours on Windows follow the user's colour scheme.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/Toolkit.h"

namespace {

TEST(SchemeColourTest, SystemColoursFollowTheUsersScheme) {
  for (int index : {COLOR_MENU, COLOR_WINDOWTEXT, COLOR_ACTIVEBORDER, COLOR_APPWORKSPACE, COLOR_BTNFACE,
                    COLOR_BTNSHADOW, COLOR_3DLIGHT})
    EXPECT_EQ(platform::ResolveColour(platform::SystemColour(index)), static_cast<platform::Colour>(GetSysColor(index)))
        << "index " << index;
  EXPECT_EQ(platform::ResolveColour(0x123456), 0x123456) << "a plain colour is itself";

  // A scheme of the user's own, for as long as the case runs.
  const int index = COLOR_BTNSHADOW;
  const COLORREF saved = GetSysColor(index);
  const COLORREF own = RGB(0x12, 0x34, 0x56);
  ASSERT_TRUE(SetSysColors(1, &index, &own));
  const platform::Colour resolved = platform::ResolveColour(platform::SystemColour(index));
  SetSysColors(1, &index, &saved);
  EXPECT_EQ(resolved, static_cast<platform::Colour>(own));
}

}  // namespace
