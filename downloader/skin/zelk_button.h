// TZelkButton: a push button painted from state faces (a picture strip), with an optional icon
// at the left, a caption in one of six fonts by state, a hint, the default or cancel role of a
// dialog, and a tab-strip mode: the buttons of one parent with the same GroupIndex form a
// strip in which exactly one is selected.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "gfx/text.h"
#include "skin/zelk_button_base.h"

namespace qlm::skin {

class TZelkButton : public TZelkButtonBase {
 public:
  TZelkButton();

  StatePictures Faces;  // without faces the button draws plain ones
  const std::optional<Bitmap32>& Icon() const { return icon_; }
  void SetIcon(std::optional<Bitmap32> icon);  // at the left of the caption; repaints
  // One font a state: normal, hot, pressed, disabled, focused, selected (FaceState order).
  std::array<gfx::Font, 6> Fonts;
  gfx::Font& FontOf(FaceState state) { return Fonts[static_cast<std::size_t>(state)]; }
  // Enter on the dialog clicks the default button; Esc the cancel button.
  bool Default = false;
  bool Cancel = false;
  // Tab-strip mode: GroupIndex > 0 joins the strip of the siblings with the same index.
  int GroupIndex = 0;
  // Raised when the button becomes the selected one of its strip (by a click or from code).
  Notify OnSelect;

  // Selects this button of its strip (the others lose it) and raises OnSelect; nothing when
  // it is selected already.
  void Select();
  // Grows every state font by `points` (the translation pass does this for bold buttons).
  void GrowFonts(int points);

  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;
  void Click() override;

 private:
  void PaintPlainFace(Bitmap32& surface, const Rect& r, FaceState state) const;
  std::optional<Bitmap32> icon_;
};

// The button of `parent`'s direct children whose role (Default or Cancel) answers `key`
// (Enter or Esc), enabled and showing; null when none.
TZelkButton* RoleButton(Control& parent, int key);

}  // namespace qlm::skin
