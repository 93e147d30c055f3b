/*
 * Builds the dialog's controls and wires both download buttons to one handler, which differs just
 * in whether the quality is to be asked. On showing, the form is translated, the box is filled
 * from the clipboard and the focus is set. The same address test guards the clipboard text and the
 * text being submitted, and an accepted address goes to the main window as a job request before
 * the dialog closes. The main window is held by reference and must outlive the dialog.
 */
#include "ui/add_url_dialog.h"

#include "platform/clipboard.h"
#include "shell/language.h"
#include "skin/skin_pictures.h"
#include "ui/edit_menu.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/main_window.h"
#include "ui/ui_pictures.h"
#include "ui/watch_url_request.h"

namespace qlm::ui {

TFrmAddUrl::TFrmAddUrl(TFrmQLMMain& main) : main_(main) {
  AccessibleRole = platform::AccRole::Dialog;
  Name = "FrmAddUrl";
  Caption = "Add URL";
  ZelkForm1 = &MakeDialogFrame(*this, &main, 485, 176, "Paste URL");

  lblUrl = &AddLabel(*ZelkForm1, "lblUrl", "URL:", At(32, 56, 100, 20));
  const gfx::ImageList icons = Strip("EDIT_ICONS", 16, 16);
  edtUrl = &AddEdit(*ZelkForm1, "edtUrl", At(32, 77, 409, 26), icons.Get(0));
  lblUrl->FocusControl = edtUrl;
  edtUrl->TabOrder = 0;
  edtUrl->PopupMenu = &pmedit;
  BtnDownload = &AddButton(*ZelkForm1, "BtnDownload", "Download", At(224, 120, 100, 28));
  BtnDownload->Default = true;
  BtnDownload->TabOrder = 1;
  BtnDownload->OnClick = [this](fw::Control&) { DownloadClick(); };
  btnCancel = &AddButton(*ZelkForm1, "btnCancel", "Cancel", At(330, 120, 100, 28));
  btnCancel->Cancel = true;
  btnCancel->TabOrder = 3;
  BtnChoose = &AddButton(*ZelkForm1, "BtnChoose", "Choose quality...", At(32, 120, 150, 28));
  // Reached after Download in the tab order, although it stands to the left of it.
  BtnChoose->TabOrder = 2;
  BtnChoose->OnClick = [this](fw::Control&) { DownloadClick(true); };
  btnCancel->OnClick = [this](fw::Control&) { Close(); };
  UseDialogKeys(*this, *ZelkForm1);  // Enter downloads, Esc cancels
  FillEditMenu(pmedit, *edtUrl);
  // Enabling is worked out at each opening, from the edit box as it is at that moment.
  pmedit.OnPopup = [this](skin::TZelkPopupMenu& m, fw::Control&) { EnableEditMenu(m, *edtUrl); };
  OnShow = [this](fw::Form&) {
    TranslateForm();
    TakeClipboardUrl();
    FocusControl(edtUrl);
  };
}

void TFrmAddUrl::TakeClipboardUrl() {
  const auto text = platform::GetClipboardText();
  // Other clipboard contents leave the box as it is, without a message, since the user has not
  // submitted anything yet.
  if (!text || !IsAcceptableWatchUrl(*text)) return;
  // Selected, so that typing or pasting replaces it instead of running on after it.
  edtUrl->SetText(*text);
  edtUrl->SelectAll();
}

void TFrmAddUrl::DownloadClick(bool choose) {
  const std::string text = edtUrl->Text();
  if (!IsAcceptableWatchUrl(text)) {
    // The dialog stays open with the text in place, so it can be corrected; the flag tells the
    // main window whether length was the reason.
    main_.ShowBadUrlBox(IsTooLongAddress(text));
    return;
  }
  TJobInfo request = DownloadRequest(text);
  // Set on the request itself, so the quality question comes after the hand-over, not in this
  // dialog.
  request.AskQuality = choose;
  main_.AddDownload(request, true);
  SetModalResult(fw::mrOk);
  Close();
}

void TFrmAddUrl::TranslateForm() {
  const FormTranslation t(Name, Font);
  TranslateMenu(pmedit.Items, t);
  CopyFontBasics(Font, ZelkForm1->CaptionFont);
  ZelkForm1->SetCaption(t.Text(Name + ".caption", ZelkForm1->Caption()));
  CopyFontBasics(Font, edtUrl->Font);
  t.Label(*lblUrl);
  t.Button(*BtnDownload);
  t.Button(*BtnChoose);
  t.Button(*btnCancel);
}

}  // namespace qlm::ui
