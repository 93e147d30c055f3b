/*
 * Edits one line of UTF-8 text held in text_, with the caret and the selection's other end kept as
 * byte offsets. Keys, mouse and clipboard end in MoveCaret, Select, InsertText or DeleteSelection;
 * the last two change the text, then move the caret and report through Changed. Hit testing and
 * drawing share XOf, TextRect and scrollX_, so a click lands where the caret is drawn. Offsets
 * must stay on character boundaries, since stepping, measuring and erasing start from them.
 */
#include "skin/zelk_edit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/text.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/ui_loop.h"

namespace qlm::skin {
namespace {

constexpr int kPadding = 4;
constexpr std::uint32_t kBlinkMs = 530;
constexpr unsigned long long kTripleClickMs = 500;

// Follow-up bytes have the top bits 10: of é, stored as C3 A9, C3 gives C0 here and A9 gives 80,
// so only A9 counts as one.
bool Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += !Continuation(c);
  return n;
}

// Every byte from 0x80 up counts as part of a word, so letters outside ASCII hold together, and so
// do non-ASCII signs. The cast is needed because isalnum is undefined for negative values other
// than EOF.
bool WordChar(char c) {
  return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) ||
         c == '_';
}

}  // namespace

TZelkEdit::TZelkEdit() {
  TabStop = true;
  Cursor = platform::CursorShape::IBeam;
  RepaintOnHover = false;
  Font.color = 0x383838;
}

void TZelkEdit::Changed() {
  NotifyReaders(platform::AccEvent::ValueChange);
  if (OnChange) OnChange(*this);
}

// Reports a change even for an equal text. The view returns to the start although the caret is at
// the end; the next MoveCaret scrolls as needed.
void TZelkEdit::SetText(const std::string& text) {
  text_ = text;
  caret_ = anchor_ = text_.size();
  scrollX_ = 0;
  Repaint();
  Changed();
}

std::size_t TZelkEdit::PrevChar(std::size_t at) const {
  return PrevUtf8Char(text_, at);
}

std::size_t TZelkEdit::NextChar(std::size_t at) const {
  return NextUtf8Char(text_, at);
}

// Skips what is not a word, then the word: from the end of "foo bar  " at 9 it goes to 7 and then
// to 4.
std::size_t TZelkEdit::PrevWord(std::size_t at) const {
  while (at > 0 && !WordChar(text_[PrevChar(at)])) at = PrevChar(at);
  while (at > 0 && WordChar(text_[PrevChar(at)])) at = PrevChar(at);
  return at;
}

std::size_t TZelkEdit::NextWord(std::size_t at) const {
  while (at < text_.size() && WordChar(text_[at])) at = NextChar(at);
  while (at < text_.size() && !WordChar(text_[at])) at = NextChar(at);
  return at;
}

void TZelkEdit::Select(std::size_t start, std::size_t length) {
  auto snap = [&](std::size_t at) {
    at = std::min(at, text_.size());
    while (at > 0 && at < text_.size() && Continuation(text_[at])) --at;
    return at;
  };
  anchor_ = snap(start);
  caret_ = snap(start + length);
  Repaint();
}

void TZelkEdit::SelectAll() {
  Select(0, text_.size());
}

std::string TZelkEdit::Shown(std::string_view part) const {
  if (PasswordChar == 0) return std::string(part);
  const std::string one = Utf8Of(PasswordChar);
  std::string out;
  for (std::size_t n = CountChars(part); n > 0; --n) out += one;
  return out;
}

int TZelkEdit::XOf(std::size_t offset) const {
  return gfx::MeasureText(Font, Shown(std::string_view(text_).substr(0, offset))).width;
}

// Tries each boundary in turn: with boundaries at 0, 7 and 14 and a wanted 11, the distances 11, 4
// and 3 choose 14. On a tie the earlier one stays.
std::size_t TZelkEdit::OffsetAt(int x) const {
  const int want = x - TextRect().left + scrollX_;
  std::size_t best = 0;
  int bestDistance = std::abs(want);
  for (std::size_t at = NextChar(0); at <= text_.size(); at = NextChar(at)) {
    const int d = std::abs(XOf(at) - want);
    if (d < bestDistance) best = at, bestDistance = d;
    if (at == text_.size()) break;
  }
  return best;
}

Rect TZelkEdit::TextRect() const {
  const int left = kPadding + (Icon && !Icon->Empty() ? Icon->Width() + 4 : 0);
  return {left, 2, std::max(left, Width() - kPadding), Height() - 2};
}

void TZelkEdit::MoveCaret(std::size_t to, bool extend) {
  caret_ = std::min(to, text_.size());
  if (!extend) anchor_ = caret_;
  // Keep the caret in view.
  const int x = XOf(caret_), room = TextRect().Width();
  // With room for 100, a caret at 130 scrolls the view to 30; going back to 10 then scrolls it to
  // 10.
  if (x - scrollX_ > room) scrollX_ = x - room;
  if (x < scrollX_) scrollX_ = x;
  RestartBlink();
  Repaint();
}

// Starts each run with the caret shown, so it stays visible while it moves. Without focus the
// timer is stopped.
void TZelkEdit::RestartBlink() {
  caretOn_ = Focused();
  if (!caretOn_) return blink_.Stop();
  blink_.Start(kBlinkMs, true, [this] {
    caretOn_ = !caretOn_;
    Repaint();
  });
}

void TZelkEdit::DeleteSelection() {
  if (SelLength() == 0 || ReadOnly) return;
  const std::size_t start = SelStart();
  text_.erase(start, SelLength());
  caret_ = anchor_ = start;
  MoveCaret(start, false);
  Changed();
}

void TZelkEdit::InsertText(std::string_view utf8) {
  if (ReadOnly) return;
  std::string piece(utf8);
  if (MaxLength > 0) {
    // The selection is about to be replaced and does not count: with a limit of 5, the text
    // "hello" and "ell" selected, have is 2 and three characters fit.
    const std::size_t have = CountChars(text_) - CountChars(SelText());
    // SetText does not apply the limit, so have may exceed it; leaving here also keeps the
    // unsigned subtraction below from wrapping.
    if (have >= MaxLength) return;
    std::size_t room = MaxLength - have, cut = 0;
    while (cut < piece.size() && room > 0) {
      ++cut;
      while (cut < piece.size() && Continuation(piece[cut])) ++cut;
      --room;
    }
    piece.resize(cut);
  }
  const std::size_t start = SelStart();
  text_.replace(start, SelLength(), piece);
  caret_ = anchor_ = start + piece.size();
  MoveCaret(caret_, false);
  Changed();
}

void TZelkEdit::CopyToClipboard() {
  if (SelLength() > 0 && PasswordChar == 0) platform::SetClipboardText(SelText());
}

void TZelkEdit::CutToClipboard() {
  // Tested before copying because a masked text is not copied but would still be deleted.
  if (ReadOnly || PasswordChar != 0) return;
  CopyToClipboard();
  DeleteSelection();
}

void TZelkEdit::PasteFromClipboard() {
  const auto text = platform::GetClipboardText();
  if (!text) return;
  std::string line = text->substr(0, text->find_first_of("\r\n"));
  InsertText(line);
}

void TZelkEdit::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseDown(button, mods, local);
  if (button != fw::MouseButton::Left) return;
  // Focus comes first so that RestartBlink, called by MoveCaret, can find the edit focused and
  // show the caret.
  if (CanFocus() && !Focused()) SetFocus();
  // A press soon after a double-click is the third click: the whole line.
  if (lastDblClick_ && platform::TickCountMs() - *lastDblClick_ <= kTripleClickMs) {
    // Cleared so that a fourth quick press is a plain click. selecting_ is not set on this path,
    // or the next small mouse move would shrink the selection.
    lastDblClick_.reset();
    SelectAll();
    return;
  }
  selecting_ = true;
  MoveCaret(OffsetAt(local.x), mods.shift);
}

void TZelkEdit::MouseMove(fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseMove(mods, local);
  if (selecting_ && Pressed()) MoveCaret(OffsetAt(local.x), true);
}

void TZelkEdit::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button == fw::MouseButton::Left) selecting_ = false;
  TZelkParentControl::MouseUp(button, mods, local);
}

void TZelkEdit::DblClick() {
  TZelkParentControl::DblClick();
  lastDblClick_ = platform::TickCountMs();
  // Grows outwards from caret_: in "one two" with the caret at 5 the word runs from 4 to 7. Off a
  // word the selection becomes empty.
  std::size_t from = caret_, to = caret_;
  if (from < text_.size() && WordChar(text_[from])) {
    while (from > 0 && WordChar(text_[PrevChar(from)])) from = PrevChar(from);
    while (to < text_.size() && WordChar(text_[to])) to = NextChar(to);
  }
  Select(from, to - from);
}

void TZelkEdit::KeyDown(int& key, fw::KeyModifiers mods) {
  TZelkParentControl::KeyDown(key, mods);
  namespace k = platform::keys;
  const bool extend = mods.shift;
  switch (key) {
    case k::kLeft:
      if (SelLength() > 0 && !extend && !mods.ctrl)
        MoveCaret(SelStart(), false);
      else
        MoveCaret(mods.ctrl ? PrevWord(caret_) : PrevChar(caret_), extend);
      break;
    case k::kRight:
      if (SelLength() > 0 && !extend && !mods.ctrl)
        MoveCaret(SelStart() + SelLength(), false);
      else
        MoveCaret(mods.ctrl ? NextWord(caret_) : NextChar(caret_), extend);
      break;
    case k::kHome:
      MoveCaret(0, extend);
      break;
    case k::kEnd:
      MoveCaret(text_.size(), extend);
      break;
    case k::kBack:
      if (ReadOnly) break;
      // With nothing selected, moving anchor_ selects the piece to delete and DeleteSelection does
      // the rest. ReadOnly is tested before, or the anchor would move and leave a selection
      // behind.
      if (SelLength() == 0) anchor_ = mods.ctrl ? PrevWord(caret_) : PrevChar(caret_);
      DeleteSelection();
      break;
    case k::kDelete:
      if (ReadOnly) break;
      if (mods.shift && SelLength() > 0) {
        CutToClipboard();
        break;
      }
      if (SelLength() == 0) anchor_ = mods.ctrl ? NextWord(caret_) : NextChar(caret_);
      DeleteSelection();
      break;
    case k::kA:
      // Returning leaves key as it is, so a plain letter is not marked as handled; breaking out
      // would set it to 0.
      if (!mods.ctrl) return;
      SelectAll();
      break;
    case k::kC:
      if (!mods.ctrl) return;
      CopyToClipboard();
      break;
    case k::kX:
      if (!mods.ctrl) return;
      CutToClipboard();
      break;
    case k::kV:
      if (!mods.ctrl) return;
      PasteFromClipboard();
      break;
    default:
      return;
  }
  key = 0;
}

void TZelkEdit::KeyPress(char32_t& ch) {
  TZelkParentControl::KeyPress(ch);  // OnKeyPress sees every character, Enter as 13
  // The call above takes ch by reference, so a 0 left there drops the character. Surrogates and
  // values above 0x10FFFF have no valid UTF-8 form.
  if (ch == 0 || ch < 0x20 || ch == 0x7F || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
    return;  // control characters, handled (or not) above
  InsertText(Utf8Of(ch));
}

void TZelkEdit::Enter() {
  if (OnEnter) OnEnter(*this);
  RestartBlink();
  Repaint();
}

void TZelkEdit::Exit() {
  if (OnExit) OnExit(*this);
  blink_.Stop();
  caretOn_ = false;
  Repaint();
}

void TZelkEdit::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  if (Color) s.FillRect(r, gfx::Opaque(EnabledUp() ? *Color : 0xF4F5F7));
  s.FrameRect(r,
              gfx::Opaque(Focused() ? 0x0078D7
                          : Hot()   ? 0x7A8896
                                    : 0xB4BCC4),
              gfx::CombineMode::Copy);
  if (Icon && !Icon->Empty())
    s.Draw(*Icon, {r.left + kPadding, r.top + (r.Height() - Icon->Height()) / 2},
           gfx::CombineMode::Merge);
  const Rect tr = TextRect();
  const Rect area{r.left + tr.left, r.top + tr.top, r.left + tr.right, r.top + tr.bottom};
  const gfx::ScopedClip inner(s, area);
  const int lineH = gfx::LineHeight(Font);
  const int top = area.top + (area.Height() - lineH) / 2;
  const int x0 = area.left - scrollX_;
  // Painted before the text so that the glyphs lie over it; without focus the selection remains
  // but is not shown.
  if (SelLength() > 0 && Focused()) {
    s.FillRect({x0 + XOf(SelStart()), top, x0 + XOf(SelStart() + SelLength()), top + lineH},
               gfx::Opaque(0xCCE4F7));
  }
  const std::string shown = Shown(text_);
  gfx::Font font = Font;
  if (!EnabledUp()) font.color = 0xA0A6AC;
  const int width = gfx::MeasureText(font, shown).width;
  gfx::DrawAlphaText(s, font, {x0, top, x0 + width + 2, top + lineH}, {.singleLine = true}, shown);
  if (caretOn_ && Focused()) {
    const int cx = x0 + XOf(caret_);
    s.FillRect({cx, top, cx + 1, top + lineH}, gfx::Opaque(0x202020));
  }
}

fw::AccNode TZelkEdit::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::EditableText;
  node.value = text_;
  if (PasswordChar != 0) node.states |= platform::acc::kProtected;
  if (ReadOnly) node.states |= platform::acc::kReadOnly;
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
