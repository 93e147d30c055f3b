#include "skin/zelk_label.h"

namespace qlm::skin {

TZelkLabel::TZelkLabel() {
  Fonts.fill(Font);
}

void TZelkLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Repaint();
}

void TZelkLabel::SetColor(std::optional<std::uint32_t> color) {
  if (color == color_) return;
  color_ = color;
  Repaint();
}

void TZelkLabel::SetLinkMode(bool link) {
  link_ = link;
  HoverPainting = link;
  Cursor = link ? platform::CursorShape::Hand : platform::CursorShape::Arrow;
}

TZelkLabel::FontState TZelkLabel::State() const {
  if (!EnabledUp()) return kDisabled;
  if (link_ && Pressed()) return kPressed;
  if (link_ && Hot()) return kHover;
  return kNormal;
}

void TZelkLabel::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  if (color_) s.FillRect(r, gfx::Opaque(*color_));
  gfx::DrawAlphaText(s, Fonts[State()], r,
                     {.align = Alignment,
                      .valign = Layout,
                      .singleLine = !WordWrap,
                      .wordWrap = WordWrap,
                      .endEllipsis = EndEllipsis},
                     caption_);
}

}  // namespace qlm::skin
