#include "ui/notice_card.h"

#include "skin/skin_pictures.h"
#include "skin/zelk_label.h"
#include "ui/form_controls.h"

namespace qlm::ui {

TNoticeCard::TNoticeCard(std::uint32_t edgeColor) : edge_(edgeColor) {
  SetColor(0xFFFFFF);  // opaque everywhere, so what it covers never shows through
  SetBorderColor(0x9AA5B1);
  IsTopLayer = true;
  RepaintOnHover = false;
  SetBounds(At(0, 0, kWidth, kHeight));
  SetVisible(false);
}

fw::AccNode TNoticeCard::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::Alert;
  node.bounds = ClientRect();
  for (const fw::Control* c : Children())
    if (const auto* label = dynamic_cast<const skin::TZelkLabel*>(c); label && label->Visible()) {
      (node.name.empty() ? node.name : node.description) = label->Caption();
      if (!node.description.empty()) break;
    }
  return node;
}

void TNoticeCard::ShowCard() {
  const bool was = Visible();
  SetVisible(true);
  if (!was) NotifyReaders(platform::AccEvent::Alert);
  if (skin::TZelkRoot* root = skin::FindRoot(*this)) {
    CaptureBackground(true);
    Compose(*root, true);
  }
}

void TNoticeCard::HideCard() {
  // Hiding a hidden card does nothing, so OnHidden runs once for each time it was shown.
  if (!Visible()) return;
  SetVisible(false);
  if (OnHidden) OnHidden();
}

void TNoticeCard::RepaintCard() {
  if (Visible()) Repaint();
}

void TNoticeCard::PaintTo(gfx::Bitmap32& surface) {
  TZelkPanel::PaintTo(surface);
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(surface, r);
  surface.FillRect({r.left + 1, r.top + 1, r.left + 4, r.bottom - 1}, gfx::Opaque(edge_));
}

void TNoticeCard::RepaintTopLayer(Control*, const Rect& rect) {
  // Something beneath was painted over it: paint it again on top.
  if (!Showing() || platform::Intersect(rect, SurfaceRect()).Empty()) return;
  // False here, unlike in ShowCard, where the card has just appeared over its background.
  if (skin::TZelkRoot* root = skin::FindRoot(*this)) Compose(*root, false);
}

}  // namespace qlm::ui
