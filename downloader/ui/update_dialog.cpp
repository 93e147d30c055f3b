/*
 * Builds the update dialog in code: every control is placed by literal coordinates inside the
 * frame, and the texts are filled in at the end by the translation step. The buttons record the
 * user's answer in a public field that the owner reads once the dialog has gone. Later and Skip
 * close the dialog, while Install only calls back, so the owner can go on reporting into the
 * status line of the open dialog.
 */
#include "ui/update_dialog.h"

#include "shell/language.h"
#include "shell/message_template.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {

// Of the feed only the version text is kept, because TranslateForm fills the headline from it
// whenever it runs; the note is handed to the memo here and not stored.
TFrmUpdate::TFrmUpdate(fw::Form* owner, const update::UpdateFeed& feed)
    : version_(feed.version.ToString()) {
  AccessibleRole = platform::AccRole::Dialog;
  Name = "FrmUpdate";
  Caption = Title();
  ZelkForm1 = &MakeDialogFrame(*this, owner, 485, 212, Title(), false);

  ZelkImage1 = &AddDialogSign(*ZelkForm1, {32, 48}, skin::BoxKind::Information);
  lblhead = &AddLabel(*ZelkForm1, "lblhead", "", At(88, 48, 370, 18));
  lblhead->Fonts[skin::TZelkLabel::kNormal].bold = true;
  // A memo: a long note scrolls (by wheel, bar or keys) instead of being cut.
  mmonote = &ZelkForm1->Add<skin::TZelkMemo>();
  mmonote->Name = "mmonote";
  mmonote->Font = FormFont();
  mmonote->Color = std::nullopt;
  mmonote->SetBounds(At(88, 72, 370, 58));
  // The text must be in before the tab stop is decided below, since that compares the memo's line
  // count with the lines it shows.
  mmonote->SetText(feed.note);
  // A stop for the keyboard only when there is more to read than it shows.
  mmonote->TabStop = static_cast<int>(mmonote->Lines().size()) > mmonote->VisibleLines();
  // Two lines: a reason ("The update could not be downloaded: …") is never cut off.
  lblstatus = &AddLabel(*ZelkForm1, "lblstatus", "", At(88, 133, 370, 31));
  lblstatus->WordWrap = true;
  btninstall = &AddButton(*ZelkForm1, "btninstall", "Install", At(92, 166, 90, 24));
  btninstall->Default = true;
  btninstall->OnClick = [this](fw::Control&) {
    choice = Choice::Install;
    if (OnInstall) OnInstall(*this);
  };
  btnlater = &AddButton(*ZelkForm1, "btnlater", "Later", At(190, 166, 90, 24));
  btnlater->Cancel = true;
  btnlater->OnClick = [this](fw::Control&) {
    choice = Choice::Later;
    Close();
  };
  btnskip = &AddButton(*ZelkForm1, "btnskip", "Skip this version", At(288, 166, 170, 24));
  btnskip->OnClick = [this](fw::Control&) {
    choice = Choice::Skip;
    Close();
  };
  btninstall->TabOrder = 0;
  btnlater->TabOrder = 1;
  btnskip->TabOrder = 2;
  mmonote->TabOrder = 3;
  OnShow = [this](fw::Form&) { FocusControl(btninstall); };
  UseDialogKeys(*this, *ZelkForm1);
  // Has to come after all the controls exist: it dereferences the frame, both labels and the three
  // buttons without checking them.
  TranslateForm();
}

void TFrmUpdate::SetStatus(const std::string& text) {
  lblstatus->SetCaption(text);
}

// Later is left out on purpose of the rule: it stays usable during a download, as closing the
// dialog is how the user ends one.
void TFrmUpdate::SetBusy(bool busy) {
  btninstall->SetEnabled(!busy);
  btnskip->SetEnabled(!busy);
}

std::string TFrmUpdate::Title() {
  return ReadLanguageText("Translation", "UpdateCaption", "Check for new version");
}

void TFrmUpdate::TranslateForm() {
  const FormTranslation t(Name, Font);
  ZelkForm1->SetCaption(Title());
  lblhead->SetCaption(
      FillTemplate(t.Text("UpdateAvailable", "Quillmar %1 is available."), {version_}));
  for (skin::TZelkLabel* l : {lblhead, lblstatus}) t.Label(*l);
  for (skin::TZelkButton* b : {btninstall, btnlater, btnskip}) t.Button(*b);
}

}  // namespace qlm::ui
