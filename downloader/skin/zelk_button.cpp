#include "skin/zelk_button.h"

#include <algorithm>
#include <cctype>

#include "platform/keys.h"

namespace qlm::skin {

TZelkButton::TZelkButton() {
  // Copies Font as it is at construction; a later change to Font does not reach the six state
  // fonts.
  Fonts.fill(Font);
  FontOf(FaceState::Disabled).color = 0xA0A6AC;
  ShowHint = true;
}

void TZelkButton::SetIcon(std::optional<Bitmap32> icon) {
  icon_ = std::move(icon);
  Repaint();
}

void TZelkButton::Select() {
  if (selected_) return;
  if (GroupIndex > 0 && Parent())
    for (Control* sibling : Parent()->Children())
      if (auto* b = dynamic_cast<TZelkButton*>(sibling);
          b && b != this && b->GroupIndex == GroupIndex && b->selected_) {
        b->selected_ = false;
        b->FaceChanged();
      }
  // Set after the siblings are cleared, so an OnSelect handler already sees the strip in its new
  // state.
  selected_ = true;
  FaceChanged();
  if (OnSelect) OnSelect(*this);
}

void TZelkButton::Click() {
  if (GroupIndex > 0) {
    // A click on the selected button of a strip does nothing.
    if (selected_) return;
    Select();
  }
  TZelkButtonBase::Click();
}

void TZelkButton::GrowFonts(int points) {
  for (gfx::Font& f : Fonts) f.sizePt += points;
}

void TZelkButton::PaintPlainFace(Bitmap32& s, const Rect& r, FaceState state) const {
  static constexpr std::uint32_t kFills[] = {0xFFFFFF, 0xE8F2FC, 0xCBE0F5,
                                             0xF0F0F0, 0xFFFFFF, 0xDCEBFA};
  static constexpr std::uint32_t kEdges[] = {0xADB5BD, 0x3C8CDC, 0x2A6FB5,
                                             0xC8CCD0, 0x0078D7, 0x0078D7};
  // The enum value indexes both tables, so their order must follow FaceState: Pressed is 2 and
  // takes 0xCBE0F5 with edge 0x2A6FB5.
  const auto i = static_cast<std::size_t>(state);
  s.FillRect(r, gfx::Opaque(kFills[i]));
  s.FrameRect(r, gfx::Opaque(kEdges[i]), gfx::CombineMode::Copy);
}

void TZelkButton::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  const FaceState state = State();
  const Bitmap32* face =
      Faces.Pick(EnabledUp(), state == FaceState::Pressed, Hot(), Focused(), selected_);
  if (face)
    s.Stretch(*face, face->Bounds(), r, gfx::CombineMode::Merge);
  else
    PaintPlainFace(s, r, state);
  int textLeft = r.left + 6;
  if (icon_ && !icon_->Empty()) {
    const int top = r.top + (r.Height() - icon_->Height()) / 2;
    s.Draw(*icon_, {r.left + 6, top}, gfx::CombineMode::Merge);
    textLeft = r.left + 6 + icon_->Width() + 4;
  }
  if (ShownCaption().empty()) return;
  const Rect text{icon_ ? textLeft : r.left + 4, r.top, r.right - 4, r.bottom};
  gfx::DrawAlphaText(s, Fonts[static_cast<std::size_t>(state)], text,
                     {.align = icon_ ? gfx::HAlign::Left : gfx::HAlign::Center,
                      .valign = gfx::VAlign::Center,
                      .singleLine = true,
                      .endEllipsis = true,
                      .underlineAt = AccessKeyUnderline()},
                     ShownCaption());
}

TZelkButton* RoleButton(Control& parent, int key) {
  // Hidden or disabled holders of a role are passed over, and the first match in child order wins.
  for (Control* c : parent.Children())
    if (auto* b = dynamic_cast<TZelkButton*>(c); b && b->Showing() && b->EnabledUp()) {
      if (key == platform::keys::kReturn && b->Default) return b;
      if (key == platform::keys::kEscape && b->Cancel) return b;
    }
  return nullptr;
}

fw::AccNode TZelkButton::Describe() const {
  fw::AccNode node;
  // A button of a group is one tab of a strip (the settings' pages).
  node.role = GroupIndex != 0 ? platform::AccRole::PageTab : platform::AccRole::PushButton;
  node.name = ShownCaption();
  // A caption of signs only ("...") says nothing read aloud: its hint names it.
  if (std::none_of(node.name.begin(), node.name.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c < 0; }))
    node.name = Hint;
  node.keyboardShortcut = fw::AccessKeyShortcut(AccessKey());
  node.defaultAction = GroupIndex != 0 ? "Switch" : "Press";
  if (Pressed()) node.states |= platform::acc::kPressed;
  if (Selected()) node.states |= platform::acc::kSelected;
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
