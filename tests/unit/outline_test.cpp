// The window's outline from its mask: the scan on small pixel buffers, the
// key colour rule, the size rounding and the shipped mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "skin/Outline.h"

namespace {

using platform::PxRect;

constexpr platform::Colour kWhite = 0xFFFFFF, kBlack = 0x000000;

// A mask drawn as text: '.' is the key colour (white), '#' anything else.
struct Mask {
  // Rows come first, so a pixel is Rows[y][x]. All rows must be as long as the first, from which
  // the test takes the column count.
  std::vector<std::string> Rows;
  platform::Colour At(int x, int y) const { return Rows[y][x] == '.' ? kWhite : kBlack; }
};

// Rectangles exclude their right and bottom edges: {3, 0, 5, 1} covers columns 3 and 4. A step
// skips key pixels, takes the run after them and then lets events through, even if it reached the
// row's end without a run. So ".##." takes two steps but gives one rectangle, and "#." over ".#"
// takes 2 + 1 = 3.
TEST(ScanMaskTest, RunsBecomeOnePixelRectanglesAndEventsFollowEachRun) {
  struct Case {
    const char* Name;
    Mask M;
    std::vector<PxRect> Rects;
    int Pumps;
  };
  const Case cases[] = {
      {"row without key pixels", {{"####"}}, {{0, 0, 4, 1}}, 1},
      {"row of key pixels only", {{"...."}}, {}, 1},
      {"two runs split by one key pixel", {{"##.##"}}, {{0, 0, 2, 1}, {3, 0, 5, 1}}, 2},
      {"run ending in key pixels", {{".##."}}, {{1, 0, 3, 1}}, 2},
      {"all key", {{"...", "..."}}, {}, 2},
      {"two rows", {{"#.", ".#"}}, {{0, 0, 1, 1}, {1, 1, 2, 2}}, 3},
  };
  for (const Case& c : cases) {
    int pumps = 0;
    const int rows = static_cast<int>(c.M.Rows.size()), cols = static_cast<int>(c.M.Rows[0].size());
    const platform::Region r = skin::ScanMask(
        rows, cols, [&](int x, int y) { return c.M.At(x, y); }, kWhite, [&] { ++pumps; });
    EXPECT_EQ(r.Rects(), c.Rects) << c.Name;
    EXPECT_EQ(pumps, c.Pumps) << c.Name;
  }
}

// The pixel reader counts its calls before returning black, so the zero sum proves that no pixel
// was read and no events were processed.
TEST(ScanMaskTest, NoRowsOrColumnsScanNothing) {
  for (auto [rows, cols] : {std::pair{0, 5}, std::pair{5, 0}}) {
    int pumps = 0, reads = 0;
    const platform::Region r = skin::ScanMask(
        rows, cols, [&](int, int) { return ++reads, kBlack; }, kWhite, [&] { ++pumps; });
    EXPECT_TRUE(r.Empty());
    EXPECT_EQ(pumps + reads, 0);
  }
}

// 270.5 goes down to 270 and 271.5 up to 272, each to the even neighbour. 7 of 15 is under a half
// and gives 0.
TEST(PixelCountTest, HalvesGoToEven) {
  EXPECT_EQ(skin::PixelCount(4050, 15), 270);
  EXPECT_EQ(skin::PixelCount(270.5f * 15, 15), 270);
  EXPECT_EQ(skin::PixelCount(271.5f * 15, 15), 272);
  EXPECT_EQ(skin::PixelCount(7, 15), 0);
}

struct MaskForm : platform::Form {
  MaskForm() : Form(platform::FormStyle{}) {
    box.AutoRedraw = true;
    box.AutoSize = true;
    box.SetVisible(false);
  }
  platform::PictureBox box{*this};
};

// The key is both input and output. For 0 or -5 the top left pixel, 0x00FF00, becomes the key and
// is written back, leaving only the middle pixel in the region. It follows that black, being 0,
// cannot be asked for as a key.
TEST(MakeRegionTest, AKeyAboveZeroIsKeptAndZeroOrLessTakesTheTopLeftPixel) {
  platform::headless::Install();
  MaskForm form;
  form.Load();
  platform::PixelImage image{3, 1, {0x00FF00, 0x0000FF, 0x00FF00}, {}};
  form.box.SetPicture(platform::Picture::FromImage(image));
  struct Case {
    platform::Colour KeyIn, KeyOut;
    std::vector<PxRect> Rects;
  };
  for (const Case& c : {Case{0, 0x00FF00, {{1, 0, 2, 1}}}, Case{-5, 0x00FF00, {{1, 0, 2, 1}}},
                        Case{0x0000FF, 0x0000FF, {{0, 0, 1, 1}, {2, 0, 3, 1}}}}) {
    platform::Colour key = c.KeyIn;
    EXPECT_EQ(skin::MakeRegion(form.box, key).Rects(), c.Rects) << c.KeyIn;
    EXPECT_EQ(key, c.KeyOut);
  }
}

class ShippedMaskTest : public MainWindowTest {};

// The mask is 470 by 270 pixels at 15 twips each. Rows 7 to 262 hold one run with key pixels after
// it, two passes each, and the other 14 rows are all key, one pass each: 256 x 2 + 14 = 526. The
// 256 one-row rectangles join into a single band.
TEST_F(ShippedMaskTest, GivesTheFrameRectangleIn526EventPasses) {
  form->picMask.SetPicture(form->imgMask.GetPicture());
  EXPECT_EQ(form->picMask.Width(), 7050);
  EXPECT_EQ(form->picMask.Height(), 4050);
  const int before = hb->Pumps;
  platform::Colour key = 0;
  const platform::Region region = skin::MakeRegion(form->picMask, key);
  EXPECT_EQ(hb->Pumps - before, 526);
  EXPECT_EQ(key, kWhite);
  EXPECT_EQ(region.Rects().size(), 256u);
  EXPECT_EQ(region.Bands(), (std::vector<PxRect>{{1, 7, 469, 263}}));
}

}  // namespace
