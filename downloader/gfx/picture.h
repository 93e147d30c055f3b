// Pictures: PNG (libpng: palette, grey, tRNS, 16-bit, interlaced) and JPEG (libjpeg-turbo)
// decoded into premultiplied bitmaps. A picture without alpha comes out opaque. Broken or
// truncated files, files that are something else, and declared sizes beyond the cap give
// nullopt: never a crash, an exit or a long stall.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "gfx/bitmap32.h"

namespace qlm::gfx {

// Decoding refuses pictures with more pixels than this (or a side over 16384).
inline constexpr std::int64_t kMaxPicturePixels = 16 * 1024 * 1024;

enum class PictureFormat : std::uint8_t { Unknown, Png, Jpeg };
PictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes);

std::optional<Bitmap32> DecodePng(std::span<const std::uint8_t> bytes);
std::optional<Bitmap32> DecodeJpeg(std::span<const std::uint8_t> bytes);
// By the bytes' signature, whatever the file name says.
std::optional<Bitmap32> DecodePicture(std::span<const std::uint8_t> bytes);
std::optional<Bitmap32> LoadPicture(std::string_view path);

}  // namespace qlm::gfx
