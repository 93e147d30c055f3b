/*
 * Builds the prompt and writes its answers straight into two variables of the caller, which it
 * holds by reference. The OK handler is the one place that writes them, before it sets the modal
 * result and closes.
 */
#include "ui/ask_dialog.h"

#include "shell/language.h"
#include "skin/skin_pictures.h"
#include "ui/form_controls.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {

// Both variables must outlive the form and be initialised by the caller, because cancelling writes
// neither. The check box does not take its starting state from deleteFiles.
TFrmAsk::TFrmAsk(fw::Form* owner, bool& confirmed, bool& deleteFiles)
    : confirmed_(confirmed), deleteFiles_(deleteFiles) {
  AccessibleRole = platform::AccRole::Dialog;
  Name = "FrmAsk";
  ZelkForm1 = &MakeDialogFrame(*this, owner, 485, 176, "", false);  // dragged by its caption
  // The frame shows no title; its window has one, for readers and the task list to name it.
  Caption = ReadLanguageText("Translation", "Confirm", "Confirmation");

  ZelkImage1 = &AddDialogSign(*ZelkForm1, {32, 48}, skin::BoxKind::Question);
  lblhint = &AddLabel(*ZelkForm1, "lblhint", "", At(88, 50, 370, 44));
  lblhint->WordWrap = true;
  chkdel = &ZelkForm1->Add<skin::TZelkCheckBox>();
  chkdel->Name = "chkdel";
  chkdel->Font = FormFont();
  chkdel->SetCaption("Delete Video File");
  chkdel->SetBounds(At(88, 102, 225, 20));
  skin::ApplyProductSkin(*chkdel);
  Btnok = &AddButton(*ZelkForm1, "Btnok", "Ok", At(254, 128, 98, 24));
  Btnok->Default = true;
  Btnok->OnClick = [this](fw::Control&) {
    confirmed_ = true;
    // Overwrites the caller's value in both directions: a deleteFiles that came in as true becomes
    // false when the box is clear.
    deleteFiles_ = chkdel->Checked();
    SetModalResult(fw::mrOk);
    Close();
  };
  BtnCancel = &AddButton(*ZelkForm1, "BtnCancel", "Cancel", At(360, 128, 98, 24));
  BtnCancel->Cancel = true;
  BtnCancel->OnClick = [this](fw::Control&) { Close(); };
  chkdel->TabOrder = 0;
  Btnok->TabOrder = 1;
  BtnCancel->TabOrder = 2;
  // Focus starts on the check box rather than on a button; Ok is still the default button.
  OnShow = [this](fw::Form&) { FocusControl(chkdel); };
  UseDialogKeys(*this, *ZelkForm1);
}

}  // namespace qlm::ui
