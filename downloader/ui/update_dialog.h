// TFrmUpdate: "Quillmar x.y.z is available." with the signed feed's note as plain text (it
// scrolls when longer than its place) and
// Install, Later, Skip this version. Install leaves the dialog open: its owner shows the
// file's progress in the status line and closes the dialog when the installer starts.
#pragma once

#include <functional>
#include <string>

#include "framework/form.h"
#include "skin/zelk_button.h"
#include "skin/zelk_form.h"
#include "skin/zelk_label.h"
#include "skin/zelk_memo.h"
#include "skin/zelk_panel.h"
#include "update/update_feed.h"

namespace qlm::ui {

class TFrmUpdate : public fw::Form {
 public:
  enum class Choice { Later, Install, Skip };

  TFrmUpdate(fw::Form* owner, const update::UpdateFeed& feed);

  // Install was chosen; the dialog stays open (Later still closes it, ending the download).
  std::function<void(TFrmUpdate&)> OnInstall;
  Choice choice = Choice::Later;

  void SetStatus(const std::string& text);
  // While the file arrives, Install and Skip are unavailable.
  void SetBusy(bool busy);
  void TranslateForm();
  // The dialog's title (also its window's, as other programs see it).
  static std::string Title();

  skin::TZelkForm* ZelkForm1 = nullptr;
  skin::TZelkImage* ZelkImage1 = nullptr;
  skin::TZelkLabel* lblhead = nullptr;
  skin::TZelkMemo* mmonote = nullptr;
  skin::TZelkLabel* lblstatus = nullptr;
  skin::TZelkButton* btninstall = nullptr;
  skin::TZelkButton* btnlater = nullptr;
  skin::TZelkButton* btnskip = nullptr;

 private:
  std::string version_;
};

}  // namespace qlm::ui
