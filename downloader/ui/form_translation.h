// The translation pass every form runs (its TranslateForm), in one place: the language's font
// (name, character set, size) for the form and every font of its controls, captions and hints
// by the form's key scheme ("Translation" / form name + "." + control name + ".caption" or
// ".hint"), and the Tag growth of bold buttons. A form's TranslateForm is then a few lines.
#pragma once

#include <string>
#include <string_view>

#include "framework/control.h"
#include "gfx/text.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_label.h"

namespace qlm::ui {

// Name, character set and size of `from` go to `to`; style and colour stay.
void CopyFontBasics(const gfx::Font& from, gfx::Font& to);

class FormTranslation {
 public:
  // `formName` as the form definitions spell it ("FrmQLMMain"); `formFont` takes the
  // language's name, character set and size.
  FormTranslation(std::string formName, gfx::Font& formFont);

  const gfx::Font& FormFont() const { return formFont_; }
  // The text of `key` in "Translation", else `current`.
  std::string Text(std::string_view key, std::string_view current) const;
  std::string CaptionOf(const fw::Control& control, std::string_view current) const;
  std::string HintOf(const fw::Control& control, std::string_view current) const;

  void Label(skin::TZelkLabel& label) const;
  void CheckBox(skin::TZelkCheckBox& box) const;
  // Fonts, caption, hint; a bold button's six fonts grow by its Tag.
  void Button(skin::TZelkButton& button) const;
  // Only the fonts (controls that have no caption of their own).
  void Fonts(gfx::Font& font) const { CopyFontBasics(formFont_, font); }

 private:
  std::string form_;
  gfx::Font& formFont_;
};

}  // namespace qlm::ui
