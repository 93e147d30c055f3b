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
// A thumbnail from the network is drawn at 145 x 80: a bigger claim is refused unread.
inline constexpr std::int64_t kMaxThumbnailPixels = 2048 * 2048;

enum class PictureFormat : std::uint8_t { Unknown, Png, Jpeg };
PictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes);

// A PNG whose chunks claim more bytes than the file holds is refused before libpng sees it.
std::optional<Bitmap32> DecodePng(std::span<const std::uint8_t> bytes,
                                  std::int64_t maxPixels = kMaxPicturePixels);
std::optional<Bitmap32> DecodeJpeg(std::span<const std::uint8_t> bytes,
                                   std::int64_t maxPixels = kMaxPicturePixels);
// By the bytes' signature, whatever the file name says.
std::optional<Bitmap32> DecodePicture(std::span<const std::uint8_t> bytes,
                                      std::int64_t maxPixels = kMaxPicturePixels);
std::optional<Bitmap32> LoadPicture(std::string_view path,
                                    std::int64_t maxPixels = kMaxPicturePixels);
// A picture from the network, at most kMaxThumbnailPixels.
std::optional<Bitmap32> LoadThumbnail(std::string_view path);

}  // namespace qlm::gfx
