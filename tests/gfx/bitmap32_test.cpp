// Pixels where the skin fixes them: the alpha routines, the combine modes, nine-slice
// corners and edges, stretching and tiling.
#include "gfx/bitmap32.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/image_strip.h"

namespace qlm::gfx {
namespace {

// Checks the pixel routines on small bitmaps, either against values worked out by hand or against
// a simpler route to the same result: a fill against Over, a stretch against one-pixel draws.
// MakePixel takes alpha first, and the colours being combined are premultiplied, so fading scales
// all four channels. Most comparisons are exact and therefore pin the rounding too; a change to
// the arithmetic of one routine shows up here. The tests share no state, and Blocks builds the
// source picture for the nine-slice test.
TEST(AlphaRoutines, FadeRectRoundsColourAndTruncatesAlpha) {
  Bitmap32 b(3, 1, 0xFFFFFFFF);
  b.At(1, 0) = MakePixel(203, 201, 100, 3);
  FadeRect(b, {1, 0, 2, 1}, 100);
  // 203 * 100 / 255 = 79.6 -> 79 (truncated); 201 * 100 / 255 = 78.8 -> 79 (rounded).
  EXPECT_EQ(b.At(1, 0), MakePixel(79, 79, 39, 1));
  EXPECT_EQ(b.At(0, 0), 0xFFFFFFFFu);  // outside the rect
  EXPECT_EQ(b.At(2, 0), 0xFFFFFFFFu);
  FadeRect(b, b.Bounds(), 0);
  EXPECT_EQ(b.At(0, 0), 0u);
}

TEST(AlphaRoutines, SetAlphaRectKeepsColourAndClamps) {
  Bitmap32 b(4, 1, MakePixel(10, 20, 30, 40));
  // Values beyond a byte are clamped, not wrapped: 300 becomes 255 and -5 becomes 0. The colour
  // channels stay as they were, even where they end up above the alpha.
  SetAlphaRect(b, {0, 0, 2, 1}, 300);
  SetAlphaRect(b, {2, 0, 3, 1}, -5);
  EXPECT_EQ(b.At(0, 0), MakePixel(255, 20, 30, 40));
  EXPECT_EQ(b.At(1, 0), MakePixel(255, 20, 30, 40));
  EXPECT_EQ(b.At(2, 0), MakePixel(0, 20, 30, 40));
  EXPECT_EQ(b.At(3, 0), MakePixel(10, 20, 30, 40));
  // The clip limits it.
  b.SetClip({3, 0, 4, 1});
  SetAlphaRect(b, b.Bounds(), 77);
  EXPECT_EQ(AlphaOf(b.At(0, 0)), 255u);
  EXPECT_EQ(AlphaOf(b.At(3, 0)), 77u);
}

TEST(AlphaRoutines, RestoreBackgroundUsesTheOuterColourOutsideTheClip) {
  Bitmap32 surface(6, 2, Opaque(0x112233));
  Bitmap32 back(3, 2, Opaque(0xABCDEF));
  back.SetClip({0, 0, 2, 2});
  back.OuterColor = 0x80402010;
  // The buffer's column 0 lands on the rectangle's left edge, so surface column 4 reads buffer
  // column 4 - 2 = 2, just past the clip's right edge.
  RestoreBackground(surface, back, {2, 0, 5, 2});
  EXPECT_EQ(surface.At(1, 0), Opaque(0x112233));
  EXPECT_EQ(surface.At(2, 1), Opaque(0xABCDEF));
  EXPECT_EQ(surface.At(3, 0), Opaque(0xABCDEF));
  EXPECT_EQ(surface.At(4, 0), 0x80402010u);  // column 2 of the buffer is outside its clip
  EXPECT_EQ(surface.At(5, 0), Opaque(0x112233));
}

TEST(Combining, CopyBlendAndMerge) {
  // Premultiplied this is alpha 128, red 128. Merged over opaque blue, the blue keeps 255 * 127 /
  // 255 = 127 and the alpha is 128 + 127 = 255. In the last Blend case the blue is 64 * 127 / 255
  // = 31.9, rounded to 32, while the alpha stays 64.
  const Pixel half = Premultiply(0x80FF0000);  // red at half opacity
  struct Case {
    CombineMode mode;
    Pixel dst, expected;
  } cases[] = {
      {CombineMode::Copy, Opaque(0x0000FF), half},
      {CombineMode::Merge, Opaque(0x0000FF), MakePixel(255, 128, 0, 127)},
      {CombineMode::Merge, 0, half},  // over nothing: the source itself
      {CombineMode::Blend, Opaque(0x0000FF), MakePixel(255, 128, 0, 127)},
      {CombineMode::Blend, MakePixel(64, 0, 0, 64), MakePixel(64, 128, 0, 32)},  // alpha kept
  };
  for (const Case& c : cases) {
    Bitmap32 src(1, 1, half), dst(1, 1, c.dst);
    dst.Draw(src, {0, 0}, c.mode);
    EXPECT_EQ(dst.At(0, 0), c.expected)
        << static_cast<int>(c.mode) << " over " << std::hex << c.dst;
  }
}

// A 9 x 9 source: 3 x 3 blocks of distinct colours.
Bitmap32 Blocks() {
  Bitmap32 s(9, 9);
  // Block numbers run 1 to 9 row by row, so the greys go from 0x101010 to 0x909090 and a misplaced
  // block cannot match another.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) s.At(x, y) = Opaque(0x101010u * (1 + (y / 3) * 3 + x / 3));
  return s;
}

TEST(Combining, FillingWithATranslucentColourIsOverForEveryPixel) {
  // The row loop of FillRect against the pixel-by-pixel Over, on every alpha of the colour
  // and a spread of valid premultiplied surface pixels.
  Bitmap32 surface(256, 64);
  std::vector<Pixel> before;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) {
      const std::uint32_t a = static_cast<std::uint32_t>(x);
      const std::uint32_t v = static_cast<std::uint32_t>(y * 4);
      // Scaling each channel by the alpha keeps it no larger than the alpha, as a premultiplied
      // pixel requires. Columns run through the alphas 0 to 255, rows through the colour
      // strengths.
      surface.At(x, y) = MakePixel(a, MulDiv255(v, a), MulDiv255(255 - v, a), MulDiv255(v / 2, a));
    }
  before = {surface.Pixels().begin(), surface.Pixels().end()};
  for (std::uint32_t alpha = 1; alpha < 255; alpha += 7) {
    const Pixel colour = Premultiply(alpha << 24 | 0x3A7FC1);
    // Each pass fills a fresh copy, so results do not build up and the saved pixels remain the
    // right background for Over.
    Bitmap32 b = surface;
    b.FillRect({0, 0, 256, 64}, colour, CombineMode::Merge);
    for (std::size_t i = 0; i < before.size(); ++i)
      ASSERT_EQ(b.Pixels()[i], Over(colour, before[i])) << alpha << " at " << i;
  }
}

TEST(NineSlice, CornersKeepTheirSizeEdgesStretchCentreFills) {
  const Bitmap32 src = Blocks();
  Bitmap32 dst(20, 15);
  dst.DrawNineSlice(src, {3, 3, 6, 6}, dst.Bounds(), CombineMode::Copy);
  // Reads the middle pixel of a source block, one pixel away from its neighbours. In the 20 x 15
  // target the right corners start at 20 - 3 = 17 and the bottom ones at 15 - 3 = 12.
  auto block = [&](int bx, int by) { return src.At(bx * 3 + 1, by * 3 + 1); };
  // Corners: 3 x 3 at each corner, the source's own pixels.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(dst.At(x, y), block(0, 0));
      EXPECT_EQ(dst.At(17 + x, y), block(2, 0));
      EXPECT_EQ(dst.At(x, 12 + y), block(0, 2));
      EXPECT_EQ(dst.At(17 + x, 12 + y), block(2, 2));
    }
  // Edges run the whole length between the corners; the centre fills the middle.
  for (int x = 3; x < 17; ++x) {
    EXPECT_EQ(dst.At(x, 1), block(1, 0)) << x;
    EXPECT_EQ(dst.At(x, 13), block(1, 2)) << x;
  }
  for (int y = 3; y < 12; ++y) {
    EXPECT_EQ(dst.At(1, y), block(0, 1)) << y;
    EXPECT_EQ(dst.At(18, y), block(2, 1)) << y;
    EXPECT_EQ(dst.At(10, y), block(1, 1)) << y;
  }
  // Without a valid split the whole picture is stretched.
  Bitmap32 whole(18, 18);
  // An empty split selects the plain stretch. At twice the size, pixel 9 falls on source pixel 4,
  // inside the middle block.
  whole.DrawNineSlice(src, {}, whole.Bounds(), CombineMode::Copy);
  EXPECT_EQ(whole.At(0, 0), block(0, 0));
  EXPECT_EQ(whole.At(9, 9), block(1, 1));
  EXPECT_EQ(whole.At(17, 17), block(2, 2));
}

TEST(Scaling, ReducingAveragesEnlargingInterpolatesTilingRepeats) {
  Bitmap32 checker(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) checker.At(x, y) = (x + y) % 2 ? Opaque(0xFFFFFF) : Opaque(0);
  Bitmap32 small(2, 2);
  small.Stretch(checker, checker.Bounds(), small.Bounds(), CombineMode::Copy);
  // Each result pixel covers 4 x 4 source pixels, half black and half white. The mean is 127.5,
  // hence the tolerance of 1.
  for (Pixel p : small.Pixels()) {
    EXPECT_NEAR(static_cast<int>(RedOf(p)), 128, 1);
    EXPECT_EQ(AlphaOf(p), 255u);
  }
  Bitmap32 two(2, 1);
  two.At(0, 0) = Opaque(0);
  two.At(1, 0) = Opaque(0xFFFFFF);
  Bitmap32 wide(8, 1);
  wide.Stretch(two, two.Bounds(), wide.Bounds(), CombineMode::Copy);
  EXPECT_EQ(wide.At(0, 0), Opaque(0));
  EXPECT_EQ(wide.At(7, 0), Opaque(0xFFFFFF));
  // Only the order is checked between the two ends, which leaves the exact interpolation weights
  // open.
  for (int x = 1; x < 8; ++x) EXPECT_GE(RedOf(wide.At(x, 0)), RedOf(wide.At(x - 1, 0)));
  Bitmap32 tiled(5, 1);
  tiled.Tile(two, two.Bounds(), tiled.Bounds(), CombineMode::Copy);
  EXPECT_EQ(tiled.At(2, 0), Opaque(0));
  EXPECT_EQ(tiled.At(3, 0), Opaque(0xFFFFFF));
}

TEST(Scaling, AColumnStretchedSidewaysRepeatsEachPixelExactly) {
  // A row background's middle: columns all alike, as tall as the row, stretched across it.
  Bitmap32 column(3, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 3; ++x)
      column.At(x, y) = MakePixel(40 * y + 20, 7 * y, 15, 40 * y + 10);  // premultiplied
  for (CombineMode mode : {CombineMode::Copy, CombineMode::Merge, CombineMode::Blend}) {
    // The reference is copied before the clip is set, so its one-pixel draws are unclipped and the
    // loops have to stay within the clip themselves.
    Bitmap32 got(20, 8, Opaque(0x336699)), want = got;
    got.SetClip({3, 1, 17, 7});
    // The target is 6 rows high like the column, so only the width is scaled. It sticks out of the
    // clip by one column on each side, which also tests clipping of a stretch.
    got.Stretch(column, column.Bounds(), {2, 1, 18, 7}, mode);
    for (int y = 1; y < 7; ++y)
      for (int x = 3; x < 17; ++x) {
        const Bitmap32 one(1, 1, column.At(0, y - 1));
        want.Draw(one, {x, y}, mode);
      }
    // Puts both bitmaps back to the same clip before they are compared as wholes.
    got.ResetClip();
    EXPECT_EQ(got, want) << static_cast<int>(mode);
  }
}

TEST(Strips, CutIntoEqualFramesAndImageLists) {
  Bitmap32 strip(6, 2);
  // Columns 0-1, 2-3 and 4-5 get 0x111111, 0x222222 and 0x333333, one colour for each of the three
  // frames.
  for (int x = 0; x < 6; ++x) strip.At(x, 1) = Opaque(0x111111u * (x / 2 + 1));
  const auto frames = CutStrip(strip, 3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].Width(), 2);
  EXPECT_EQ(frames[2].At(1, 1), Opaque(0x333333));
  EXPECT_TRUE(CutStrip(strip, 4).empty());  // 6 does not divide by 4
  EXPECT_TRUE(CutStrip(Bitmap32(), 1).empty());

  ImageList list(2, 2);
  // Returns the index of the first frame added; the strip fills 0 to 2, so the next picture gets
  // 3.
  EXPECT_EQ(list.AddStrip(strip), 0);
  EXPECT_EQ(list.Add(Bitmap32(4, 4, Opaque(0xFF0000))), 3);  // scaled to 2 x 2
  EXPECT_EQ(list.Count(), 4);
  Bitmap32 target(3, 3);
  // Drawn at 1, 1 the 2 x 2 picture reaches exactly to the last pixel of the target and leaves 0,
  // 0 untouched.
  list.Draw(target, 3, {1, 1});
  EXPECT_EQ(target.At(2, 2), Opaque(0xFF0000));
  EXPECT_EQ(target.At(0, 0), 0u);
  list.Draw(target, 9, {0, 0});  // unknown: nothing
  EXPECT_EQ(list.Get(-1), nullptr);
}

}  // namespace
}  // namespace qlm::gfx
