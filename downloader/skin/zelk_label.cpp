#include "skin/zelk_label.h"

namespace qlm::skin {

TZelkLabel::TZelkLabel() {
  Fonts.fill(Font);
}

void TZelkLabel::SetCaption(const std::string& caption) {
  ChangeLook(caption_, caption);
}

void TZelkLabel::SetColor(std::optional<std::uint32_t> color) {
  ChangeLook(color_, color);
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

fw::AccNode TZelkLabel::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::StaticText;
  node.name = caption_;
  node.states |= platform::acc::kReadOnly;
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
