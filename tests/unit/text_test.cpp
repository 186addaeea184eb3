// The program's own face: widths that keep figures still and texts inside
// the strip, a box for what it lacks, and the ink that labels and printed
// lines put on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "log/ActivityLog.h"
#include "platform/Platform.h"
#include "platform/shared/TextFace.h"
#include "platform/Toolkit.h"
#include "platform/backends/headless/Headless.h"

namespace platform {
extern const FontTable kTestFont;  // tests/fixtures/font/small.bdf
}

namespace {

using platform::ProgramFace;
using platform::PxRect;

TEST(DecodeUtf8Test, CharactersAndIllFormedBytes) {
  const struct {
    const char* Name;
    std::string Text;
    std::u32string Want;
  } cases[] = {
      {"ASCII and Cyrillic", "Aб Ё", U"Aб Ё"},
      {"three-byte separator", "1\u202F024", U"1\u202F024"},
      {"outside the BMP", "\U0001F600", U"\U0001F600"},
      {"a lone continuation byte", "a\x80z", U"a\uFFFDz"},
      {"a cut sequence at the end", "a\xD0", U"a\uFFFD"},
      {"empty", "", U""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DecodeUtf8(c.Text), c.Want) << c.Name;
}

// A font's glyphs land where their bounding boxes put them: left of the pen,
// below the baseline, two bytes wide; a missing character is the box.
TEST(BitmapFaceTest, GlyphsLieWhereTheirBoxesPutThem) {
  const platform::BitmapFace face(platform::kTestFont);
  const std::vector<std::string> want{
      "........................",  //
      ".###......#........#....",  //
      "#...#..#..##..##..##.##.",  //
      "#####..#.............##.",  //
      ".......#................",  //
      ".....##.................",  //
  };
  const std::string text = "AjW\u4E00";
  ASSERT_EQ(face.LineHeight(), 6);
  ASSERT_EQ(face.Width(text), 6 + 4 + 11 + 3);
  std::vector<std::string> drawn(want.size(), std::string(want[0].size(), '.'));
  std::vector<PxRect> ink;
  face.Ink(text, 0, 0, ink);
  for (const PxRect& r : ink)
    for (int x = r.Left; x < r.Right; ++x) drawn.at(r.Top).at(x) = '#';
  EXPECT_EQ(drawn, want);
}

TEST(ProgramFaceTest, WidthsOfDigitsAndSeparators) {
  const auto& face = ProgramFace();
  const int digit = face.Width("0");
  const struct {
    const char* Text;
    int Width;
  } cases[] = {
      {"0123456789", 10 * digit},  // figures of one width do not jitter as they change
      {"1 024", 4 * digit + 3},
      {"1\u00A0024", 4 * digit + 3},
      {"1\u202F024", 4 * digit + 2},
      {"1\u2009024", 4 * digit + 2},
      {"1\u2019024", 4 * digit + 2},
      {"1'024", 4 * digit + 2},
      {"1,024", 4 * digit + 2},
      {"1.024", 4 * digit + 2},
      {"14:05:09", 6 * digit + 2 * 2},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(face.Width(c.Text), c.Width) << c.Text;
  for (const char* d : {"1", "2", "3", "4", "5", "6", "7", "8", "9"}) EXPECT_EQ(face.Width(d), digit) << d;
}

// One character of the program's face as rows of '#' (ink) and '.', a row per
// row of the line and a column per pixel of its advance.
using Glyph = std::vector<std::string>;

Glyph Draw(const std::string& letter) {
  const auto& face = ProgramFace();
  Glyph rows(face.LineHeight(), std::string(face.Width(letter), '.'));
  std::vector<PxRect> ink;
  face.Ink(letter, 0, 0, ink);
  for (const PxRect& r : ink)
    for (int x = r.Left; x < r.Right; ++x) rows.at(r.Top).at(x) = '#';
  return rows;
}

std::string Shown(const Glyph& glyph) {
  std::string text;
  for (const std::string& row : glyph) text += row + '\n';
  return text;
}

std::vector<int> InkedRows(const Glyph& glyph) {
  std::vector<int> rows;
  for (int y = 0; y < static_cast<int>(glyph.size()); ++y)
    if (glyph[y].find('#') != std::string::npos) rows.push_back(y);
  return rows;
}

int FirstInkColumn(const Glyph& glyph) {
  std::size_t first = std::string::npos;
  for (const std::string& row : glyph) first = std::min(first, row.find('#'));
  return static_cast<int>(first);
}

int LastInkColumn(const Glyph& glyph) {
  int last = -1;
  for (const std::string& row : glyph) last = std::max(last, static_cast<int>(row.rfind('#')));
  return last;
}

// The pixels that differ between two glyphs set at one pen position.
int Differing(const Glyph& a, const Glyph& b) {
  int n = 0;
  for (std::size_t y = 0; y < a.size(); ++y)
    for (std::size_t x = 0; x < std::max(a[y].size(), b[y].size()); ++x)
      n += (x < a[y].size() && a[y][x] == '#') != (x < b[y].size() && b[y][x] == '#');
  return n;
}

// Whether the ink is one piece, pixels touching at a side or a corner.
bool OnePiece(Glyph glyph) {
  const int rows = static_cast<int>(glyph.size());
  const int columns = static_cast<int>(glyph[0].size());
  std::vector<std::pair<int, int>> todo;
  for (int y = 0; y < rows && todo.empty(); ++y)
    if (const auto x = glyph[y].find('#'); x != std::string::npos) todo.emplace_back(static_cast<int>(x), y);
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    if (x < 0 || y < 0 || x >= columns || y >= rows || glyph[y][x] != '#') continue;
    glyph[y][x] = 'o';
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) todo.emplace_back(x + dx, y + dy);
  }
  return InkedRows(glyph).empty();
}

// Letters a reader takes for one another when they differ by a pixel or two.
TEST(ProgramFaceTest, LettersAReaderConfusesDifferAtAGlance) {
  const struct {
    const char *A, *B;
  } pairs[] = {{"З", "Э"}, {"з", "э"}, {"З", "3"}, {"Э", "3"}, {"Ь", "Ъ"}, {"ь", "ъ"}};
  constexpr int kAtAGlance = 4;
  for (const auto& p : pairs)
    EXPECT_GE(Differing(Draw(p.A), Draw(p.B)), kAtAGlance) << p.A << " against " << p.B << ":\n"
                                                             << Shown(Draw(p.A)) << Shown(Draw(p.B));
}

// Э is open on the left with a bar to its right side; З's middle stops short
// of its right side, the notch where its two bowls meet.
TEST(ProgramFaceTest, CapitalZeIsNotchedAndCapitalEIsOpenWithAFullBar) {
  const Glyph ze = Draw("З"), e = Draw("Э");
  const auto middle = [](const Glyph& g) { return g[(InkedRows(g).front() + InkedRows(g).back()) / 2]; };
  EXPECT_LT(middle(ze).rfind('#'), static_cast<std::size_t>(LastInkColumn(ze))) << Shown(ze);
  EXPECT_EQ(middle(e).rfind('#'), static_cast<std::size_t>(LastInkColumn(e))) << Shown(e);
  const std::vector<int> rows = InkedRows(e);
  for (int y = rows.front() + 1; y < rows.back(); ++y)
    EXPECT_EQ(e[y][FirstInkColumn(e)], '.') << "row " << y << "\n" << Shown(e);
}

// Dots and breve stand a blank row clear of their letter, which is the plain
// letter underneath.
TEST(ProgramFaceTest, MarksStandClearOfTheirLetters) {
  const struct {
    const char *Marked, *Plain;
  } cases[] = {{"Ё", "Е"}, {"Й", "И"}, {"ё", "е"}, {"й", "и"}};
  for (const auto& c : cases) {
    const Glyph marked = Draw(c.Marked), plain = Draw(c.Plain);
    const int letter_top = InkedRows(plain).front();
    std::vector<int> mark;
    for (int y : InkedRows(marked))
      if (y < letter_top) mark.push_back(y);
    ASSERT_FALSE(mark.empty()) << c.Marked << "\n" << Shown(marked);
    EXPECT_LT(mark.back(), letter_top - 1) << c.Marked << " touches its letter:\n" << Shown(marked);
    Glyph body = marked;
    for (int y : mark) body[y] = std::string(body[y].size(), '.');
    EXPECT_EQ(body, plain) << c.Marked << "\n" << Shown(marked);
  }
}

// The bowl's width from the stem to its right side, on the row above its
// bottom: ь, ы, ъ and their capitals share one.
TEST(ProgramFaceTest, TheSignsBowlsAreOneWidth) {
  const auto bowl = [](const char* letter) {
    const Glyph g = Draw(letter);
    const std::string row = g[InkedRows(g).back() - 1];
    const std::size_t stem = row.find('#');
    return static_cast<int>(row.find('#', row.find('.', stem)) - stem + 1);
  };
  for (const char* letter : {"ь", "ы", "ъ", "Ы", "Ъ"})
    EXPECT_EQ(bowl(letter), bowl("Ь")) << letter << "\n" << Shown(Draw(letter));
  EXPECT_TRUE(OnePiece(Draw("ы"))) << "ы reads as two letters:\n" << Shown(Draw("ы"));
}

// ф rises as far as б; з is as wide as the round letters beside it.
TEST(ProgramFaceTest, LowercaseAscendersAndWidthsMatch) {
  EXPECT_EQ(InkedRows(Draw("ф")).front(), InkedRows(Draw("б")).front()) << Shown(Draw("ф"));
  const auto width = [](const char* letter) { return LastInkColumn(Draw(letter)) - FirstInkColumn(Draw(letter)) + 1; };
  for (const char* letter : {"э", "е", "о", "с"}) EXPECT_EQ(width("з"), width(letter)) << letter;
}

// ’ leans, its head right of its tail, where ' stands upright.
TEST(ProgramFaceTest, TheCurlyApostropheLeansAndTheStraightOneStands) {
  const auto head_and_tail = [](const char* mark) {
    const Glyph g = Draw(mark);
    return std::pair{g[InkedRows(g).front()].rfind('#'), g[InkedRows(g).back()].find('#')};
  };
  const auto [head, tail] = head_and_tail("\u2019");
  EXPECT_GT(head, tail) << Shown(Draw("\u2019"));
  const auto [top, bottom] = head_and_tail("'");
  EXPECT_EQ(top, bottom) << Shown(Draw("'"));
}

// Every character the program's texts use has a glyph of its own; anything
// else is a visible box.
TEST(ProgramFaceTest, TheAlphabetsHaveGlyphsAndTheRestIsABox) {
  const platform::BitmapFace& face = static_cast<const platform::BitmapFace&>(ProgramFace());
  const platform::FontGlyph& box = face.GlyphFor(U'\uFFFF');
  std::vector<char32_t> covered{0x401, 0x451, 0xA0, 0x202F, 0x2009, 0x2019, 0xA9};
  for (char32_t c = 0x20; c < 0x7F; ++c) covered.push_back(c);
  for (char32_t c = 0x410; c < 0x450; ++c) covered.push_back(c);
  for (char32_t c : covered) EXPECT_NE(&face.GlyphFor(c), &box) << "U+" << std::hex << static_cast<int>(c);
  EXPECT_EQ(&face.GlyphFor(U'\u4E00'), &box);
  EXPECT_EQ(face.Width("\u4E00"), box.Advance);
  EXPECT_EQ(face.Width("a\xFFz"), face.Width("a\u4E00z")) << "an ill-formed byte is one box";
  std::vector<PxRect> ink;
  face.Ink("\u4E00", 0, 0, ink);
  EXPECT_FALSE(ink.empty());
}

TEST(ProgramFaceTest, InkLiesInTheLineAndFollowsThePen) {
  const auto& face = ProgramFace();
  const std::string text = "Ёжик, щука: 1 073 741 824 Кбайт ({[|]})";
  ASSERT_EQ(face.LineHeight(), 11);
  std::vector<PxRect> ink;
  face.Ink(text, 0, 0, ink);
  ASSERT_FALSE(ink.empty());
  for (const PxRect& r : ink) {
    EXPECT_EQ(r.Bottom - r.Top, 1);
    EXPECT_GE(r.Top, 0);
    EXPECT_LT(r.Bottom, face.LineHeight() + 1);
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, face.Width(text));
  }
  // The same line elsewhere is the same ink, moved.
  std::vector<PxRect> moved;
  face.Ink(text, 7, -3, moved);
  ASSERT_EQ(moved.size(), ink.size());
  for (std::size_t i = 0; i < ink.size(); ++i)
    EXPECT_EQ(moved[i], (PxRect{ink[i].Left + 7, ink[i].Top - 3, ink[i].Right + 7, ink[i].Bottom - 3}));
}

// The strip is 228 pixels wide and its text starts one pixel in; the longest
// texts keep four pixels to spare.
TEST(ProgramFaceTest, TheLongestTextsFitTheStrip) {
  constexpr int kRoom = 228 - 1 - 4;
  for (const std::string& text : std::vector<std::string>{"Свободно физической памяти: 1\u202F073\u202F741\u202F824 Кбайт",
        "Свободно физической памяти: 1\u00A0073\u00A0741\u00A0824 Кбайт",
        "Свободно физической памяти: 1,073,741,824 Кбайт", "Свободно физической памяти: 1 073 741 824 Кбайт",
        "Память, используемая ОС: 1\u202F073\u202F741\u202F824 Кбайт",
        "Размер файла подкачки: 1\u202F073\u202F741\u202F824 Кбайт", "Использование процессора: 100%",
        std::string(activity_log::kCannotCreate), std::string(activity_log::kWriteFailed)})
    EXPECT_LE(ProgramFace().Width(text), kRoom) << text;
}

TEST(ClipRunsTest, KeepsWhatLiesInside) {
  std::vector<PxRect> runs{{-2, 0, 3, 1}, {5, 5, 9, 6}, {20, 0, 25, 1}, {0, -1, 4, 0}};
  platform::ClipRuns(runs, {0, 0, 8, 10});
  EXPECT_EQ(runs, (std::vector<PxRect>{{0, 0, 3, 1}, {5, 5, 8, 6}}));
}

// A label draws its caption's ink on the window: centred, clipped to its
// rectangle, over the window's own face.
TEST(LabelTextTest, CentredInkInsideTheLabel) {
  platform::headless::Install();
  platform::FormStyle style;
  style.BackColor = 0x808080;
  platform::Form form(style);
  platform::Label label(form);
  form.Move(0, 0, 100 * 15, 40 * 15);
  label.Move(10 * 15, 5 * 15, 60 * 15, 17 * 15);
  label.Centred = true;
  label.ForeColor = 0x0000FF;
  form.Show();
  platform::DoEvents();
  label.SetCaption("Идет загрузка");
  const platform::PixelImage& window = platform::headless::HeadlessBackend::Of(form).Pixels;
  const auto& face = ProgramFace();
  std::vector<PxRect> ink;
  const PxRect box{10, 5, 70, 22};
  face.Ink("Идет загрузка", box.Left + (60 - face.Width("Идет загрузка")) / 2, box.Top, ink);
  platform::ClipRuns(ink, box);
  for (int y = 0; y < window.Height; ++y)
    for (int x = 0; x < window.Width; ++x) {
      const bool set = std::any_of(ink.begin(), ink.end(), [&](const PxRect& r) {
        return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
      });
      ASSERT_EQ(window.Pixels[static_cast<std::size_t>(y) * window.Width + x], set ? 0x0000FF : 0x808080)
          << x << ", " << y;
    }
}

}  // namespace
