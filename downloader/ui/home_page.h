// TFrmHome: the first page. Two columns on a white panel centred in the page: a URL box with a
// Download button, and a keyword box with a Search button. Requests go to the main window.
#pragma once

#include <string>

#include "skin/zelk_button.h"
#include "skin/zelk_core.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_label.h"
#include "skin/zelk_panel.h"
#include "skin/zelk_popup_menu.h"

namespace qlm::ui {

class TFrmQLMMain;

class TFrmHome : public skin::TZelkFrameControl {
 public:
  explicit TFrmHome(TFrmQLMMain& main);

  skin::TZelkPanel* pnlcenter = nullptr;
  skin::TZelkImage* ZelkImage1 = nullptr;
  skin::TZelkImage* ZelkImage2 = nullptr;
  skin::TZelkImage* ZelkImage3 = nullptr;
  skin::TZelkLabel* lblurl = nullptr;
  skin::TZelkEdit* edturl = nullptr;
  skin::TZelkButton* btndownload = nullptr;
  skin::TZelkLabel* lblsearch = nullptr;
  skin::TZelkEdit* edtkey = nullptr;
  skin::TZelkButton* btnSearch = nullptr;
  skin::TZelkPopupMenu pmedit, pmedit1;

  void TranslateForm();
  // The main window keeps the Search button's caption and the keyword in step with its own.
  void SetSearchCaption(const std::string& caption);
  void SetKeyword(const std::string& keyword);

  void DownloadClick();  // the URL box's request
  void SearchClick();

 protected:
  void Resized() override;  // centres the panel

 private:
  TFrmQLMMain& main_;
};

}  // namespace qlm::ui
