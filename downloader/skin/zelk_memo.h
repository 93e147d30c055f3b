// TZelkMemo: multi-line text with word wrap and a vertical scroll bar (shown when the text is
// taller than the memo). Selection by mouse drag, Ctrl+A and Ctrl+C; the wheel scrolls.
// Editable unless ReadOnly: typed characters, Enter for a new line, Backspace and Delete, the
// arrows Left and Right by character. UTF-8 inside; nothing splits a character.
#pragma once

#include <string>
#include <vector>

#include "gfx/text.h"
#include "skin/zelk_scroll_bar.h"

namespace qlm::skin {

class TZelkMemo : public TZelkParentControl {
 public:
  TZelkMemo();

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);  // caret to the start, scrolled to the top
  bool ReadOnly = true;
  std::optional<std::uint32_t> Color = 0xFFFFFF;
  Notify OnChange;

  std::size_t SelStart() const { return std::min(anchor_, caret_); }
  std::size_t SelLength() const { return std::max(anchor_, caret_) - SelStart(); }
  std::string SelText() const { return text_.substr(SelStart(), SelLength()); }
  void SelectAll();
  void CopyToClipboard();

  // The laid-out lines (byte ranges of Text()) and the first one shown.
  struct Line {
    std::size_t begin = 0, end = 0;
  };
  const std::vector<Line>& Lines() { return Layout(); }
  int TopLine() const { return top_; }
  int VisibleLines() const;
  TZelkScrollBar& ScrollBar() { return *bar_; }

  bool MarksFocus() const override { return false; }  // shows the focus itself
  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;
  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  bool MouseWheel(int delta, fw::KeyModifiers mods, Point local) override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;
  void KeyPress(char32_t& ch) override;

 protected:
  void Resized() override;

 private:
  const std::vector<Line>& Layout();
  int TextWidth() const;
  std::size_t OffsetAt(Point local);
  void ScrollTo(int line);
  void Edited();

  std::string text_;
  std::vector<Line> lines_;
  bool laidOut_ = false;
  int top_ = 0;
  std::size_t caret_ = 0, anchor_ = 0;
  bool selecting_ = false;
  TZelkScrollBar* bar_ = nullptr;
};

}  // namespace qlm::skin
