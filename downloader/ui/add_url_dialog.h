// TFrmAddUrl: the small modal dialog that takes a pasted watch URL. It offers the clipboard's
// URL when it opens; Download hands the URL to the main window and closes; Cancel closes.
#pragma once

#include "framework/form.h"
#include "skin/zelk_button.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_form.h"
#include "skin/zelk_label.h"
#include "skin/zelk_popup_menu.h"

namespace qlm::ui {

class TFrmQLMMain;

class TFrmAddUrl : public fw::Form {
 public:
  explicit TFrmAddUrl(TFrmQLMMain& main);

  skin::TZelkForm* ZelkForm1 = nullptr;
  skin::TZelkLabel* lblUrl = nullptr;
  skin::TZelkEdit* edtUrl = nullptr;
  skin::TZelkButton* BtnDownload = nullptr;
  skin::TZelkButton* BtnChoose = nullptr;  // the download asks for its quality, name, folder
  skin::TZelkButton* btnCancel = nullptr;
  skin::TZelkPopupMenu pmedit;

  void TranslateForm();
  // A watch URL on the clipboard becomes the box's text, as it stands.
  void TakeClipboardUrl();
  void DownloadClick(bool choose = false);

 private:
  TFrmQLMMain& main_;
};

}  // namespace qlm::ui
