// The built-in pictures of the program's windows, by resource name, and the ones drawn in code.
#pragma once

#include <string_view>

#include "gfx/bitmap32.h"
#include "gfx/image_strip.h"

namespace qlm::ui {

// A built-in picture (empty when it is missing).
gfx::Bitmap32 Picture(std::string_view name);
// A built-in strip of frames `width` x `height` as an image list (empty when it is missing).
gfx::ImageList Strip(std::string_view name, int width, int height);
// The animation of a video being analysed: 13 frames of 178 x 20, a light moving along a track.
gfx::ImageList AnalysingFrames();

}  // namespace qlm::ui
