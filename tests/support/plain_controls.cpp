#include "plain_controls.h"

namespace qlm::fw {

void Panel::Paint(Bitmap32& surface, const Rect& area) {
  if (!Transparent) surface.FillRect(area, Color, gfx::CombineMode::Merge);
  if (gfx::AlphaOf(BorderColor) != 0) surface.FrameRect(area, BorderColor);
}

void Label::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Repaint();
}

void Label::Paint(Bitmap32& surface, const Rect& area) {
  if (gfx::AlphaOf(Color) != 0) surface.FillRect(area, Color, gfx::CombineMode::Merge);
  gfx::Font font = Font;
  // Only the copy turns grey; Font keeps its colour.
  if (!EnabledUp()) font.color = 0x8C8C8C;
  gfx::DrawAlphaText(surface, font, area, Format, caption_);
}

}  // namespace qlm::fw
