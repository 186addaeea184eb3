// The shared rasteriser: every operation stays inside the image it draws on.
#include <gtest/gtest.h>

#include "platform/shared/Raster.h"

namespace {

using namespace platform;

PixelImage Solid(int width, int height, Colour c) {
  PixelImage image;
  raster::Reset(image, width, height, c);
  return image;
}

// The image as rows of digits, one a pixel: small colours read at a glance.
std::vector<std::string> Rows(const PixelImage& image) {
  // Each pixel is added to '0', so the rows are readable digits only for colours 0 to 9.
  std::vector<std::string> rows;
  for (int y = 0; y < image.Height; ++y) {
    std::string row;
    for (int x = 0; x < image.Width; ++x) row += static_cast<char>('0' + raster::PixelAt(image, x, y));
    rows.push_back(row);
  }
  return rows;
}

TEST(RasterTest, PicturesAreCutAtEveryEdge) {
  // X and Y place the top left of a 2 x 2 picture. At -1,-1 only its bottom right pixel lands, on
  // 0,0; at 4,0 it starts just past the last column and nothing is drawn.
  const struct {
    int X, Y;
    std::vector<std::string> Rows;
  } cases[] = {
      {0, 0, {"2200", "2200", "0000"}},
      {-1, -1, {"2000", "0000", "0000"}},
      {3, 2, {"0000", "0000", "0002"}},
      {4, 0, {"0000", "0000", "0000"}},
      {-5, -5, {"0000", "0000", "0000"}},
  };
  for (const auto& c : cases) {
    PixelImage image = Solid(4, 3, 0);
    raster::Blit(image, Solid(2, 2, 2), c.X, c.Y);
    EXPECT_EQ(Rows(image), c.Rows) << c.X << "," << c.Y;
  }
}

TEST(RasterTest, FillsLinesAndTheFaceStayInside) {
  PixelImage image = Solid(4, 3, 0);
  // Runs are left, top, right, bottom, the last two exclusive: {-2, -2, 1, 1} leaves only pixel
  // 0,0.
  raster::FillRuns(image, {{-2, -2, 1, 1}, {3, 2, 9, 9}, {2, 0, 1, 3}}, 1);  // the last is empty
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"1000", "0000", "0001"}));
  raster::DrawLine(image, -3, 1, 6, 1, 3);
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"1000", "3333", "0001"}));
  const PixelImage picture = Solid(2, 1, 5);
  // Column 1 still lies on the two-pixel picture and gets 5; columns 2 and 3 lie beyond it and get
  // the colour 4.
  raster::PaintBackground(image, &picture, 4, {1, 0, 9, 1});
  EXPECT_EQ(Rows(image), (std::vector<std::string>{"1544", "3333", "0001"}));
  // Outside the image PixelAt answers -1 instead of reading memory.
  EXPECT_EQ(raster::PixelAt(image, 4, 0), -1);
  EXPECT_EQ(raster::PixelAt(image, 0, -1), -1);
}

}  // namespace
