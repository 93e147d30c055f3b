#include "skin/zelk_panel.h"

namespace qlm::skin {

void TZelkPanel::SetColor(std::optional<std::uint32_t> color) {
  ChangeLook(color_, color);
}

void TZelkPanel::SetBorderColor(std::optional<std::uint32_t> color) {
  ChangeLook(borderColor_, color);
}

void TZelkPanel::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (color_) s.FillRect(r, gfx::Opaque(*color_));
  if (borderColor_) s.FrameRect(r, gfx::Opaque(*borderColor_), gfx::CombineMode::Copy);
}

void TZelkImage::SetPicture(std::optional<Bitmap32> picture) {
  picture_ = std::move(picture);
  Repaint();
}

void TZelkImage::PaintTo(Bitmap32& s) {
  if (!picture_ || picture_->Empty()) return;
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  switch (Placement) {
    case Fit::TopLeft:
      s.Draw(*picture_, {r.left, r.top}, gfx::CombineMode::Merge);
      break;
    case Fit::Center:
      s.Draw(*picture_,
             {r.left + (r.Width() - picture_->Width()) / 2,
              r.top + (r.Height() - picture_->Height()) / 2},
             gfx::CombineMode::Merge);
      break;
    case Fit::Stretch:
      s.Stretch(*picture_, picture_->Bounds(), r, gfx::CombineMode::Merge);
      break;
  }
}

fw::AccNode TZelkImage::Describe() const {
  fw::AccNode node = TZelkGraphicControl::Describe();
  if (!AccessibleName.empty()) node.role = platform::AccRole::Graphic;
  return node;
}

}  // namespace qlm::skin
