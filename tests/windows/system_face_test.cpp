// The system's own font, where GDI has it: measured and drawn as ink like
// the program's face, inside its line.
#include <gtest/gtest.h>

#include "platform/backends/gdi/Win32Backend.h"

namespace {

using platform::PxRect;

TEST(SystemFaceTest, AFontTheSystemHasIsDrawnAsInkInsideItsLine) {
  // Windows has Tahoma; wine without its own fonts has the host's DejaVu.
  std::unique_ptr<platform::TextFace> face;
  for (const char* name : {"Tahoma", "DejaVu Sans"})
    if (!face) face = platform::win32::SystemFace({name, 8.25f, 204});
  if (!face) GTEST_SKIP() << "neither Tahoma nor DejaVu Sans with Cyrillic here";
  const std::string text = "Свободно 1,024";
  const int width = face->Width(text);
  EXPECT_GT(width, face->Width("Q"));
  std::vector<PxRect> ink;
  face->Ink(text, 3, -1, ink);
  ASSERT_FALSE(ink.empty());
  int pixels = 0;
  for (const PxRect& r : ink) pixels += r.Right - r.Left;
  EXPECT_LT(pixels, width * face->LineHeight() / 3) << "ink, not paper";
  for (const PxRect& r : ink) {
    EXPECT_EQ(r.Bottom - r.Top, 1);
    EXPECT_GE(r.Left, 3);
    EXPECT_LE(r.Right, 3 + width);
    EXPECT_GE(r.Top, -1);
    EXPECT_LT(r.Top, -1 + face->LineHeight());
  }
}

TEST(SystemFaceTest, AFontTheSystemLacksIsNotSubstituted) {
  EXPECT_EQ(platform::win32::SystemFace({"No Such Face Anywhere", 6.75f, 204}), nullptr);
}

}  // namespace
