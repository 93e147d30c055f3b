#include "skin/zelk_memo.h"

#include <algorithm>

#include "base/text.h"
#include "platform/clipboard.h"
#include "platform/keys.h"

namespace qlm::skin {
namespace {

constexpr int kPad = 4;
constexpr int kBarWidth = 17;

std::string Utf8Of(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

}  // namespace

TZelkMemo::TZelkMemo() {
  TabStop = true;
  RepaintOnHover = false;
  Cursor = platform::CursorShape::IBeam;
  Font.color = 0x383838;
  // Resized places the bar through this pointer, so the bar has to exist before the memo gets its
  // bounds below.
  bar_ = &Add<TZelkScrollBar>();
  bar_->OnScroll = [this](Control&) {
    top_ = bar_->Position();
    Repaint();
  };
  SetBounds({0, 0, 200, 100});
}

int TZelkMemo::TextWidth() const {
  // The bar's width is taken off even while the bar is hidden, so showing it does not change the
  // wrapping and one layout pass is enough. A memo 200 wide leaves 200 - 8 - 17 = 175.
  return std::max(1, Width() - 2 * kPad - kBarWidth);
}

int TZelkMemo::VisibleLines() const {
  // Counts whole lines: a height of 100 with a line height of 20 gives 92 / 20 = 4. The inner max
  // keeps a zero line height out of the division.
  return std::max(1, (Height() - 2 * kPad) / std::max(1, gfx::LineHeight(Font)));
}

void TZelkMemo::Resized() {
  bar_->SetBounds({Width() - kBarWidth - 1, 1, Width() - 1, Height() - 1});
  laidOut_ = false;
  Layout();
}

const std::vector<TZelkMemo::Line>& TZelkMemo::Layout() {
  if (laidOut_) return lines_;
  laidOut_ = true;
  lines_.clear();
  const int width = TextWidth();
  std::size_t para = 0;
  for (;;) {
    // The newline itself belongs to no line. Text that ends in one gets a last empty line: "a\n"
    // gives [0,1) and [2,2).
    const std::size_t end = std::min(text_.find('\n', para), text_.size());
    // Greedy word wrap of [para, end): a line takes words while they fit; a word wider than
    // the line is cut between characters.
    std::size_t begin = para;
    // The body runs before the test so that an empty paragraph still gets its line.
    do {
      std::size_t fit = begin, lastBreak = std::string::npos;
      for (std::size_t at = NextUtf8Char(text_, begin); at <= end; at = NextUtf8Char(text_, at)) {
        const std::string piece = text_.substr(begin, at - begin);
        // The first character is taken even when it is too wide; otherwise begin would not advance
        // and the loop would not end.
        if (gfx::MeasureText(Font, piece).width > width && fit > begin) break;
        fit = at;
        if (text_[at - 1] == ' ') lastBreak = at;
        if (at == end) break;
      }
      std::size_t lineEnd = fit;
      // Goes back to the last space, which stays on the upper line. If 8 characters of "hello
      // world" fit, fit is 8 and lastBreak 6, so the line is [0,6) and the next one starts at
      // "world".
      if (fit < end && lastBreak != std::string::npos && lastBreak > begin) lineEnd = lastBreak;
      lines_.push_back({begin, lineEnd});
      begin = lineEnd;
    } while (begin < end);
    if (end >= text_.size()) break;
    para = end + 1;
  }
  const int visible = VisibleLines();
  const int count = static_cast<int>(lines_.size());
  bar_->SetVisible(count > visible);
  bar_->SetRange(0, std::max(0, count - 1), visible);
  bar_->SmallChange = 1;
  bar_->LargeChange = visible;
  // The new layout may have fewer lines than the old one, so top_ is limited again: 10 lines with
  // 4 visible allow 6 at most.
  top_ = std::clamp(top_, 0, std::max(0, count - visible));
  bar_->SetPosition(top_);
  return lines_;
}

void TZelkMemo::SetText(const std::string& text) {
  text_ = text;
  // Offsets into the old text could lie past the end of the new one. OnChange is not raised here;
  // that is left to Edited.
  caret_ = anchor_ = 0;
  top_ = 0;
  laidOut_ = false;
  Layout();
  Repaint();
}

void TZelkMemo::ScrollTo(int line) {
  const int count = static_cast<int>(Layout().size());
  // Callers may pass a line outside the text, such as top_ minus a page; it is limited here.
  top_ = std::clamp(line, 0, std::max(0, count - VisibleLines()));
  bar_->SetPosition(top_);
  Repaint();
}

void TZelkMemo::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
  Repaint();
}

void TZelkMemo::CopyToClipboard() {
  // Without a selection the clipboard keeps what it has.
  if (SelLength() > 0) platform::SetClipboardText(SelText());
}

std::size_t TZelkMemo::OffsetAt(Point local) {
  const auto& lines = Layout();
  if (lines.empty()) return 0;
  const int lineH = std::max(1, gfx::LineHeight(Font));
  // A point above or below the view gives a row outside it, limited to the first and last line of
  // the text, not to the visible ones.
  const int row =
      std::clamp(top_ + (local.y - kPad) / lineH, 0, static_cast<int>(lines.size()) - 1);
  const Line& l = lines[static_cast<std::size_t>(row)];
  std::size_t best = l.begin;
  int bestD = std::abs(local.x - kPad);
  for (std::size_t at = NextUtf8Char(text_, l.begin); at <= l.end; at = NextUtf8Char(text_, at)) {
    const int d = std::abs(gfx::MeasureText(Font, text_.substr(l.begin, at - l.begin)).width -
                           (local.x - kPad));
    // Picks the character boundary nearest to the point. With boundaries at 0, 10 and 20, an x of
    // 14 gives the one at 10; on a tie the earlier one stays.
    if (d < bestD) best = at, bestD = d;
    if (at >= l.end) break;
  }
  return best;
}

void TZelkMemo::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseDown(button, mods, local);
  if (button != fw::MouseButton::Left) return;
  if (CanFocus() && !Focused()) SetFocus();
  caret_ = OffsetAt(local);
  // With Shift the anchor stays, so the click extends the selection to the new caret.
  if (!mods.shift) anchor_ = caret_;
  selecting_ = true;
  Repaint();
}

void TZelkMemo::MouseMove(fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseMove(mods, local);
  if (!selecting_ || !Pressed()) return;
  caret_ = OffsetAt(local);
  Repaint();
}

void TZelkMemo::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button == fw::MouseButton::Left) selecting_ = false;
  TZelkParentControl::MouseUp(button, mods, local);
}

bool TZelkMemo::MouseWheel(int delta, fw::KeyModifiers mods, Point local) {
  if (TZelkParentControl::MouseWheel(delta, mods, local)) return true;
  // Whole steps of 120 count, three lines each: a delta of 240 scrolls up six lines, -120 scrolls
  // down three.
  ScrollTo(top_ - delta / 120 * 3);
  return true;
}

void TZelkMemo::Edited() {
  // Callers set the caret and anchor first. The layout is redone before OnChange, so a handler
  // sees lines that match the new text.
  laidOut_ = false;
  Layout();
  Repaint();
  if (OnChange) OnChange(*this);
}

void TZelkMemo::KeyDown(int& key, fw::KeyModifiers mods) {
  TZelkParentControl::KeyDown(key, mods);
  namespace k = platform::keys;
  if (mods.ctrl && key == k::kA) {
    SelectAll();
  } else if (mods.ctrl && key == k::kC) {
    CopyToClipboard();
  } else if (key == k::kLeft || key == k::kRight) {
    caret_ = key == k::kLeft ? PrevUtf8Char(text_, caret_) : NextUtf8Char(text_, caret_);
    if (!mods.shift) anchor_ = caret_;
    Repaint();
  } else if (!ReadOnly && (key == k::kBack || key == k::kDelete)) {
    // With nothing selected, the neighbouring character becomes the selection and the code below
    // erases it: Backspace at offset 5 after a two-byte character moves the anchor to 3 and erases
    // two bytes.
    if (SelLength() == 0)
      anchor_ = key == k::kBack ? PrevUtf8Char(text_, caret_) : NextUtf8Char(text_, caret_);
    const std::size_t start = SelStart();
    text_.erase(start, SelLength());
    caret_ = anchor_ = start;
    Edited();
  } else if ((key == k::kUp || key == k::kDown) && !Layout().empty()) {
    // To the line above or below, as near the caret's column as its characters allow.
    const auto& lines = Layout();
    // Takes the last line that begins at or before the caret, so a caret at a wrap point counts as
    // the start of the lower line.
    int row = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
      if (lines[static_cast<std::size_t>(i)].begin <= caret_) row = i;
    const Line& l = lines[static_cast<std::size_t>(row)];
    const int x = gfx::MeasureText(Font, text_.substr(l.begin, caret_ - l.begin)).width;
    const int target =
        std::clamp(row + (key == k::kUp ? -1 : 1), 0, static_cast<int>(lines.size()) - 1);
    // The target line is brought into view first, because the point built below depends on the new
    // top_.
    if (target < top_) ScrollTo(target);
    if (target >= top_ + VisibleLines()) ScrollTo(target - VisibleLines() + 1);
    const int lineH = std::max(1, gfx::LineHeight(Font));
    // Aims at the middle of the target row. With a line height of 16, target 5 and top_ 3, y is 4
    // + 32 + 8 = 44, which OffsetAt turns back into row 5.
    caret_ = OffsetAt({kPad + x, kPad + (target - top_) * lineH + lineH / 2});
    if (!mods.shift) anchor_ = caret_;
    Repaint();
  } else if (key == k::kPrior || key == k::kNext) {
    ScrollTo(top_ + (key == k::kPrior ? -VisibleLines() : VisibleLines()));
  } else {
    return;
  }
  // Zero marks the key as handled; keys not used here return above with their value kept.
  key = 0;
}

void TZelkMemo::KeyPress(char32_t& ch) {
  TZelkParentControl::KeyPress(ch);
  if (ReadOnly || ch == 0) return;
  // Drops control characters, surrogates and values beyond Unicode, which have no valid UTF-8
  // form. Backspace as a character ends here too; the erasing is done in KeyDown.
  if (ch != U'\r' && (ch < 0x20 || ch == 0x7F || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF))
    return;
  // Enter is stored as a newline because Layout splits paragraphs at that character.
  const std::string piece = ch == U'\r' ? std::string("\n") : Utf8Of(ch);
  const std::size_t start = SelStart();
  text_.replace(start, SelLength(), piece);
  caret_ = anchor_ = start + piece.size();
  Edited();
}

void TZelkMemo::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  if (Color) s.FillRect(r, gfx::Opaque(*Color));
  s.FrameRect(r, gfx::Opaque(Focused() ? 0x0078D7 : 0xB4BCC4), gfx::CombineMode::Copy);
  const auto& lines = Layout();
  const int lineH = std::max(1, gfx::LineHeight(Font));
  const Rect area{r.left + kPad, r.top + kPad, r.left + kPad + TextWidth(), r.bottom - kPad};
  const gfx::ScopedClip inner(s, area);
  const std::size_t selA = SelStart(), selB = SelStart() + SelLength();
  for (int i = top_; i < static_cast<int>(lines.size()); ++i) {
    const int y = area.top + (i - top_) * lineH;
    // A row that starts inside the area is still drawn, and the inner clip cuts off what hangs
    // below it.
    if (y >= area.bottom) break;
    const Line& l = lines[static_cast<std::size_t>(i)];
    const std::string line = text_.substr(l.begin, l.end - l.begin);
    // Marks the part of the selection that lies on this line: for line [10,20) and selection
    // [15,25) the fill runs from offset 15 to 20. It is painted before the text so that the
    // letters stay on top.
    if (selB > l.begin && selA < l.end) {
      const std::size_t a = std::max(selA, l.begin), b = std::min(selB, l.end);
      const int x0 = gfx::MeasureText(Font, text_.substr(l.begin, a - l.begin)).width;
      const int x1 = gfx::MeasureText(Font, text_.substr(l.begin, b - l.begin)).width;
      s.FillRect({area.left + x0, y, area.left + x1, y + lineH}, gfx::Opaque(0xCCE4F7));
    }
    gfx::DrawAlphaText(s, Font, {area.left, y, area.right, y + lineH}, {.singleLine = true}, line);
  }
}

fw::AccNode TZelkMemo::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::EditableText;
  node.value = text_;
  if (ReadOnly) node.states |= platform::acc::kReadOnly;
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
