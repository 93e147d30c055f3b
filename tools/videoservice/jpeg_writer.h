// A small JPEG picture (a colour gradient with a frame), for the service's thumbnails.
#pragma once

#include <cstdint>
#include <string>

namespace qlm::videoservice {

// The encoded JPEG bytes, or "" on failure.
std::string GradientJpeg(int width, int height, std::uint32_t seed);

}  // namespace qlm::videoservice
