// The embedded pictures: their formats, and the pixels that the outline, the
// layout and the button swaps rely on; and the decoder's refusal of broken files.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "assets/Assets.h"
#include "platform/Toolkit.h"

namespace {

using platform::Colour;
using platform::PixelImage;

// Colours in the pictures are written #RRGGBB; decoded pixels are 0x00BBGGRR.
constexpr Colour Rgb(uint32_t rrggbb) {
  // Red and blue change places while green stays: 0x184838 becomes 0x384818.
  return static_cast<Colour>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}
constexpr Colour kBlack = Rgb(0x000000), kWhite = Rgb(0xFFFFFF);

// A function that returns a value cannot use ASSERT, so a failed decode is recorded and the test
// runs on. That is why tests such as the mask's ASSERT a width before they read pixels.
PixelImage Decode(const assets::Blob& blob) {
  PixelImage image;
  EXPECT_TRUE(platform::DecodeGif(blob.Data, blob.Size, image));
  return image;
}

// Pixels lie row by row from the top left. Nothing checks the range, so callers must keep x and y
// inside the picture.
Colour At(const PixelImage& image, int x, int y) { return image.Pixels[y * image.Width + x]; }

// As both ends count, {0, 0, 469, 6} is 470 by 7 pixels, and a line one pixel thick repeats a
// coordinate.
struct Rect {
  int Left, Top, Right, Bottom;  // inclusive
};

// How many pixels of the rectangle differ from the colour (0 when all match).
int Differing(const PixelImage& image, Rect r, Colour colour) {
  // Counting gives one failure with a number instead of a message per pixel. A rectangle with its
  // ends swapped runs no loop and returns 0, which reads as a full match, so Left must not exceed
  // Right, nor Top exceed Bottom.
  int n = 0;
  for (int y = r.Top; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x) n += At(image, x, y) != colour;
  return n;
}

bool IsGrey(Colour c) { return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF); }

// What giflib reports about a file. The defaults stay in place when giflib cannot read it, and the
// expected frame count of 1 then fails.
struct GifInfo {
  std::string Version;
  // Size of the global colour table, not the number of colours the pixels use.
  int Colours = 0;
  int Frames = 0;
  bool Interlaced = false;
  bool LocalMap = false;
  // Blocks attached to the first frame; a transparent index would need one of these.
  int Extensions = 0;
};

// The read callback for giflib. UserData points to a Blob that serves as the cursor: each call
// copies from its front, then moves Data on and shrinks Size. Near the end it returns fewer bytes
// than wanted, which giflib takes as a failed read.
int ReadBlob(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* rest = static_cast<assets::Blob*>(gif->UserData);
  const int n = std::min<int>(wanted, static_cast<int>(rest->Size));
  std::memcpy(buffer, rest->Data, n);
  rest->Data += n;
  rest->Size -= n;
  return n;
}

// Read with giflib itself, for what the decoded pixels do not show.
GifInfo ReadGifInfo(assets::Blob blob) {
  GifInfo info;
  // The signature is taken straight from the first six bytes, so the blob must hold at least that
  // many.
  info.Version.assign(reinterpret_cast<const char*>(blob.Data), 6);
  int error = 0;
  // giflib gets the address of the by-value parameter, so ReadBlob uses up this copy and the
  // embedded asset keeps its start and size.
  GifFileType* gif = DGifOpen(&blob, ReadBlob, &error);
  if (!gif) return info;
  if (DGifSlurp(gif) == GIF_OK) {
    info.Colours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    info.Frames = gif->ImageCount;
    // SavedImages may only be indexed when a frame exists, hence the count before each use.
    info.Interlaced = gif->ImageCount > 0 && gif->SavedImages[0].ImageDesc.Interlace;
    info.LocalMap = gif->ImageCount > 0 && gif->SavedImages[0].ImageDesc.ColorMap;
    info.Extensions = gif->ImageCount > 0 ? gif->SavedImages[0].ExtensionBlockCount : 0;
  }
  DGifCloseFile(gif, &error);
  return info;
}

struct GifCase {
  const char* Name;
  const assets::Blob& Blob;
  int Width, Height, Colours;
};

// The last number is the size of the colour table, which a GIF can only store as a power of two,
// even if the picture uses fewer colours.
const GifCase kGifs[] = {
    {"skin", assets::Skin, 470, 270, 16},     {"mask", assets::Mask, 470, 270, 2},
    {"panel", assets::Panel, 454, 210, 4},    {"rec_up", assets::RecUp, 21, 13, 32},
    {"rec_dn", assets::RecDn, 21, 13, 32},    {"rec_bg", assets::RecBg, 21, 13, 32},
    {"pas_up", assets::PasUp, 21, 13, 32},    {"pas_dn", assets::PasDn, 21, 13, 32},
    {"pas_bg", assets::PasBg, 21, 13, 32},    {"stp_up", assets::StpUp, 21, 13, 32},
    {"stp_dn", assets::StpDn, 21, 13, 32},    {"min_up", assets::MinUp, 13, 13, 32},
    {"min_dn", assets::MinDn, 13, 13, 32},    {"ext_up", assets::ExtUp, 13, 13, 32},
    {"ext_dn", assets::ExtDn, 13, 13, 32},    {"splash", assets::Splash, 200, 100, 8},
};

TEST(AssetsTest, EveryGifIsOneOpaqueFrameOfItsSizeAndPalette) {
  for (const GifCase& c : kGifs) {
    SCOPED_TRACE(c.Name);
    // Two readers look at each file: giflib directly for the format, then the program's own
    // decoder for size and pixels.
    const GifInfo info = ReadGifInfo(c.Blob);
    EXPECT_EQ(info.Version, "GIF89a");
    EXPECT_EQ(info.Colours, c.Colours);
    EXPECT_EQ(info.Frames, 1);
    EXPECT_FALSE(info.Interlaced);
    EXPECT_FALSE(info.LocalMap);
    EXPECT_EQ(info.Extensions, 0);  // so no transparency either
    const PixelImage image = Decode(c.Blob);
    EXPECT_EQ(image.Width, c.Width);
    EXPECT_EQ(image.Height, c.Height);
    EXPECT_EQ(image.Pixels.size(), static_cast<std::size_t>(c.Width * c.Height));
    // The decoder leaves Opaque empty for a picture without transparency; the keyed GIF at the end
    // of the tests shows the other case, one flag per pixel.
    EXPECT_TRUE(image.Opaque.empty());
  }
}

TEST(AssetsTest, TheMaskIsWhiteKeyedAroundOneBlackRectangle) {
  const PixelImage mask = Decode(assets::Mask);
  ASSERT_EQ(mask.Width, 470);
  EXPECT_EQ(At(mask, 0, 0), kWhite);
  int wrong = 0;
  for (int y = 0; y < 270; ++y)
    for (int x = 0; x < 470; ++x) {
      // The black part spans columns 1 to 468 and rows 7 to 262, 468 by 256 pixels. The skin's
      // margins in the next test are exactly the rest, so a change to one picture's outline needs
      // the same change in the other.
      const bool inside = x >= 1 && x < 469 && y >= 7 && y < 263;
      wrong += At(mask, x, y) != (inside ? kBlack : kWhite);
    }
  EXPECT_EQ(wrong, 0);
}

struct AreaCase {
  const char* What;
  Rect Area;
  Colour Expected;
};

TEST(AssetsTest, TheSkinIsBlackUnderTheCutAwayMarginsAndRaisedInside) {
  const PixelImage skin = Decode(assets::Skin);
  ASSERT_EQ(skin.Width, 470);
  const Colour face = Rgb(0xCECECE), mid = Rgb(0x999999);
  // The white frame lines stop one pixel short, at column 467 and row 261, because the corner
  // pixels (468, 7) and (1, 262) belong to the darker right and bottom lines.
  const AreaCase cases[] = {
      {"top margin", {0, 0, 469, 6}, kBlack},
      {"bottom margin", {0, 263, 469, 269}, kBlack},
      {"left margin", {0, 0, 0, 269}, kBlack},
      {"right margin", {469, 0, 469, 269}, kBlack},
      {"frame top", {1, 7, 467, 7}, kWhite},
      {"frame left", {1, 7, 1, 261}, kWhite},
      {"frame right", {468, 7, 468, 262}, mid},
      {"frame bottom", {1, 262, 468, 262}, mid},
      {"window buttons' corner", {435, 8, 467, 25}, face},
      {"inside the well, under the panel", {6, 28, 462, 240}, face},
      {"inside the status slot", {90, 247, 319, 258}, face},
      {"Record, Pause and Stop corner", {396, 244, 467, 261}, face},
  };
  for (const AreaCase& c : cases) EXPECT_EQ(Differing(skin, c.Area, c.Expected), 0) << c.What;
}

TEST(AssetsTest, TheSkinsGripsAndSunkenEdgesFollowTheirLines) {
  const PixelImage skin = Decode(assets::Skin);
  ASSERT_EQ(skin.Width, 470);
  const Colour dark = Rgb(0x797979), mid = Rgb(0x999999), light = Rgb(0xAAAAAA);
  for (int pair = 0; pair < 6; ++pair) {
    SCOPED_TRACE(pair);
    // Only Left, Top and Right of these are used; Bottom is a filler, as each grip's height
    // follows from the six pairs.
    for (const Rect grip : {Rect{4, 10, 434, 0}, Rect{5, 247, 79, 0}, Rect{330, 247, 395, 0}}) {
      // Each pair is a white row over a dark one. The grip that starts at row 10 has its last pair
      // at rows 20 and 21.
      const int y = grip.Top + 2 * pair;
      EXPECT_EQ(Differing(skin, {grip.Left, y, grip.Right, y}, kWhite), 0);
      EXPECT_EQ(Differing(skin, {grip.Left, y + 1, grip.Right, y + 1}, dark), 0);
    }
  }
  // Nested lines, dark at the top and left and light towards the bottom and right, make the areas
  // look sunken. Two lines share a corner pixel only where their colours agree: the well's bottom
  // outer and right outer lines both cover (465, 243) in white. Lines of different colours must
  // stop short of each other.
  const AreaCase edges[] = {
      {"well top", {4, 26, 464, 26}, mid},         {"well top inner", {5, 27, 463, 27}, kBlack},
      {"well left", {4, 26, 4, 242}, mid},         {"well left inner", {5, 27, 5, 241}, kBlack},
      {"well bottom inner", {6, 241, 463, 241}, light}, {"well bottom", {5, 242, 464, 242}, kBlack},
      {"well bottom outer", {4, 243, 465, 243}, kWhite}, {"well right inner", {463, 28, 463, 241}, light},
      {"well right", {464, 27, 464, 242}, kBlack}, {"well right outer", {465, 26, 465, 243}, kWhite},
      {"slot top", {88, 245, 320, 245}, mid},      {"slot top inner", {89, 246, 319, 246}, kBlack},
      {"slot bottom", {89, 259, 320, 259}, kBlack}, {"slot bottom outer", {88, 260, 321, 260}, kWhite},
      {"slot right", {320, 246, 320, 259}, kBlack}, {"slot right outer", {321, 245, 321, 260}, kWhite},
  };
  for (const AreaCase& c : edges) EXPECT_EQ(Differing(skin, c.Area, c.Expected), 0) << c.What;
}

// The four framed fields, in the order of their captions.
const Rect kFields[] = {{11, 6, 220, 88}, {231, 6, 441, 88}, {11, 112, 220, 194}, {231, 112, 441, 194}};

TEST(AssetsTest, ThePanelsFieldsAreBlackInsideTheirFramesOnLightGrey) {
  const PixelImage panel = Decode(assets::Panel);
  ASSERT_EQ(panel.Width, 454);
  const Colour frame = Rgb(0x636363), ground = Rgb(0xCCCCCC);
  for (const Rect f : kFields) {
    SCOPED_TRACE(testing::Message() << "field at " << f.Left << "," << f.Top);
    // The inside is the field less one pixel on each side: {11, 6, 220, 88} is black from (12, 7)
    // to (219, 87).
    EXPECT_EQ(Differing(panel, {f.Left + 1, f.Top + 1, f.Right - 1, f.Bottom - 1}, kBlack), 0);
    EXPECT_EQ(Differing(panel, {f.Left, f.Top, f.Right, f.Top}, frame), 0);
    EXPECT_EQ(Differing(panel, {f.Left, f.Bottom, f.Right, f.Bottom}, frame), 0);
    EXPECT_EQ(Differing(panel, {f.Left, f.Top, f.Left, f.Bottom}, frame), 0);
    EXPECT_EQ(Differing(panel, {f.Right, f.Top, f.Right, f.Bottom}, frame), 0);
  }
  // Rows 93 to 102 and 198 to 207 are left out between and beneath the fields because the captions
  // lie there; the next test covers them.
  const AreaCase ground_cases[] = {
      {"above the fields", {0, 0, 453, 5}, ground},
      {"left of the fields", {0, 0, 10, 209}, ground},
      {"between the columns", {221, 0, 230, 92}, ground},
      {"right of the fields", {442, 0, 453, 209}, ground},
      {"between captions and lower fields", {0, 103, 453, 111}, ground},
      {"between the lower columns", {221, 112, 230, 197}, ground},
      {"under the upper fields", {0, 89, 453, 92}, ground},
      {"under the lower fields", {0, 195, 453, 197}, ground},
      {"under the lower captions", {0, 208, 453, 209}, ground},
  };
  for (const AreaCase& c : ground_cases) EXPECT_EQ(Differing(panel, c.Area, c.Expected), 0) << c.What;
}

TEST(AssetsTest, EachCaptionIsBlackLetteringCentredUnderItsField) {
  const PixelImage panel = Decode(assets::Panel);
  ASSERT_EQ(panel.Width, 454);
  const Colour ground = Rgb(0xCCCCCC);
  for (const Rect f : kFields) {
    SCOPED_TRACE(testing::Message() << "field at " << f.Left << "," << f.Top);
    // Captions are ten rows high, starting at row 93 under the upper fields and at row 198 under
    // the lower ones. The fields' Top value of 6 marks the upper pair.
    const int first = f.Top == 6 ? 93 : 198;
    // Both limits start beyond the opposite edge, so the first inked pixel replaces them. With no
    // ink at all, the checks on `inked` and `right`'s partner `left` would not agree with a real
    // caption: the count stays 0 and fails.
    int left = 454, right = -1, inked = 0;
    // The scan goes five pixels past the field on both sides to catch lettering that sticks out.
    // Neighbouring scans meet without overlapping: the left one ends at column 225, the right one
    // starts at 226.
    for (int y = first; y <= first + 9; ++y)
      for (int x = f.Left - 5; x <= f.Right + 5; ++x) {
        const Colour c = At(panel, x, y);
        if (c == ground) continue;
        EXPECT_EQ(c, kBlack) << x << "," << y;
        left = std::min(left, x), right = std::max(right, x), ++inked;
      }
    EXPECT_GT(inked, 200);
    EXPECT_GE(left, f.Left);
    EXPECT_LE(right, f.Right);
    // Compares midpoints, with one pixel of play for odd widths: a field from 11 to 220 has its
    // middle at 115.5, so a caption's middle may lie from 114.5 to 116.5.
    EXPECT_NEAR((left + right) / 2.0, (f.Left + f.Right) / 2.0, 1.0);
  }
}

// A glyph drawn as rows of characters from its top-left corner; '.' is face.
struct GlyphCase {
  const char* Name;
  const assets::Blob& Blob;
  // Selects the bevel colours to expect. The engaged pictures have it false, as they keep the
  // raised bevel.
  bool Pressed;
  int Left, Top;
  // Each row must have five characters, since the glyph test reads columns 0 to 4 of it.
  std::vector<const char*> Rows;
};

const Colour kGlyph = Rgb(0x3C3C3C);

Colour GlyphColour(char c) {
  switch (c) {
    case '#': return kGlyph;
    case 'o': return Rgb(0x184838);  // engaged Record's outline
    case 'f': return Rgb(0x409D81);  // engaged Record's fill
    case 'p': return Rgb(0x244438);  // engaged Pause's bars
  }
  // No decoded pixel has this value, so a mistyped mark in a glyph fails its comparison instead of
  // passing unnoticed.
  return -1;
}

// These shapes are copied into kButtons when the program starts. Objects in one source file are
// initialised from top to bottom, so they must stay above that table.
const std::vector<const char*> kDiamond = {"..#..", ".#.#.", "#...#", "#...#", ".#.#.", "..#.."};
const std::vector<const char*> kBars = {".#.#.", ".#.#.", ".#.#.", ".#.#.", ".#.#.", ".#.#."};
const std::vector<const char*> kBox = {"#####", "#...#", "#...#", "#...#", "#...#", "#####"};
const std::vector<const char*> kMinimise = {"#####"};
const std::vector<const char*> kCross = {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"};

// The glyphs are five pixels wide and centred across the button: (21 - 5) / 2 = 8 for the wide
// buttons and (13 - 5) / 2 = 4 for the square ones.
const GlyphCase kButtons[] = {
    {"rec_up", assets::RecUp, false, 8, 4, kDiamond},
    {"rec_dn", assets::RecDn, true, 8, 4, kDiamond},
    {"rec_bg", assets::RecBg, false, 8, 4, {"..o..", ".ofo.", "offfo", "offfo", ".ofo.", "..o.."}},
    {"pas_up", assets::PasUp, false, 8, 4, kBars},
    {"pas_dn", assets::PasDn, true, 8, 4, kBars},
    {"pas_bg", assets::PasBg, false, 8, 4, {".p.p.", ".p.p.", ".p.p.", ".p.p.", ".p.p.", ".p.p."}},
    {"stp_up", assets::StpUp, false, 8, 4, kBox},
    {"stp_dn", assets::StpDn, true, 8, 4, kBox},
    {"min_up", assets::MinUp, false, 4, 8, kMinimise},
    {"min_dn", assets::MinDn, true, 4, 8, kMinimise},
    {"ext_up", assets::ExtUp, false, 4, 4, kCross},
    {"ext_dn", assets::ExtDn, true, 4, 4, kCross},
};

TEST(AssetsTest, ButtonsHaveTheirBevelFrameAndFace) {
  for (const GlyphCase& c : kButtons) {
    SCOPED_TRACE(c.Name);
    const PixelImage b = Decode(c.Blob);
    ASSERT_EQ(b.Height, 13);
    // The last column: 20 for the wide buttons, 12 for the square ones.
    const int r = b.Width - 1;
    // `light` is the colour of the top and left edges and `dark` that of the bottom and right,
    // whichever is brighter. When pressed, the top and left turn to the darker grey and the other
    // two to white.
    const Colour light = c.Pressed ? Rgb(0x898989) : Rgb(0xDEDEDE);
    const Colour dark = c.Pressed ? kWhite : Rgb(0x898989);
    // The top line ends before the last column and the left line before the last row, as those two
    // corners have the colour of the right and bottom edges.
    EXPECT_EQ(Differing(b, {0, 0, r - 1, 0}, light), 0) << "top";
    EXPECT_EQ(Differing(b, {0, 0, 0, 11}, light), 0) << "left";
    EXPECT_EQ(Differing(b, {0, 12, r, 12}, dark), 0) << "bottom";
    EXPECT_EQ(Differing(b, {r, 0, r, 12}, dark), 0) << "right";
    const Colour frame = Rgb(0x202020);
    // The four counts are added up, so a sum of 0 means that every side matches.
    EXPECT_EQ(Differing(b, {1, 1, r - 1, 1}, frame) + Differing(b, {1, 11, r - 1, 11}, frame) +
                  Differing(b, {1, 1, 1, 11}, frame) + Differing(b, {r - 1, 1, r - 1, 11}, frame),
              0)
        << "frame";
    EXPECT_EQ(At(b, 2, 2), kWhite);
    EXPECT_EQ(Differing(b, {3, 2, r - 2, 2}, Rgb(0xCACACA)), 0) << "face top";
    EXPECT_EQ(Differing(b, {2, 3, 2, 10}, Rgb(0xCACACA)), 0) << "face left";
    // The shading: greys from #999999 to #EEEEEE, brighter to the right and upwards.
    EXPECT_EQ(At(b, 3, 10), Rgb(0x999999));
    EXPECT_EQ(At(b, r - 2, 3), Rgb(0xEEEEEE));
    // For a grey all channels are equal, so comparing the lowest byte compares the brightness.
    EXPECT_LT(At(b, 3, 10) & 0xFF, At(b, r - 2, 10) & 0xFF);
    EXPECT_LT(At(b, 3, 10) & 0xFF, At(b, 3, 3) & 0xFF);
  }
}

TEST(AssetsTest, ButtonGlyphsSitInTheirPlacesAndNowhereElse) {
  for (const GlyphCase& c : kButtons) {
    SCOPED_TRACE(c.Name);
    const PixelImage b = Decode(c.Blob);
    ASSERT_EQ(b.Height, 13);
    // Only the shaded face is scanned: bevel, frame and the highlight lines take up rows and
    // columns 0 to 2, and frame and bevel the last two.
    for (int y = 3; y <= 10; ++y)
      for (int x = 3; x <= b.Width - 3; ++x) {
        // Turns the pixel into a place in the drawing: in rec_up, pixel (9, 5) is row 1, column 1,
        // which is '#'. Rows is read only after inBox has confirmed the place.
        const int row = y - c.Top, column = x - c.Left;
        const bool inBox = row >= 0 && row < static_cast<int>(c.Rows.size()) && column >= 0 && column < 5;
        const char mark = inBox ? c.Rows[row][column] : '.';
        const Colour p = At(b, x, y);
        // The lower limit matters as much as the greyness: the plain glyph colour #3C3C3C is grey
        // too, and only the range keeps a stray glyph pixel from passing as face.
        if (mark == '.') {
          EXPECT_TRUE(IsGrey(p) && (p & 0xFF) >= 0x99 && (p & 0xFF) <= 0xEE) << "face at " << x << "," << y;
        } else {
          EXPECT_EQ(p, GlyphColour(mark)) << "glyph at " << x << "," << y;
        }
      }
  }
}

// Pressed and engaged pictures are the released one with only their own change, so a swap never jumps.
TEST(AssetsTest, ButtonStatesDifferOnlyWhereTheyShould) {
  struct Pair {
    const char* Name;
    const assets::Blob& Released;
    const assets::Blob& Other;
    bool OnlyBevel;  // else only the glyph box
  };
  const Pair pairs[] = {
      {"rec_dn", assets::RecUp, assets::RecDn, true},  {"pas_dn", assets::PasUp, assets::PasDn, true},
      {"stp_dn", assets::StpUp, assets::StpDn, true},  {"min_dn", assets::MinUp, assets::MinDn, true},
      {"ext_dn", assets::ExtUp, assets::ExtDn, true},  {"rec_bg", assets::RecUp, assets::RecBg, false},
      {"pas_bg", assets::PasUp, assets::PasBg, false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.Name);
    const PixelImage a = Decode(p.Released), b = Decode(p.Other);
    // The loops run over the width of the first picture and index both, so the widths must agree.
    ASSERT_EQ(a.Width, b.Width);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < a.Width; ++x) {
        const bool bevel = x == 0 || y == 0 || x == a.Width - 1 || y == 12;
        // The box of the five by six glyph at (8, 4). It fits the wide buttons only, and only
        // their engaged pictures are compared with it.
        const bool glyph = x >= 8 && x <= 12 && y >= 4 && y <= 9;
        // Pixels outside the permitted region must be equal. Whether those inside really change is
        // left to the bevel and glyph tests.
        if (!(p.OnlyBevel ? bevel : glyph)) {
          EXPECT_EQ(At(a, x, y), At(b, x, y)) << x << "," << y;
        }
      }
  }
}

TEST(AssetsTest, TheSplashIsPlainGreyBesideItsCreditAndName) {
  const PixelImage splash = Decode(assets::Splash);
  ASSERT_EQ(splash.Width, 200);
  const Colour ground = Rgb(0xDADADA);
  // The lettering has to be grey as well, smoothed edges included, so the whole picture is
  // counted, not just the ground.
  int greys = 0;
  for (Colour c : splash.Pixels) greys += IsGrey(c);
  EXPECT_EQ(greys, 200 * 100);
  // The three plain bands and the two lettered ones together cover all 100 rows. The minimum
  // counts below make sure that the lettering is there at all.
  EXPECT_EQ(Differing(splash, {0, 0, 199, 2}, ground), 0);
  EXPECT_EQ(Differing(splash, {0, 16, 199, 29}, ground), 0);
  EXPECT_EQ(Differing(splash, {0, 66, 199, 99}, ground), 0);
  EXPECT_GT(Differing(splash, {0, 3, 199, 15}, ground), 100) << "the credit line";
  EXPECT_GT(Differing(splash, {0, 30, 199, 65}, ground), 1000) << "the name";
}

TEST(AssetsTest, TheIconIsAnOpaqueBlockOnATransparentGround) {
  // 32 x 32 at 8 bits with 256 palette entries and the AND mask, nothing else.
  EXPECT_EQ(assets::Icon.Size, 6u + 16u + 40u + 256u * 4u + 32u * 32u + 32u * 4u);
  // Despite its name, DecodeGif takes icon files too.
  const PixelImage icon = Decode(assets::Icon);
  ASSERT_EQ(icon.Width, 32);
  ASSERT_EQ(icon.Height, 32);
  ASSERT_EQ(icon.Opaque.size(), 32u * 32u);
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_FALSE(icon.Opaque[y * 32 + x]) << x << "," << y;
  // The drawing lies in the middle: its margins differ by a pixel at most.
  int left = 32, top = 32, right = -1, bottom = -1;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (icon.Opaque[y * 32 + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // Compares the free columns on both sides: a drawing from column 2 to 28 leaves 2 and 3, which
  // still passes.
  EXPECT_LE(std::abs(left - (31 - right)), 1) << "left " << left << ", right " << right;
  EXPECT_LE(std::abs(top - (31 - bottom)), 1) << "top " << top << ", bottom " << bottom;
  // One sample point from within each surface of the block, so small shifts of the edges do not
  // matter here.
  const struct {
    const char* What;
    int X, Y;
    Colour Expected;
  } faces[] = {
      {"top", 11, 5, Rgb(0xCCCCFC)},          {"front, upper part", 7, 12, Rgb(0x9C9CFC)},
      {"side, upper part", 18, 9, Rgb(0x343464)}, {"front band", 7, 18, Rgb(0xCC6464)},
      {"side band", 18, 15, Rgb(0xAC0404)},   {"front base", 7, 24, Rgb(0xFCCC04)},
      {"side base", 18, 21, Rgb(0xFC9C04)},   {"shadow", 24, 25, Rgb(0x747474)},
      {"outline", 2, 20, kBlack},
  };
  for (const auto& f : faces) {
    // Opacity is checked beside the colour because a transparent pixel can carry a colour as well.
    EXPECT_TRUE(icon.Opaque[f.Y * 32 + f.X]) << f.What;
    EXPECT_EQ(At(icon, f.X, f.Y), f.Expected) << f.What;
  }
}

// A copy that the tests may cut or overwrite, as the embedded bytes are constant.
std::vector<unsigned char> Bytes(const assets::Blob& blob) { return {blob.Data, blob.Data + blob.Size}; }

bool Decodes(const std::vector<unsigned char>& bytes, std::size_t size) {
  PixelImage image;
  return platform::DecodeGif(bytes.data(), size, image);
}

TEST(AssetsTest, TruncatedFilesAreRejected) {
  for (const assets::Blob* blob : {&assets::Skin, &assets::RecUp, &assets::Icon}) {
    const std::vector<unsigned char> bytes = Bytes(*blob);
    // The whole file must decode first; otherwise the refusals below would prove nothing about the
    // cut.
    ASSERT_TRUE(Decodes(bytes, bytes.size()));
    // The cuts leave nothing, part of the signature, 21 bytes, half the file, and all but the last
    // byte. 21 bytes end inside a GIF's colour table and one byte short of the icon's 22 bytes of
    // header and directory entry.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{21}, bytes.size() / 2, bytes.size() - 1}) {
      // A copy of just the prefix, so a read past it is caught by the sanitized build (QUARN_SANITIZE) too.
      const std::vector<unsigned char> prefix(bytes.begin(), bytes.begin() + cut);
      EXPECT_FALSE(Decodes(prefix, prefix.size())) << "cut at " << cut << " of " << bytes.size();
    }
  }
}

TEST(AssetsTest, HostileIconHeadersAreRejected) {
  const std::vector<unsigned char> good = Bytes(assets::Icon);
  // Writes the value with its lowest byte first, as icon files store numbers: 0x7FFFFFFF becomes
  // FF FF FF 7F.
  auto put32 = [](std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // Offsets count from the start of the file. The directory entry begins at byte 6, with the
  // image's length at 14 and its position at 18. The bitmap header begins at 22, so its fields are
  // written as 22 plus their place in it.
  const struct {
    const char* What;
    std::size_t At;
    uint32_t Value;
  } cases[] = {
      {"image beyond the file", 18, 0xFFFFFF00u},
      {"image longer than the file", 14, 0x7FFFFFFFu},
      {"huge width", 22 + 4, 0x40000000u},
      {"huge height", 22 + 8, 0x40000000u},
      {"32 bits per pixel", 22 + 14, 32},
      {"compressed", 22 + 16, 1},
      {"more than 256 colours", 22 + 32, 100000},
      {"header size beyond the image", 22, 0x10000000u},
  };
  for (const auto& c : cases) {
    // Each case starts from an intact copy, so the one changed field must be what causes the
    // refusal.
    std::vector<unsigned char> bad = good;
    if (c.At == 22 + 14) {
      // Four bytes written here would run into the compression field that follows. One is enough,
      // as the value fits in it.
      bad[c.At] = static_cast<unsigned char>(c.Value);  // a 16-bit field
    } else {
      put32(bad, c.At, c.Value);
    }
    EXPECT_FALSE(Decodes(bad, bad.size())) << c.What;
  }
}

// A GIF with a transparent index and a local colour table, written with giflib.
std::vector<unsigned char> KeyedGif() {
  std::vector<unsigned char> out;
  int error = 0;
  // The write callback appends to `out` through UserData and returns the full count, since giflib
  // treats a smaller one as a write error.
  GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* data, int n) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(g->UserData);
    bytes->insert(bytes->end(), data, data + n);
    return n;
  }, &error);
  // Selects GIF89a, the version that defines the graphics control extension written below.
  EGifSetGifVersion(gif, true);
  // The global table is all black, so a decoder that used it in place of the local one would give
  // visibly wrong colours.
  GifColorType global[2] = {{0, 0, 0}, {0, 0, 0}};
  GifColorType local[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* globalMap = GifMakeMapObject(2, global);
  ColorMapObject* localMap = GifMakeMapObject(4, local);
  EGifPutScreenDesc(gif, 4, 1, 2, 0, globalMap);
  // The last value is the transparent index, 3, which the fourth pixel of the line uses.
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, 3};
  GifByteType extension[4];
  EGifGCBToExtension(&gcb, extension);
  // The extension applies to the image that follows it, so it has to be written before the image
  // descriptor.
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  EGifPutImageDesc(gif, 0, 0, 4, 1, false, localMap);
  GifPixelType line[4] = {0, 1, 2, 3};
  EGifPutLine(gif, line, 4);
  // Closing writes the end of the file, so `out` is complete only after this. giflib works with
  // its own copies of the colour maps, and the two made here still have to be freed.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(globalMap);
  GifFreeMapObject(localMap);
  return out;
}

TEST(AssetsTest, AKeyedGifGetsOpaqueFlagsAndItsLocalColours) {
  const std::vector<unsigned char> bytes = KeyedGif();
  PixelImage image;
  ASSERT_TRUE(platform::DecodeGif(bytes.data(), bytes.size(), image));
  // The transparent pixel keeps its palette colour #090909; only its flag of 0 in Opaque marks it
  // as not to be drawn.
  EXPECT_EQ(image.Pixels, (std::vector<Colour>{Rgb(0xFF0000), Rgb(0x00FF00), Rgb(0x0000FF), Rgb(0x090909)}));
  EXPECT_EQ(image.Opaque, (std::vector<uint8_t>{1, 1, 1, 0}));
}

}  // namespace
