// What the Wayland backend keeps in place of whole-colour images: palette
// images, the text over a window's face, and the tiles that changed.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backends/wayland/Damage.h"
#include "platform/backends/wayland/Indexed.h"
#include "platform/backends/wayland/Ink.h"

namespace {

using platform::Colour;
using platform::PixelImage;
using platform::PxRect;
using platform::wayland::Argb;
using platform::wayland::Damage;
using platform::wayland::IndexedImage;
using platform::wayland::InkLayer;

// A width x height picture whose pixel i has colour (i * step) % colours.
PixelImage Stripes(int width, int height, int colours, int step = 1) {
  PixelImage image;
  image.Width = width;
  image.Height = height;
  for (int i = 0; i < width * height; ++i) image.Pixels.push_back(0x010203 * ((i * step) % colours));
  return image;
}

void ExpectSame(const IndexedImage& kept, const PixelImage& image) {
  ASSERT_EQ(kept.Width(), image.Width);
  ASSERT_EQ(kept.Height(), image.Height);
  int differ = 0;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (kept.At(x, y) != image.Pixels[static_cast<std::size_t>(y) * image.Width + x] && ++differ <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y;
  std::vector<uint32_t> row(static_cast<std::size_t>(image.Width));
  for (int y = 0; y < image.Height; ++y) {
    kept.ReadRow(y, 0, image.Width, row.data());
    for (int x = 0; x < image.Width; ++x)
      if (row[x] != Argb(image.Pixels[static_cast<std::size_t>(y) * image.Width + x]) && ++differ <= 6)
        ADD_FAILURE() << "row " << y << " at " << x;
  }
}

TEST(IndexedImageTest, APictureIsPackedByItsColoursAndReadsBackExactly) {
  const struct {
    int Colours, Bits;
  } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}, {257, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Colours);
    // An odd width: rows share bytes when packed.
    const PixelImage image = Stripes(37, 19, c.Colours, 7);
    const IndexedImage kept(image);
    EXPECT_EQ(kept.Bits(), c.Bits);
    ExpectSame(kept, image);
  }
}

TEST(IndexedImageTest, ARowReadsAsTheBuffersHoldIt) {
  EXPECT_EQ(Argb(0x123456), 0xFF563412u);  // 0x00BBGGRR to opaque ARGB
}

TEST(IndexedImageTest, DrawingKeepsEveryPixelRightAsThePaletteWidensEmptiesOrOverflows) {
  // A picture of two colours drawn over in more: the packing widens.
  PixelImage want = Stripes(9, 5, 2);
  IndexedImage kept(want);
  for (int i = 0; i < 20; ++i) {
    kept.Set(i % 9, i / 9, 0x100000 + i);
    want.Pixels[static_cast<std::size_t>(i)] = 0x100000 + i;
  }
  EXPECT_EQ(kept.Bits(), 8);
  ExpectSame(kept, want);

  // 300 colours, one after another over the same pixels: the colours drawn
  // over are dropped and it stays a byte a pixel.
  IndexedImage box;
  box.Reset(10, 10, 0);
  PixelImage boxWant = Stripes(10, 10, 1);
  for (int c = 1; c <= 300; ++c) {
    box.FillRow(c % 10, 0, 10, 0x200000 + c);
    for (int x = 0; x < 10; ++x) boxWant.Pixels[static_cast<std::size_t>(c % 10) * 10 + x] = 0x200000 + c;
  }
  EXPECT_EQ(box.Bits(), 8);
  ExpectSame(box, boxWant);

  // 300 colours all shown at once, drawn as lines of a pixel: it keeps
  // whole colours, and the lines after that are drawn as whole colours.
  IndexedImage many;
  many.Reset(20, 20, 0);
  PixelImage manyWant = Stripes(20, 20, 1);
  for (int i = 0; i < 300; ++i) {
    EXPECT_TRUE(many.Line(i % 20, i / 20, i % 20, i / 20, 0x300000 + i)) << i;
    manyWant.Pixels[static_cast<std::size_t>(i)] = 0x300000 + i;
  }
  EXPECT_EQ(many.Bits(), 32);
  ExpectSame(many, manyWant);
}

TEST(IndexedImageTest, ALineIsClippedAndSaysWhetherItChangedAnything) {
  IndexedImage box;
  box.Reset(8, 4, 0);
  EXPECT_TRUE(box.Line(-3, 1, 12, 1, 0x0000FF));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(box.At(x, 1), 0x0000FF) << x;
  EXPECT_EQ(box.At(0, 0), 0);
  EXPECT_EQ(box.At(8, 1), -1);
  EXPECT_FALSE(box.Line(0, 1, 7, 1, 0x0000FF)) << "the same line again changes nothing";
  EXPECT_FALSE(box.Line(20, 20, 30, 30, 0x00FF00)) << "wholly outside";
  EXPECT_TRUE(box.Line(3, 0, 3, 3, 0x00FF00));
  EXPECT_EQ(box.At(3, 1), 0x00FF00);
}

TEST(IndexedImageTest, PasteCopiesAtTheCornerClippedToTheSmaller) {
  const PixelImage picture = Stripes(5, 3, 4);
  IndexedImage box;
  box.Reset(4, 6, 0x777777);
  box.Paste(IndexedImage(picture));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(box.At(x, y), y < 3 ? picture.Pixels[static_cast<std::size_t>(y) * 5 + x] : 0x777777) << x << "," << y;
}

TEST(DamageTest, AreasBecomeWholeTilesClippedToTheWindowAndAlikeRowsJoin) {
  Damage d;
  d.Resize(30, 20);  // 4 x 3 tiles, the last column and row cut short
  EXPECT_TRUE(d.Empty());
  EXPECT_TRUE(d.Rects().empty());
  d.Add({3, 3, 4, 4});    // one pixel: its tile
  d.Add({9, 1, 10, 18});  // a thin upright line through three tiles
  d.Add({25, 17, 99, 99});  // past the corner: clipped, and a tile's gap away from the line
  EXPECT_FALSE(d.Empty());
  const std::vector<PxRect> want = {{0, 0, 16, 8}, {8, 8, 16, 16}, {8, 16, 30, 20}};
  EXPECT_EQ(d.Rects(), want);

  Damage tall;
  tall.Resize(40, 24);
  tall.Add({9, 1, 10, 23});  // alike rows of tiles are one rectangle
  EXPECT_EQ(tall.Rects(), std::vector<PxRect>({{8, 0, 16, 24}}));

  Damage wide;
  wide.Resize(1000, 8);  // more than 64 tiles a row
  wide.Add({500, 0, 530, 1});
  wide.Add({0, 0, 1, 1});
  wide.Add({552, 0, 553, 1});  // two tiles after the run: taken in
  wide.Add({584, 0, 585, 1});  // three: a run of its own
  const std::vector<PxRect> wideWant = {{0, 0, 8, 8}, {496, 0, 560, 8}, {584, 0, 592, 8}};
  EXPECT_EQ(wide.Rects(), wideWant);
}

TEST(DamageTest, MasksAddAndRemoveTileByTile) {
  Damage a, b;
  a.Resize(32, 8);
  b.Resize(32, 8);
  a.Add({0, 0, 16, 8});
  b.Add({8, 0, 24, 8});
  Damage both = a;
  both.Add(b);
  EXPECT_EQ(both.Rects(), std::vector<PxRect>({{0, 0, 24, 8}}));
  a.Remove(b);
  EXPECT_EQ(a.Rects(), std::vector<PxRect>({{0, 0, 8, 8}}));
  a.Remove(both);
  EXPECT_TRUE(a.Empty());
  a.AddAll();
  EXPECT_EQ(a.Rects(), std::vector<PxRect>({{0, 0, 32, 8}}));
  a.Clear();
  EXPECT_TRUE(a.Empty());
}

// The row as the face shows it: '.' the face, else the ink's colour number.
std::string Row(const InkLayer& ink, int y, int width) {
  std::vector<uint32_t> row(static_cast<std::size_t>(width), 0);
  ink.PaintRow(y, 0, width, row.data());
  std::string s;
  for (uint32_t c : row) s += c == 0 ? '.' : static_cast<char>('0' + (c >> 16 & 0xFF));
  return s;
}

TEST(InkLayerTest, LaterTextLiesOverEarlierAndAClearedAreaKeepsWhatLiesOutsideIt) {
  InkLayer ink;
  ink.Fill({{0, 0, 6, 2}}, 1, {0, 0, 10, 3});
  ink.Fill({{4, 1, 20, 2}}, 2, {0, 0, 10, 3});  // clipped at the window's edge
  EXPECT_EQ(Row(ink, 0, 10), "111111....");
  EXPECT_EQ(Row(ink, 1, 10), "1111222222");
  EXPECT_EQ(Row(ink, 2, 10), "..........");
  ink.Clear({2, 0, 5, 3});
  EXPECT_EQ(Row(ink, 0, 10), "11...1....");
  EXPECT_EQ(Row(ink, 1, 10), "11...22222");
  ink.Clear({0, 0, 10, 3});
  EXPECT_EQ(Row(ink, 1, 10), "..........");
  ink.Fill({{1, 0, 2, 1}}, 3, {0, 0, 10, 3});
  ink.ClearAll();
  EXPECT_EQ(Row(ink, 0, 10), "..........");
}

}  // namespace
