// PNG pictures held as 8-bit RGBA (straight alpha), decoded from memory with libpng, and the
// cutting of a strip into equal frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace glimtip {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top-down, 4 bytes per pixel: R, G, B, A

  bool Empty() const { return width <= 0 || height <= 0; }
  const std::uint8_t* Pixel(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                               4;
  }
};

// Any PNG colour type; a picture without alpha comes back opaque. nullopt for a broken file.
std::optional<RgbaImage> DecodePng(std::span<const std::uint8_t> bytes);

// Frame `index` of `count` equal frames side by side; nullopt when the strip is empty, the
// index is out of range or the width does not divide by `count`.
std::optional<RgbaImage> CutFrame(const RgbaImage& strip, int count, int index);

}  // namespace glimtip
