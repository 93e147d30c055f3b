/*
 * Draws a link in one of two fonts, marks the keyboard focus round its text and describes it to
 * screen readers.
 */
#include "skin/zelk_link.h"

#include <algorithm>

namespace qlm::skin {

TZelkLink::TZelkLink() {
  Cursor = platform::CursorShape::Hand;
  Fonts[kNormal].color = 0x1A66A2;
  // Copied after the normal colour is set, so hover differs in colour and underline alone.
  Fonts[kHover] = Fonts[kNormal];
  Fonts[kHover].color = 0x0DA2E7;
  Fonts[kHover].underline = true;
}

Rect TZelkLink::FocusMarkRect() const {
  const Rect r = SurfaceRect();
  const int width = gfx::MeasureText(Fonts[kNormal], ShownCaption()).width;
  // PaintTo starts the text 3 pixels in, so the 6 leave 3 on either side: text 80 wide gets a mark
  // 86 wide.
  return {r.left, r.top, std::min(r.right, r.left + width + 6), r.bottom};
}

void TZelkLink::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  gfx::Font font = Fonts[Hot() || Pressed() ? kHover : kNormal];
  if (!EnabledUp()) font.color = 0xA0A6AC;
  gfx::DrawAlphaText(s, font, {r.left + 3, r.top, r.right, r.bottom},
                     {.valign = gfx::VAlign::Center, .singleLine = true, .endEllipsis = true},
                     ShownCaption());
}

fw::AccNode TZelkLink::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::Link;
  node.name = ShownCaption();
  node.defaultAction = "Click";
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
