// The three pages of the settings dialog: General (updates, quality, download folder,
// language), Proxy (kind, server and port, credentials) and About (version, links, thanks).
// Each fills and reads its controls; the dialog copies the settings record in and out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/download_config.h"
#include "shell/public_funs.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_combo_box.h"
#include "skin/zelk_core.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_label.h"
#include "skin/zelk_link.h"
#include "skin/zelk_memo.h"
#include "skin/zelk_panel.h"
#include "ui/product_links.h"

namespace qlm::ui {

class TFrmQLMMain;

class TFrmGeneral : public skin::TZelkFrameControl {
 public:
  explicit TFrmGeneral(TFrmQLMMain& main);
  skin::TZelkCheckBox* chknewver = nullptr;
  skin::TZelkCheckBox* chkcatch = nullptr;     // catch copied video addresses
  skin::TZelkCheckBox* chkcatchnow = nullptr;  // download them without asking
  skin::TZelkCheckBox* chknotify = nullptr;    // a notice when downloads finish
  skin::TZelkCheckBox* chktray = nullptr;      // the close button keeps it in the notification area
  skin::TZelkLabel* lblvideoqt = nullptr;
  skin::TZelkRadioButton* cbquality = nullptr;
  skin::TZelkRadioButton* cbsize = nullptr;
  skin::TZelkRadioButton* cbask = nullptr;  // the choose-quality dialog for each download
  skin::TZelkLabel* lblDir = nullptr;
  skin::TZelkEdit* edtPath = nullptr;
  skin::TZelkButton* btnbrowse = nullptr;
  skin::TZelkLabel* lbllang = nullptr;
  skin::TZelkComboBox* cbblang = nullptr;
  skin::TZelkLabel* lblconn = nullptr;
  skin::TZelkComboBox* cbbconn = nullptr;   // connections per download, 1 to 8
  skin::TZelkCheckBox* chklimit = nullptr;  // "Limit downloads to" N KB/s
  skin::TZelkEdit* edtlimit = nullptr;
  skin::TZelkLabel* lbllimit = nullptr;
  // The limit typed, when it is a whole number of KB/s in range.
  std::optional<int> TypedSpeedLimit() const;

  void FillLanguages(const std::vector<std::string>& languages, const std::string& appPath);
  void TranslateForm();

 private:
  TFrmQLMMain& main_;
};

class TFrmproxy : public skin::TZelkFrameControl {
 public:
  TFrmproxy();
  skin::TZelkCheckBox* chkproxy = nullptr;
  skin::TZelkComboBox* cbbkind = nullptr;  // HTTP or SOCKS 5
  skin::TZelkLabel* lblserver = nullptr;
  skin::TZelkLabel* lblport = nullptr;
  skin::TZelkEdit* edtserver = nullptr;
  skin::TZelkEdit* edtport = nullptr;
  skin::TZelkCheckBox* chkauth = nullptr;
  skin::TZelkLabel* lbluname = nullptr;
  skin::TZelkLabel* lblpassword = nullptr;
  skin::TZelkEdit* edtusername = nullptr;
  skin::TZelkEdit* edtpassword = nullptr;

  void UpdateProxyControls();
  void TranslateForm();
};

class TFrmAbout : public skin::TZelkFrameControl {
 public:
  TFrmAbout(const TFixedFileInfo& version, ProductLinks links);
  skin::TZelkLabel* lblTitle = nullptr;
  skin::TZelkLabel* lblversion = nullptr;
  skin::TZelkLink* lblemil = nullptr;
  skin::TZelkLink* lblweb = nullptr;
  skin::TZelkButton* btnlike = nullptr;
  skin::TZelkButton* btnFollow = nullptr;
  skin::TZelkMemo* mmo1 = nullptr;
  TFixedFileInfo VersionInfo;

  void TranslateForm();
  // "major.minor.release.build" of the file version words.
  static std::string VersionText(const TFixedFileInfo& info);

 private:
  ProductLinks links_;
};

}  // namespace qlm::ui
