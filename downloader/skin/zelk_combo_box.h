// TZelkComboBox: a drop-down list (not editable). The box shows the chosen entry; a click,
// Alt+Down or F4 opens a list of up to DropDownCount rows below it (above it near the bottom
// of the work area) in a window of its own, with a scroll bar when there are more entries.
// In the list: the pointer marks a row, a click chooses it; Up/Down/Home/End/PageUp/PageDown,
// Enter, Esc; the wheel scrolls. The list closes on a choice, Esc or losing the focus. With
// the list closed, Up/Down/Home/End change the choice directly. OnChange follows every change
// by the user; SetItemIndex raises nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/alive_token.h"
#include "gfx/text.h"
#include "skin/zelk_button_base.h"

namespace qlm::skin {

class TZelkComboBox : public TZelkButtonBase {
 public:
  struct Entry {
    std::string Text;
    std::string Value;
  };
  TZelkComboBox();
  ~TZelkComboBox() override;

  std::vector<Entry> Entries;
  int DropDownCount = 8;
  int RowHeight = 22;
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);  // -1 for none; no event
  Notify OnChange;

  void DropDown();
  void CloseUp();
  bool DroppedDown() const { return list_ != nullptr; }
  // The open list's window, its first shown row and its marked row (tests, pictures).
  fw::Form* ListWindow() const;
  int ListTop() const;
  int ListHot() const;

  bool MarksFocus() const override { return false; }  // shows the focus itself
  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;
  void Click() override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;

 private:
  class List;
  friend class List;
  void Choose(int index);
  std::unique_ptr<List> list_, retired_;
  int index_ = -1;
  platform::AliveToken alive_;
};

}  // namespace qlm::skin
