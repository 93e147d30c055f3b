#include "ui/form_translation.h"

#include "shell/language.h"

namespace qlm::ui {

void CopyFontBasics(const gfx::Font& from, gfx::Font& to) {
  to.name = from.name;
  to.charset = from.charset;
  to.sizePt = from.sizePt;
}

FormTranslation::FormTranslation(std::string formName, gfx::Font& formFont)
    : form_(std::move(formName)), formFont_(formFont) {
  formFont_.charset = LanguageCharset();
  formFont_.name = LanguageFontName();
  formFont_.sizePt = LanguageFontSize();
}

std::string FormTranslation::Text(std::string_view key, std::string_view current) const {
  return ReadLanguageText("Translation", key, current);
}

std::string FormTranslation::CaptionOf(const fw::Control& c, std::string_view current) const {
  // For the label "lblurl" on "FrmHome" the key is "FrmHome.lblurl.caption".
  return Text(form_ + "." + c.Name + ".caption", current);
}

std::string FormTranslation::HintOf(const fw::Control& c, std::string_view current) const {
  return Text(form_ + "." + c.Name + ".hint", current);
}

void FormTranslation::Label(skin::TZelkLabel& label) const {
  for (gfx::Font& f : label.Fonts) CopyFontBasics(formFont_, f);
  label.SetCaption(CaptionOf(label, label.Caption()));
}

void FormTranslation::CheckBox(skin::TZelkCheckBox& box) const {
  CopyFontBasics(formFont_, box.Font);
  box.SetCaption(CaptionOf(box, box.Caption()));
}

void FormTranslation::Button(skin::TZelkButton& button) const {
  for (gfx::Font& f : button.Fonts) CopyFontBasics(formFont_, f);
  if (button.FontOf(skin::FaceState::Normal).bold) button.GrowFonts(button.Tag);
  button.SetCaption(CaptionOf(button, button.Caption()));
  button.Hint = HintOf(button, button.Hint);
}

}  // namespace qlm::ui
