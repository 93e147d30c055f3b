/*
 * Draws a text label and answers input and screen readers for it. State() picks the index into
 * Fonts that PaintTo draws with. The caption is kept in two readings, as it was set and as parsed
 * for an access key; the parsed one is used once FocusControl is set.
 */
#include "skin/zelk_label.h"

namespace qlm::skin {

TZelkLabel::TZelkLabel() {
  // Copies the font as it stands at construction into all four states; a later change to Font does
  // not reach them.
  Fonts.fill(Font);
}

void TZelkLabel::SetCaption(const std::string& caption) {
  if (!ChangeLook(caption_, caption)) return;
  // Parsed even without a FocusControl, so a control assigned later finds the key ready.
  marked_ = fw::ParseAccessKey(caption_);
  if (Showing()) NotifyReaders(platform::AccEvent::NameChange);
}

void TZelkLabel::SetColor(std::optional<std::uint32_t> color) {
  ChangeLook(color_, color);
}

void TZelkLabel::SetLinkMode(bool link) {
  link_ = link;
  HoverPainting = link;
  Cursor = link ? platform::CursorShape::Hand : platform::CursorShape::Arrow;
}

const std::string& TZelkLabel::ShownCaption() const {
  return FocusControl ? marked_.shown : caption_;
}

char TZelkLabel::AccessKey() const {
  return FocusControl ? marked_.key : 0;
}

void TZelkLabel::PressAccessKey() {
  if (!FocusControl || !FocusControl->EnabledUp()) return;
  // What the named control does with a key of its own: a box takes the focus, a link opens.
  if (FocusControl->CanFocus())
    FocusControl->PressAccessKey();
  else
    FocusControl->DoDefaultAction();
}

TZelkLabel::FontState TZelkLabel::State() const {
  // Disabled wins over the mouse states, and pressed over hot; outside link mode an enabled label
  // stays kNormal whatever the pointer does.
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
                      .endEllipsis = EndEllipsis,
                      .underlineAt = FocusControl && AccessKeysShown() ? marked_.keyAt : -1},
                     ShownCaption());
}

fw::AccNode TZelkLabel::Describe() const {
  fw::AccNode node;
  node.role = link_ ? platform::AccRole::Link : platform::AccRole::StaticText;
  node.name = ShownCaption();
  if (link_)
    node.defaultAction = "Click";  // what a click does (Control::DoDefaultAction)
  else
    node.states |= platform::acc::kReadOnly;
  node.bounds = ClientRect();
  // An empty text says nothing: readers pass it by.
  if (node.name.empty()) node.states |= platform::acc::kInvisible;
  return node;
}

}  // namespace qlm::skin
