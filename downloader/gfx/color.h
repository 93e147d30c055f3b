// 32-bit pixels: 0xAARRGGBB words with the colour premultiplied by alpha, the layout a layered
// window takes. Colours given by callers are plain 0xRRGGBB (or 0xAARRGGBB straight).
#pragma once

#include <cstdint>

namespace qlm::gfx {

using Pixel = std::uint32_t;

inline constexpr Pixel kTransparent = 0;

constexpr std::uint32_t AlphaOf(Pixel p) {
  return p >> 24;
}
constexpr std::uint32_t RedOf(Pixel p) {
  return (p >> 16) & 0xFF;
}
constexpr std::uint32_t GreenOf(Pixel p) {
  return (p >> 8) & 0xFF;
}
constexpr std::uint32_t BlueOf(Pixel p) {
  return p & 0xFF;
}
constexpr Pixel MakePixel(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// x * a / 255, rounded.
constexpr std::uint32_t MulDiv255(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

// A straight 0xAARRGGBB colour as a premultiplied pixel.
constexpr Pixel Premultiply(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  return MakePixel(a, MulDiv255(RedOf(argb), a), MulDiv255(GreenOf(argb), a),
                   MulDiv255(BlueOf(argb), a));
}
// An opaque pixel of the colour 0xRRGGBB.
constexpr Pixel Opaque(std::uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFFFFFF);
}

// Porter-Duff "over" of premultiplied pixels: the result's alpha grows as well.
constexpr Pixel Over(Pixel src, Pixel dst) {
  const std::uint32_t inv = 255 - AlphaOf(src);
  if (inv == 0) return src;
  if (inv == 255) return dst;
  return MakePixel(
      AlphaOf(src) + MulDiv255(AlphaOf(dst), inv), RedOf(src) + MulDiv255(RedOf(dst), inv),
      GreenOf(src) + MulDiv255(GreenOf(dst), inv), BlueOf(src) + MulDiv255(BlueOf(dst), inv));
}

// The colour of `src` over `dst`, keeping `dst`'s alpha (as over an opaque backdrop).
constexpr Pixel BlendKeepAlpha(Pixel src, Pixel dst) {
  const std::uint32_t inv = 255 - AlphaOf(src);
  auto channel = [&](std::uint32_t s, std::uint32_t d) {
    const std::uint32_t v = s + MulDiv255(d, inv);
    return v > 255 ? 255u : v;
  };
  return MakePixel(AlphaOf(dst), channel(RedOf(src), RedOf(dst)),
                   channel(GreenOf(src), GreenOf(dst)), channel(BlueOf(src), BlueOf(dst)));
}

}  // namespace qlm::gfx
