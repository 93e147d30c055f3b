// Drawing on a surface of a display scale: units become pixels in the bitmap, pictures of the
// same scale are copied pixel for pixel, others resampled, text rasterised at the scale, and
// what is copied away and put back (clips, back buffers) lands on the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gfx/bitmap32.h"
#include "gfx/text.h"

namespace qlm::gfx {
namespace {

constexpr double kScales[] = {1.0, 1.25, 1.5, 2.0};

// The pixels of `b` equal to `p`.
int CountOf(const Bitmap32& b, Pixel p) {
  return static_cast<int>(std::count(b.Pixels().begin(), b.Pixels().end(), p));
}

// The columns holding a pixel that is not `back`: {first, last + 1}.
std::pair<int, int> InkedColumns(const Bitmap32& b, Pixel back) {
  int first = b.PixelWidth(), last = -1;
  for (int y = 0; y < b.PixelHeight(); ++y)
    for (int x = 0; x < b.PixelWidth(); ++x)
      if (b.At(x, y) != back) first = std::min(first, x), last = std::max(last, x);
  return {first, last + 1};
}

TEST(ScaledDrawing, UnitsBecomePixelsWithoutGapsOrOverlaps) {
  for (const double scale : kScales) {
    SCOPED_TRACE(scale);
    Bitmap32 b;
    b.SetScaledSize(101, 33, scale, kTransparent);
    EXPECT_EQ(b.Width(), 101);
    EXPECT_EQ(b.PixelWidth(), static_cast<int>(std::lround(101 * scale)));
    // Side by side rectangles of odd widths tile the surface: every pixel painted once.
    int x = 0;
    for (int w = 1; x < 101; x += w++)
      b.FillRect({x, 0, std::min(101, x + w), 33}, MakePixel(255, 0, 0, 255), CombineMode::Merge);
    EXPECT_EQ(CountOf(b, MakePixel(255, 0, 0, 255)), b.PixelWidth() * b.PixelHeight());
    // A frame is a unit wide at each edge: as thick as a unit is in pixels there.
    Bitmap32 f;
    f.SetScaledSize(20, 20, scale, kTransparent);
    f.FrameRect({3, 3, 17, 17}, Opaque(0x0000FF));
    const Rect outer = f.ToPixels({3, 3, 17, 17}), inner = f.ToPixels({4, 4, 16, 16});
    EXPECT_EQ(CountOf(f, Opaque(0x0000FF)),
              outer.Width() * outer.Height() - inner.Width() * inner.Height());
  }
}

TEST(ScaledDrawing, PicturesOfTheSurfacesScaleAreCopiedOthersResampled) {
  // A 10 x 10 unit checker picture, drawn at 1x and "rendered" at 2x (each pixel doubled).
  Bitmap32 one(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) one.At(x, y) = (x + y) % 2 ? Opaque(0xFFFFFF) : Opaque(0x000000);
  Bitmap32 two(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) two.At(x, y) = one.At(x / 2, y / 2);
  two.SetPixelScale(2.0);
  EXPECT_EQ(two.Width(), 10);

  Bitmap32 surface;
  surface.SetScaledSize(30, 30, 2.0, Opaque(0x808080));
  surface.Draw(two, {5, 5}, CombineMode::Copy);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(surface.At(10 + x, 10 + y), two.At(x, y)) << x << "," << y;
  // The 1x picture is enlarged to the same place: the same size, softened (not the same).
  Bitmap32 other;
  other.SetScaledSize(30, 30, 2.0, Opaque(0x808080));
  other.Draw(one, {5, 5}, CombineMode::Copy);
  EXPECT_EQ(other.At(9, 9), Opaque(0x808080));
  EXPECT_NE(other.At(10, 10), Opaque(0x808080));
  EXPECT_EQ(other.At(30, 30), Opaque(0x808080));

  // Nine-slice: a 2x picture's corners are copied as they are, whatever the target's size.
  Bitmap32 frame(24, 24, Opaque(0x00FF00));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) frame.At(x, y) = (x * y) % 3 ? Opaque(0xFF0000) : Opaque(0x0000FF);
  frame.SetPixelScale(2.0);
  Bitmap32 target;
  target.SetScaledSize(50, 40, 2.0, kTransparent);
  target.DrawNineSlice(frame, {4, 4, 8, 8}, {3, 2, 47, 38}, CombineMode::Copy);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(target.At(6 + x, 4 + y), frame.At(x, y));
  EXPECT_EQ(target.At(50, 40), Opaque(0x00FF00));  // the stretched centre
  EXPECT_EQ(target.At(5, 40), kTransparent);       // left of it all
}

TEST(ScaledDrawing, CopiedAwayAndPutBackLandsOnTheSamePixels) {
  for (const double scale : kScales) {
    SCOPED_TRACE(scale);
    Bitmap32 b;
    b.SetScaledSize(40, 30, scale, kTransparent);
    for (int y = 0; y < b.PixelHeight(); ++y)
      for (int x = 0; x < b.PixelWidth(); ++x) b.At(x, y) = MakePixel(255, x & 0xFF, y & 0xFF, 7);
    const Bitmap32 original = b;
    const Rect area{7, 5, 29, 23};
    const Bitmap32 saved = b.Copy(area);
    EXPECT_EQ(saved.Width(), area.Width());
    b.FillRect(area, Opaque(0xFFFFFF));
    b.Draw(saved, {area.left, area.top}, CombineMode::Copy);
    EXPECT_EQ(b, original);
    b.FillRect(area, Opaque(0xFFFFFF));
    RestoreBackground(b, saved, area);
    EXPECT_EQ(b, original);
    {
      const ScopedClip clip(b, {11, 9, 13, 19});
      b.FillRect(b.Bounds(), Opaque(0));
      EXPECT_EQ(CountOf(b, Opaque(0)),
                b.ToPixels(Rect{11, 9, 13, 19}).Width() * b.ToPixels(Rect{11, 9, 13, 19}).Height());
    }
    EXPECT_EQ(b.PixelClip(), b.PixelBounds());
  }
}

TEST(ScaledDrawing, TextIsRasterisedAtTheScaleNotStretched) {
  Font font;
  font.sizePt = 9;
  const TextFormat format{};
  const char* text = "Quillmar Downloads";
  Bitmap32 one(200, 20, Opaque(0xFFFFFF));
  DrawAlphaText(one, font, one.Bounds(), format, text);
  const auto [a1, b1] = InkedColumns(one, Opaque(0xFFFFFF));
  for (const double scale : {1.5, 2.0}) {
    SCOPED_TRACE(scale);
    Bitmap32 big;
    big.SetScaledSize(200, 20, scale, Opaque(0xFFFFFF));
    DrawAlphaText(big, font, big.Bounds(), format, text);
    const auto [a, b] = InkedColumns(big, Opaque(0xFFFFFF));
    // As wide as the 1x text times the scale, give or take what hinting moves.
    EXPECT_NEAR(b - a, (b1 - a1) * scale, 0.08 * (b1 - a1) * scale);
    // Rasterised, not enlarged: the strokes' edges are as sharp as at 1x, so a larger share
    // of the ink is solid.
    auto solid = [](const Bitmap32& bm) {
      int n = 0, ink = 0;
      for (const Pixel p : bm.Pixels())
        if (p != Opaque(0xFFFFFF)) ++ink, n += RedOf(p) < 0x40;
      return static_cast<double>(n) / ink;
    };
    EXPECT_GE(solid(big), solid(one) * 0.95);
  }
}

}  // namespace
}  // namespace qlm::gfx
