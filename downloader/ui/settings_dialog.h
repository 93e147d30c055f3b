// TFrmSettings: the settings dialog. Three tabs (General, Proxy, About) over a panel that holds
// the current page, OK and Cancel. It works on its own copy of the settings record: the main
// window copies the record in, shows the dialog modally and takes the copy back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/form.h"
#include "shell/download_config.h"
#include "skin/zelk_button.h"
#include "skin/zelk_form.h"
#include "skin/zelk_panel.h"
#include "ui/settings_pages.h"

namespace qlm::ui {

class TFrmQLMMain;

class TFrmSettings : public fw::Form {
 public:
  explicit TFrmSettings(TFrmQLMMain& main);
  ~TFrmSettings() override;

  TDownloadConfig Config;
  const std::vector<std::string>* LanguageList = nullptr;

  skin::TZelkForm* ZelkForm1 = nullptr;
  skin::TZelkButton* BtnGeneral = nullptr;
  skin::TZelkButton* btnProxy = nullptr;
  skin::TZelkButton* btnabout = nullptr;
  skin::TZelkPanel* PnlWork = nullptr;
  skin::TZelkButton* Btnok = nullptr;
  skin::TZelkButton* btnCancel = nullptr;
  std::unique_ptr<TFrmGeneral> FrmGeneral;
  std::unique_ptr<TFrmproxy> Frmproxy;
  std::unique_ptr<TFrmAbout> FrmAbout;

  void LoadConfig();
  void SaveConfig();
  enum class SettingsPage { General, Proxy, About };
  void ShowPage(SettingsPage page);
  void TranslateForm();
  void OkClick();  // validates the folder, saves and closes

 private:
  TFrmGeneral& General();
  TFrmproxy& Proxy();
  skin::TZelkButton* TabButton(SettingsPage page) const;
  TFrmQLMMain& main_;
  SettingsPage shown_ = SettingsPage::General;
  ProxyLogin loadedAuthMode_ = ProxyLogin::None;
};

}  // namespace qlm::ui
