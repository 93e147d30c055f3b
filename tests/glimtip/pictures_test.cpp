// The shipped artwork and the picture routines: decoding, frames, broken files.
#include <gtest/gtest.h>
#include <png.h>

#include "base/files.h"
#include "bubble_logic.h"
#include "png_image.h"
#include "support/test_paths.h"

namespace glimtip {
namespace {

RgbaImage Shipped(const char* name) {
  const auto bytes = qlm::ReadFileBytes(qlm::test::BuildPath(std::string("glimtip/art/") + name));
  EXPECT_TRUE(bytes) << name;
  const std::string& b = bytes ? *bytes : std::string();
  auto image = DecodePng({reinterpret_cast<const std::uint8_t*>(b.data()), b.size()});
  EXPECT_TRUE(image) << name;
  return image ? *image : RgbaImage{};
}

std::uint8_t Alpha(const RgbaImage& i, int x, int y) {
  return i.Pixel(x, y)[3];
}

TEST(Artwork, SizesAndWhereEachBubblePoints) {
  const RgbaImage down = Shipped("bubble_down.png"), up = Shipped("bubble_up.png");
  for (const RgbaImage* i : {&down, &up}) {
    EXPECT_EQ(i->width, 304);
    EXPECT_EQ(i->height, 117);
    EXPECT_EQ(Alpha(*i, 150, 50), 255);  // the body
    EXPECT_EQ(Alpha(*i, 303, 116), 0);   // outside
  }
  // The tail: near the lower-left corner for one, the upper-left for the other.
  EXPECT_GT(Alpha(down, 20, 104), 200);
  EXPECT_LT(Alpha(down, 14, 20), 20);
  EXPECT_GT(Alpha(up, 14, 20), 200);
  EXPECT_LT(Alpha(up, 20, 104), 20);
}

TEST(Artwork, EverySetIsTheDesignAtItsScale) {
  for (const int percent : {125, 150, 200}) {
    SCOPED_TRACE(percent);
    const std::string suffix = "_" + std::to_string(percent) + ".png";
    const RgbaImage down = Shipped(("bubble_down" + suffix).c_str());
    const RgbaImage strip = Shipped(("close_strip" + suffix).c_str());
    EXPECT_EQ(down.width, Scaled(304, percent));
    EXPECT_EQ(down.height, Scaled(117, percent));
    // Three close frames, each as wide as the strip is high.
    EXPECT_EQ(strip.width, 3 * strip.height);
    EXPECT_EQ(strip.height, Scaled(26, percent));
    // The body and the tail where the design has them.
    EXPECT_EQ(Alpha(down, Scaled(150, percent), Scaled(50, percent)), 255);
    EXPECT_GT(Alpha(down, Scaled(20, percent), Scaled(104, percent)), 200);
  }
}

TEST(Artwork, CloseStripCutsIntoThreeFrames) {
  const RgbaImage strip = Shipped("close_strip.png");
  ASSERT_EQ(strip.width, 78);
  ASSERT_EQ(strip.height, 26);
  const auto normal = CutFrame(strip, 3, 0), hot = CutFrame(strip, 3, 1),
             pressed = CutFrame(strip, 3, 2);
  ASSERT_TRUE(normal && hot && pressed);
  EXPECT_EQ(hot->width, 26);
  EXPECT_EQ(hot->height, 26);
  // Beside the cross: clear when normal, red when hot, darker red when pressed.
  EXPECT_EQ(Alpha(*normal, 13, 5), 0);
  const std::uint8_t* h = hot->Pixel(13, 5);
  const std::uint8_t* p = pressed->Pixel(13, 5);
  EXPECT_EQ(h[3], 255);
  EXPECT_GT(h[0], 200);
  EXPECT_LT(h[1], 60);
  EXPECT_LT(p[0], h[0]);
  EXPECT_EQ(p[3], 255);
  // The frame is the strip's columns 26..51.
  EXPECT_EQ(std::vector<std::uint8_t>(hot->Pixel(0, 13), hot->Pixel(0, 13) + 26 * 4),
            std::vector<std::uint8_t>(strip.Pixel(26, 13), strip.Pixel(26, 13) + 26 * 4));
}

TEST(Pictures, FramesThatCannotBeCut) {
  RgbaImage strip;
  EXPECT_FALSE(CutFrame(strip, 3, 0));  // empty
  strip.width = 79;
  strip.height = 2;
  strip.pixels.assign(79 * 2 * 4, 0);
  EXPECT_FALSE(CutFrame(strip, 3, 0));  // 79 does not divide by 3
  strip.width = 78;
  strip.pixels.assign(78 * 2 * 4, 0);
  EXPECT_FALSE(CutFrame(strip, 3, 3));
  EXPECT_FALSE(CutFrame(strip, 3, -1));
  EXPECT_TRUE(CutFrame(strip, 3, 2));
}

TEST(Pictures, OpaqueWithoutAlphaAndBrokenFilesRefused) {
  // A 3 x 2 grey picture without alpha, written by libpng.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 2;
  image.format = PNG_FORMAT_GRAY;
  const std::uint8_t grey[6] = {0, 50, 100, 150, 200, 250};
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, grey, 0, nullptr));
  std::vector<std::uint8_t> file(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, grey, 0, nullptr));
  const auto decoded = DecodePng(file);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(Alpha(*decoded, 2, 1), 255);
  EXPECT_EQ(decoded->Pixel(1, 0)[0], 50);

  // Cut short, and not a picture at all.
  EXPECT_FALSE(DecodePng(std::span(file).first(file.size() / 2)));
  const std::string html = "<html><body>not a picture</body></html>";
  EXPECT_FALSE(DecodePng({reinterpret_cast<const std::uint8_t*>(html.data()), html.size()}));
  EXPECT_FALSE(DecodePng({}));
}

}  // namespace
}  // namespace glimtip
