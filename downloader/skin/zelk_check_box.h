// TZelkCheckBox and TZelkRadioButton: a mark (box or circle, from a picture strip or drawn)
// and a caption. A click toggles a check box; a click checks a radio item and clears the
// other radio items of the same parent. Setting Checked from code raises no click and no
// change event.
#pragma once

#include <string>
#include <vector>

#include "gfx/text.h"
#include "skin/zelk_button_base.h"

namespace qlm::skin {

class TZelkCheckBox : public TZelkButtonBase {
 public:
  TZelkCheckBox();

  // Marks: the faces of the unchecked mark, then of the checked one (normal, hot, pressed,
  // disabled each); without them the mark is drawn.
  StatePictures Unchecked, CheckedFaces;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);  // no events
  Notify OnChange;                // the user changed it

  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;
  void Click() override;
  // Enter is the dialog's (its default button), not the box's.
  void KeyDown(int& key, fw::KeyModifiers mods) override;

 protected:
  virtual bool Round() const { return false; }
  // The user's change: toggle (a radio item only checks).
  virtual void Toggle();
  // The focus mark goes round the caption, clear of the mark.
  Rect FocusMarkRect() const override;
  int MarkWidth() const;
  bool checked_ = false;
};

// The radio items of one parent are a group: one Tab stop (the checked item, else the first
// that can take the focus), the arrows moving the check and the focus inside it.
class TZelkRadioButton : public TZelkCheckBox {
 public:
  bool InTabRound() const override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;

 protected:
  bool Round() const override { return true; }
  void Toggle() override;

 private:
  std::vector<TZelkRadioButton*> Group() const;  // in Tab order, those that can take the focus
};

}  // namespace qlm::skin
