// TZelkEdit: a single-line edit. UTF-8 inside; the caret and the selection move by whole
// characters (never into a UTF-8 sequence or between the halves of a surrogate pair's
// character). Mouse: click places the caret, drag selects, double-click selects a word,
// a third click the whole line. Keys: arrows, Home/End, Ctrl by word, Shift extends,
// Backspace/Delete, Ctrl+A/C/X/V through the system clipboard (a pasted text keeps its first
// line). Typed characters come from the window's character events, so any keyboard layout
// works; Enter reaches OnKeyPress as 13 and is not inserted. Optional: a 16 x 16 icon at the
// left, read-only, a password character, a maximum length in characters.
#pragma once

#include <optional>
#include <string>

#include "gfx/text.h"
#include "platform/timer.h"
#include "skin/zelk_core.h"

namespace qlm::skin {

class TZelkEdit : public TZelkParentControl {
 public:
  TZelkEdit();

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);  // caret to the end, no selection; OnChange
  std::size_t MaxLength = 0;              // characters; 0 = no limit
  bool ReadOnly = false;
  char32_t PasswordChar = 0;  // 0: the text is shown
  std::optional<Bitmap32> Icon;
  std::optional<std::uint32_t> Color = 0xFFFFFF;
  Notify OnChange;

  // The caret and the selection, as byte offsets into Text() (always character boundaries).
  std::size_t CaretPos() const { return caret_; }
  std::size_t SelStart() const { return std::min(anchor_, caret_); }
  std::size_t SelLength() const { return std::max(anchor_, caret_) - SelStart(); }
  std::string SelText() const { return text_.substr(SelStart(), SelLength()); }
  void Select(std::size_t start, std::size_t length);  // snapped to characters
  void SelectAll();
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void DeleteSelection();
  bool CaretVisible() const { return caretOn_; }

  bool MarksFocus() const override { return false; }  // shows the focus itself
  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;
  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void DblClick() override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;
  void KeyPress(char32_t& ch) override;
  void Enter() override;
  void Exit() override;

 private:
  Rect TextRect() const;  // in the edit's own coordinates
  // `part` of the text as drawn (password characters for its characters).
  std::string Shown(std::string_view part) const;
  int XOf(std::size_t offset) const;  // of a byte offset, in the shown text
  std::size_t OffsetAt(int x) const;  // nearest character boundary to x
  std::size_t PrevChar(std::size_t at) const;
  std::size_t NextChar(std::size_t at) const;
  std::size_t PrevWord(std::size_t at) const;
  std::size_t NextWord(std::size_t at) const;
  void MoveCaret(std::size_t to, bool extend);
  void InsertText(std::string_view utf8);
  void Changed();
  void RestartBlink();

  std::string text_;
  std::size_t caret_ = 0, anchor_ = 0;
  int scrollX_ = 0;
  bool caretOn_ = false;
  bool selecting_ = false;
  std::optional<unsigned long long> lastDblClick_;  // when the last double-click came
  platform::Timer blink_;
};

}  // namespace qlm::skin
