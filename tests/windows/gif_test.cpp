// The pictures through the system's imaging codecs: every asset at its size
// with the colours the outline and the layout rely on, a keyed GIF with a
// local palette, and files that are cut short.
#include <gtest/gtest.h>

#include <vector>

#include "assets/Assets.h"
#include "platform/Toolkit.h"

namespace {

using platform::Colour;
using platform::PixelImage;

// Colours in the pictures are written #RRGGBB; decoded pixels are 0x00BBGGRR.
constexpr Colour Rgb(uint32_t rrggbb) {
  return static_cast<Colour>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

Colour At(const PixelImage& image, int x, int y) { return image.Pixels[y * image.Width + x]; }

TEST(WicGifTest, EveryAssetDecodesAtItsSize) {
  const struct {
    const char* Name;
    const assets::Blob& Blob;
    int Width, Height;
  } cases[] = {
      {"skin", assets::Skin, 470, 270},    {"mask", assets::Mask, 470, 270},    {"panel", assets::Panel, 454, 210},
      {"rec_up", assets::RecUp, 21, 13},   {"rec_dn", assets::RecDn, 21, 13},   {"rec_bg", assets::RecBg, 21, 13},
      {"pas_up", assets::PasUp, 21, 13},   {"pas_dn", assets::PasDn, 21, 13},   {"pas_bg", assets::PasBg, 21, 13},
      {"stp_up", assets::StpUp, 21, 13},   {"stp_dn", assets::StpDn, 21, 13},   {"min_up", assets::MinUp, 13, 13},
      {"min_dn", assets::MinDn, 13, 13},   {"ext_up", assets::ExtUp, 13, 13},   {"ext_dn", assets::ExtDn, 13, 13},
      {"splash", assets::Splash, 200, 100}, {"icon", assets::Icon, 32, 32},
  };
  for (const auto& c : cases) {
    PixelImage image;
    ASSERT_TRUE(platform::DecodeGif(c.Blob.Data, c.Blob.Size, image)) << c.Name;
    EXPECT_EQ(image.Width, c.Width) << c.Name;
    EXPECT_EQ(image.Height, c.Height) << c.Name;
    EXPECT_EQ(image.Pixels.size(), static_cast<std::size_t>(c.Width * c.Height)) << c.Name;
  }
}

TEST(WicGifTest, TheMaskAndTheSkinKeepTheirColours) {
  PixelImage mask, skin, button;
  ASSERT_TRUE(platform::DecodeGif(assets::Mask.Data, assets::Mask.Size, mask));
  ASSERT_TRUE(platform::DecodeGif(assets::Skin.Data, assets::Skin.Size, skin));
  ASSERT_TRUE(platform::DecodeGif(assets::RecBg.Data, assets::RecBg.Size, button));
  EXPECT_TRUE(mask.Opaque.empty()) << "no transparent index";
  int black = 0;
  for (int y = 0; y < mask.Height; ++y)
    for (int x = 0; x < mask.Width; ++x) {
      const bool inside = x >= 1 && x <= 468 && y >= 7 && y <= 262;
      EXPECT_EQ(At(mask, x, y), inside ? Rgb(0x000000) : Rgb(0xFFFFFF)) << x << "," << y;
      black += inside;
      if (::testing::Test::HasFailure()) return;
    }
  EXPECT_EQ(black, 468 * 256);
  EXPECT_EQ(At(skin, 0, 0), Rgb(0x000000));
  EXPECT_EQ(At(skin, 100, 7), Rgb(0xFFFFFF));    // the frame's top line
  EXPECT_EQ(At(skin, 100, 262), Rgb(0x999999));  // and its bottom
  EXPECT_EQ(At(skin, 200, 24), Rgb(0xCECECE));   // plain grey on the top band
  EXPECT_EQ(At(button, 10, 6), Rgb(0x409D81));   // inside the engaged Record diamond
}

// 4 x 1: a global palette of two blacks, then a local one of red, green,
// blue and a dark grey whose index (3) is transparent (written with giflib).
const unsigned char kKeyedGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x01, 0x00, 0x90, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x03, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
    0x01, 0x00, 0x81, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x09, 0x09, 0x09, 0x02, 0x03,
    0x44, 0x34, 0x05, 0x00, 0x3B,
};

TEST(WicGifTest, AKeyedGifGetsOpaqueFlagsAndItsLocalColours) {
  PixelImage image;
  ASSERT_TRUE(platform::DecodeGif(kKeyedGif, sizeof kKeyedGif, image));
  EXPECT_EQ(image.Pixels, (std::vector<Colour>{Rgb(0xFF0000), Rgb(0x00FF00), Rgb(0x0000FF), Rgb(0x090909)}));
  EXPECT_EQ(image.Opaque, (std::vector<uint8_t>{1, 1, 1, 0}));
}

TEST(WicGifTest, FilesCutShortAreRejected) {
  for (const assets::Blob* blob : {&assets::Skin, &assets::RecUp}) {
    const std::vector<unsigned char> bytes(blob->Data, blob->Data + blob->Size);
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{21}, bytes.size() / 2}) {
      const std::vector<unsigned char> prefix(bytes.begin(), bytes.begin() + cut);
      PixelImage image;
      EXPECT_FALSE(platform::DecodeGif(prefix.data(), prefix.size(), image)) << "cut at " << cut << " of " << bytes.size();
    }
  }
}

}  // namespace
