// TFrmAsk: the small confirmation prompt with a check box ("also delete the files"). The
// caller sets its texts, shows it modally and reads the two answers it wrote.
#pragma once

#include "framework/form.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_form.h"
#include "skin/zelk_label.h"
#include "skin/zelk_panel.h"

namespace qlm::ui {

class TFrmAsk : public fw::Form {
 public:
  // OK sets `confirmed` and copies the check box into `deleteFiles`; Cancel and the frame's
  // close button leave both as they are.
  TFrmAsk(fw::Form* owner, bool& confirmed, bool& deleteFiles);

  skin::TZelkForm* ZelkForm1 = nullptr;
  skin::TZelkImage* ZelkImage1 = nullptr;
  skin::TZelkLabel* lblhint = nullptr;
  skin::TZelkCheckBox* chkdel = nullptr;
  skin::TZelkButton* Btnok = nullptr;
  skin::TZelkButton* BtnCancel = nullptr;

 private:
  bool& confirmed_;
  bool& deleteFiles_;
};

}  // namespace qlm::ui
