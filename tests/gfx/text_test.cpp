// Text layout and the alpha-keeping text drawing.
#include "gfx/text.h"

#include <gtest/gtest.h>

namespace qlm::gfx {
namespace {

Font Tahoma(int size = 10) {
  Font f;
  f.sizePt = size;
  return f;
}

// Columns and rows that hold a pixel different from `background`.
Rect Inked(const Bitmap32& b, Pixel background) {
  Rect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.At(x, y) != background)
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
             std::max(r.bottom, y + 1)};
  return r;
}

TEST(TextLayout, WrapEllipsisAndLineBreaks) {
  const Font f = Tahoma();
  const std::string text = "The quick brown fox jumps over the lazy dog";
  const int width = MeasureText(f, "The quick brown").width + 2;
  const auto lines = LayoutLines(f, text, width, {.wordWrap = true});
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "The quick brown");
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(MeasureText(f, l).width, width) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, text);
  // A word wider than the line breaks between characters.
  const auto broken =
      LayoutLines(f, "Supercalifragilistic", MeasureText(f, "Super").width, {.wordWrap = true});
  EXPECT_GT(broken.size(), 2u);
  // The ellipsis makes a too-long line fit.
  const auto cut = LayoutLines(f, text, 80, {.singleLine = true, .endEllipsis = true});
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(cut[0].ends_with("...")) << cut[0];
  EXPECT_LE(MeasureText(f, cut[0]).width, 80);
  EXPECT_EQ(LayoutLines(f, "short", 80, {.endEllipsis = true})[0], "short");
  // Line breaks break unless the text is single-line.
  EXPECT_EQ(LayoutLines(f, "a\r\nb\nc", 500, {}).size(), 3u);
  EXPECT_EQ(LayoutLines(f, "a\r\nb\nc", 500, {.singleLine = true}).size(), 1u);
  EXPECT_EQ(MeasureTextBlock(f, "a\nb", 500, {}).height, 2 * LineHeight(f));
}

TEST(TextDrawing, KeepsAlphaAndAligns) {
  // Half-transparent grey: changed pixels must keep alpha 128.
  const Pixel back = MakePixel(128, 100, 100, 100);
  Bitmap32 b(120, 40, back);
  Font f = Tahoma(12);
  f.color = 0xFF0000;
  DrawAlphaText(b, f, {10, 5, 110, 35}, {.align = HAlign::Left}, "Hello");
  int changed = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      if (b.At(x, y) == back) continue;
      ++changed;
      ASSERT_EQ(AlphaOf(b.At(x, y)), 128u);
      ASSERT_TRUE(x >= 10 && x < 110 && y >= 5 && y < 35);  // only inside the rect
    }
  EXPECT_GT(changed, 20);
  // Nothing for an empty rect.
  Bitmap32 untouched(20, 20, back);
  DrawAlphaText(untouched, f, {5, 5, 5, 15}, {}, "x");
  EXPECT_EQ(untouched, Bitmap32(20, 20, back));

  // Left, centre, right and vertical centre.
  struct Case {
    TextFormat format;
    int expectLeft, expectRight;  // -1: do not check
  } cases[] = {{{.align = HAlign::Left}, 0, -1},
               {{.align = HAlign::Right}, -1, 200},
               {{.align = HAlign::Center}, -1, -1}};
  const int w = MeasureText(f, "Wide").width;
  for (const Case& c : cases) {
    Bitmap32 row(200, 30, Opaque(0xFFFFFF));
    TextFormat format = c.format;
    format.valign = VAlign::Center;
    DrawAlphaText(row, f, row.Bounds(), format, "Wide");
    const Rect ink = Inked(row, Opaque(0xFFFFFF));
    if (c.expectLeft >= 0) {
      EXPECT_LE(ink.left, c.expectLeft + 2);
    }
    if (c.expectRight >= 0) {
      EXPECT_GE(ink.right, c.expectRight - 3);
    }
    if (c.format.align == HAlign::Center) {
      EXPECT_NEAR((ink.left + ink.right) / 2, 100, 3);
    }
    EXPECT_LE(ink.Width(), w + 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 15, 4);  // vertically centred
  }
}

}  // namespace
}  // namespace qlm::gfx
