/*
 * Decodes PNG data into tightly packed RGBA rows and cuts a horizontal strip into frames. Both
 * functions return nullopt rather than a partial picture when the input does not fit.
 */
#include "png_image.h"

#include <png.h>

#include <memory>

namespace glimtip {
namespace {

// libpng's simplified API owns its own structures; this frees them on every path.
struct PngReader {
  png_image image{};
  // libpng checks the version before it reads anything, so it must be set on the zeroed structure
  // first.
  PngReader() { image.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&image); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

constexpr int kMaxSide = 4096;  // our pictures are small; a bigger one is not ours

}  // namespace

std::optional<RgbaImage> DecodePng(std::span<const std::uint8_t> bytes) {
  PngReader reader;
  if (!png_image_begin_read_from_memory(&reader.image, bytes.data(), bytes.size()))
    return std::nullopt;
  // Checked before memory is reserved: at the limit a picture takes 4096 * 4096 * 4 bytes, which
  // is 64 MiB.
  if (reader.image.width == 0 || reader.image.height == 0 || reader.image.width > kMaxSide ||
      reader.image.height > kMaxSide)
    return std::nullopt;
  // Must come before PNG_IMAGE_SIZE, which works out the byte count from the format.
  reader.image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = static_cast<int>(reader.image.width);
  out.height = static_cast<int>(reader.image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(reader.image));
  if (!png_image_finish_read(&reader.image, nullptr, out.pixels.data(), 0, nullptr))
    return std::nullopt;
  return out;
}

// A strip 90 wide with count 3 gives frames 30 wide, and index 2 starts at x = 60; a width of 100
// leaves a remainder and is refused.
std::optional<RgbaImage> CutFrame(const RgbaImage& strip, int count, int index) {
  if (strip.Empty() || count <= 0 || index < 0 || index > count - 1 || strip.width % count != 0)
    return std::nullopt;
  RgbaImage frame;
  frame.width = strip.width / count;
  frame.height = strip.height;
  frame.pixels.resize(static_cast<std::size_t>(frame.width) *
                      static_cast<std::size_t>(frame.height) * 4);
  const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * 4;
  for (int y = 0; y < frame.height; ++y) {
    const std::uint8_t* from = strip.Pixel(index * frame.width, y);
    std::copy(
        from, from + rowBytes,
        frame.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes));
  }
  return frame;
}

}  // namespace glimtip
