#include "skin/zelk_check_box.h"

#include "platform/keys.h"

#include <algorithm>
#include <cmath>

namespace qlm::skin {
namespace {

// Side of the drawn mark in pixels; the tick's offsets below are fitted to a box of this size.
constexpr int kMark = 13;

// A drawn mark: a box with a tick, or a ring with a dot, in the state's colours.
void DrawMark(Bitmap32& s, const Rect& r, bool round, bool checked, FaceState state) {
  const bool off = state == FaceState::Disabled;
  const std::uint32_t edge = off ? 0xC8CCD0 : state == FaceState::Hot ? 0x0078D7 : 0x6E7A86;
  const std::uint32_t fill = state == FaceState::Pressed ? 0xCBE0F5 : 0xFFFFFF;
  const std::uint32_t ink = off ? 0xA0A6AC : 0x0067C0;
  if (!round) {
    s.FillRect(r, gfx::Opaque(fill));
    s.FrameRect(r, gfx::Opaque(edge), gfx::CombineMode::Copy);
    if (!checked) return;
    // A tick: down-right from the left, then up to the top right.
    for (int i = 0; i < 3; ++i)
      s.FillRect({r.left + 3 + i, r.top + 6 + i, r.left + 5 + i, r.top + 8 + i}, gfx::Opaque(ink));
    // The first stroke ends with the block at (5, 8); this one runs from (6, 7) to (10, 3), so the
    // two join.
    for (int i = 0; i < 5; ++i)
      s.FillRect({r.left + 6 + i, r.top + 7 - i, r.left + 8 + i, r.top + 9 - i}, gfx::Opaque(ink));
    return;
  }
  // The centre is 6.0 for 13 pixels. Pixel (0, 6) has d = 6 and becomes edge; corner (0, 0) has d
  // of about 8.5 and stays untouched, so the background shows there.
  const double c = (kMark - 1) / 2.0;
  for (int y = 0; y < kMark; ++y)
    for (int x = 0; x < kMark; ++x) {
      const double d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
      const Rect px{r.left + x, r.top + y, r.left + x + 1, r.top + y + 1};
      if (d <= c - 0.5)
        s.FillRect(px, gfx::Opaque(checked && d <= 2.6 ? ink : fill));
      else if (d <= c + 0.5)
        s.FillRect(px, gfx::Opaque(edge));
    }
}

}  // namespace

TZelkCheckBox::TZelkCheckBox() {
  ShowHint = true;
}

void TZelkCheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  FaceChanged();
}

void TZelkCheckBox::Toggle() {
  // No repaint here: Click calls FaceChanged after Toggle.
  checked_ = !checked_;
}

void TZelkRadioButton::Toggle() {
  // Stays true on a repeated click, so Click finds no difference and raises no OnChange.
  checked_ = true;
  if (!Parent()) return;
  for (Control* sibling : Parent()->Children())
    if (auto* r = dynamic_cast<TZelkRadioButton*>(sibling); r && r != this && r->checked_)
      r->SetChecked(false);
}

std::vector<TZelkRadioButton*> TZelkRadioButton::Group() const {
  std::vector<TZelkRadioButton*> group;
  if (!Parent()) return group;
  for (Control* sibling : Parent()->Children())
    if (auto* r = dynamic_cast<TZelkRadioButton*>(sibling); r && r->CanFocus()) group.push_back(r);
  std::stable_sort(group.begin(), group.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
  return group;
}

bool TZelkRadioButton::InTabRound() const {
  if (checked_) return true;
  const std::vector<TZelkRadioButton*> group = Group();
  const bool anyChecked =
      std::any_of(group.begin(), group.end(), [](const auto* r) { return r->checked_; });
  return !anyChecked && !group.empty() && group.front() == this;
}

void TZelkRadioButton::KeyDown(int& key, fw::KeyModifiers mods) {
  namespace k = platform::keys;
  const int step = key == k::kDown || key == k::kRight ? 1
                   : key == k::kUp || key == k::kLeft  ? -1
                                                       : 0;
  if (step == 0 || mods.ctrl || mods.alt) return TZelkCheckBox::KeyDown(key, mods);
  key = 0;
  const std::vector<TZelkRadioButton*> group = Group();
  const auto at = std::find(group.begin(), group.end(), this);
  if (at == group.end() || group.size() < 2) return;
  const int n = static_cast<int>(group.size());
  TZelkRadioButton* next = group[static_cast<std::size_t>(((at - group.begin()) + step + n) % n)];
  next->SetFocus();
  next->Click();  // as on Windows: the arrow checks what it reaches
}

void TZelkCheckBox::KeyDown(int& key, fw::KeyModifiers mods) {
  // Goes past the button base, which would zero the key and click.
  if (key == platform::keys::kReturn) return Control::KeyDown(key, mods);
  TZelkButtonBase::KeyDown(key, mods);
}

void TZelkCheckBox::Click() {
  const bool was = checked_;
  Toggle();
  FaceChanged();
  TZelkButtonBase::Click();
  if (checked_ != was) NotifyReaders(platform::AccEvent::StateChange);
  if (checked_ != was && OnChange) OnChange(*this);
}

int TZelkCheckBox::MarkWidth() const {
  const Bitmap32* face = (checked_ ? CheckedFaces : Unchecked).Pick(EnabledUp(), false, false);
  return face ? face->Width() : kMark;
}

Rect TZelkCheckBox::FocusMarkRect() const {
  const Rect r = SurfaceRect();
  if (ShownCaption().empty()) return r;
  const int left = r.left + MarkWidth() + 3;
  const int width = gfx::MeasureText(Font, ShownCaption()).width;
  return {left, r.top, std::min(r.right, left + width + 6), r.bottom};
}

void TZelkCheckBox::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  const FaceState state = State();
  const StatePictures& faces = checked_ ? CheckedFaces : Unchecked;
  const bool pressed = state == FaceState::Pressed;
  int markW = kMark;
  if (const Bitmap32* face = faces.Pick(EnabledUp(), pressed, Hot())) {
    markW = face->Width();
    s.Draw(*face, {r.left, r.top + (r.Height() - face->Height()) / 2}, gfx::CombineMode::Merge);
  } else {
    const int top = r.top + (r.Height() - kMark) / 2;
    DrawMark(s, {r.left, top, r.left + kMark, top + kMark}, Round(), checked_, state);
  }
  if (ShownCaption().empty()) return;
  gfx::Font font = Font;
  if (!EnabledUp()) font.color = 0xA0A6AC;
  gfx::DrawAlphaText(s, font, {r.left + markW + 6, r.top, r.right, r.bottom},
                     {.valign = gfx::VAlign::Center,
                      .singleLine = true,
                      .endEllipsis = true,
                      .underlineAt = AccessKeyUnderline()},
                     ShownCaption());
}

fw::AccNode TZelkCheckBox::Describe() const {
  fw::AccNode node;
  node.role = Round() ? platform::AccRole::RadioButton : platform::AccRole::CheckButton;
  node.name = ShownCaption();
  node.keyboardShortcut = fw::AccessKeyShortcut(AccessKey());
  node.defaultAction = Round() ? "Select" : (checked_ ? "Uncheck" : "Check");
  if (checked_) node.states |= platform::acc::kChecked;
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
