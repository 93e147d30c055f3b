/*
 * Supplies pictures for the windows: Picture and Strip look up built-in ones and yield an empty
 * result when the name is not found, while AnalysingFrames draws its animation column by column.
 */
#include "ui/ui_pictures.h"

#include <algorithm>
#include <cmath>

#include "skin/skin_pictures.h"

namespace qlm::ui {

gfx::Bitmap32 Picture(std::string_view name) {
  auto picture = skin::SkinPicture(name);
  return picture ? std::move(*picture) : gfx::Bitmap32();
}

gfx::ImageList Strip(std::string_view name, int width, int height) {
  gfx::ImageList list(width, height);
  if (auto strip = skin::SkinPicture(name)) list.AddStrip(*strip);
  return list;
}

gfx::ImageList AnalysingFrames() {
  constexpr int kW = 178, kH = 20, kFrames = 13, kLight = 60;
  gfx::ImageList frames(kW, kH);
  for (int f = 0; f < kFrames; ++f) {
    gfx::Bitmap32 b(kW, kH);
    b.FillRect({0, 0, kW, kH}, gfx::Opaque(0xC9D3DD));
    b.FillRect({1, 1, kW - 1, kH - 1}, gfx::Opaque(0xEEF2F6));
    // A soft blue light sweeping from left to right; its edges fade.
    const int centre = -kLight / 2 + f * (kW + kLight) / (kFrames - 1);
    // The centre moves from -30 in frame 0 through 89 in frame 6 to 208 in frame 12, so the first
    // and last frames show a bare track and the animation can repeat without a jump.
    for (int x = 1; x < kW - 1; ++x) {
      const double d = std::abs(x - centre) / (kLight / 2.0);
      if (d >= 1) continue;
      // Cosine falloff: 1 at the centre, 0.5 at 15 pixels from it, 0 at 30.
      const double a = 0.5 * (1 + std::cos(d * 3.14159265));
      const auto mix = [a](int from, int to) {
        return static_cast<std::uint32_t>(from + (to - from) * a);
      };
      const std::uint32_t colour = mix(0xEE, 0x4C) << 16 | mix(0xF2, 0xA3) << 8 | mix(0xF6, 0xEB);
      b.FillRect({x, 3, x + 1, kH - 3}, gfx::Opaque(colour));
    }
    frames.Add(b);
  }
  return frames;
}

}  // namespace qlm::ui
