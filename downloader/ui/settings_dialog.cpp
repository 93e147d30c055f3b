#include "ui/settings_dialog.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/files.h"
#include "shell/language.h"
#include "shell/message_template.h"
#include "skin/skin_pictures.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/main_window.h"

namespace qlm::ui {
namespace {}  // namespace

TFrmSettings::TFrmSettings(TFrmQLMMain& main) : main_(main) {
  AccessibleRole = platform::AccRole::Dialog;
  Name = "FrmSettings";
  Caption = "Settings";
  ZelkForm1 = &MakeDialogFrame(*this, &main, 556, 485, "Settings");

  const auto tab = [this](const char* name, const char* caption, int left, SettingsPage page) {
    skin::TZelkButton& b = AddButton(*ZelkForm1, name, caption, At(left, 44, 93, 30));
    b.GroupIndex = 1;
    b.OnSelect = [this, page](fw::Control&) { ShowPage(page); };
    return &b;
  };
  BtnGeneral = tab("BtnGeneral", "General", 40, SettingsPage::General);
  btnProxy = tab("btnProxy", "Proxy", 133, SettingsPage::Proxy);
  btnabout = tab("btnabout", "About", 226, SettingsPage::About);
  PnlWork = &ZelkForm1->Add<skin::TZelkPanel>();
  PnlWork->SetColor(0xFFFFFF);
  PnlWork->SetBounds(At(14, 74, 528, 358));  // below the tabs, clear of the caption band
  Btnok = &AddButton(*ZelkForm1, "Btnok", "OK", At(321, 435, 100, 28));
  Btnok->Default = true;
  Btnok->OnClick = [this](fw::Control&) { OkClick(); };
  btnCancel = &AddButton(*ZelkForm1, "btnCancel", "Cancel", At(427, 435, 100, 28));
  btnCancel->Cancel = true;
  btnCancel->OnClick = [this](fw::Control&) { Close(); };
  UseDialogKeys(*this, *ZelkForm1);
  BtnGeneral->Select();
  OnShow = [this](fw::Form&) {
    TranslateForm();
    FocusControl(TabButton(shown_));  // the keyboard starts on the page that shows
  };
}

TFrmSettings::~TFrmSettings() = default;

// Makes the page on the first call and returns the same one afterwards. It is hidden before it is
// embedded, so LoadConfig can build it without it appearing over the current page.
TFrmGeneral& TFrmSettings::General() {
  if (!FrmGeneral) {
    FrmGeneral = std::make_unique<TFrmGeneral>(main_);
    FrmGeneral->SetVisible(false);
    FrmGeneral->EmbedInto(*PnlWork);
  }
  return *FrmGeneral;
}

TFrmproxy& TFrmSettings::Proxy() {
  if (!Frmproxy) {
    Frmproxy = std::make_unique<TFrmproxy>();
    Frmproxy->SetVisible(false);
    Frmproxy->EmbedInto(*PnlWork);
  }
  return *Frmproxy;
}

skin::TZelkButton* TFrmSettings::TabButton(SettingsPage page) const {
  return page == SettingsPage::General ? BtnGeneral
         : page == SettingsPage::Proxy ? btnProxy
                                       : btnabout;
}

void TFrmSettings::ShowPage(SettingsPage which) {
  shown_ = which;
  if (which != SettingsPage::General && FrmGeneral) FrmGeneral->SetVisible(false);
  if (which != SettingsPage::Proxy && Frmproxy) Frmproxy->SetVisible(false);
  if (which != SettingsPage::About && FrmAbout) FrmAbout->SetVisible(false);
  skin::TZelkFrameControl* page = nullptr;
  if (which == SettingsPage::General) page = &General();
  if (which == SettingsPage::Proxy) page = &Proxy();
  if (which == SettingsPage::About) {
    if (!FrmAbout) {
      FrmAbout =
          std::make_unique<TFrmAbout>(main_.VersionInfo, ReadProductLinks(main_.IniStore.Ini()));
      FrmAbout->SetVisible(false);
      FrmAbout->EmbedInto(*PnlWork);
    }
    page = FrmAbout.get();
  }
  if (!page) return;
  page->SetVisible(true);
  if (page->OnShow) page->OnShow(*page);
  PnlWork->Repaint();
}

void TFrmSettings::LoadConfig() {
  TFrmGeneral& g = General();
  TFrmproxy& p = Proxy();
  g.FillLanguages(LanguageList ? *LanguageList : std::vector<std::string>{}, Config.AppPath);
  g.chknewver->SetChecked(Config.CheckUpdate);
  g.chkcatch->SetChecked(Config.CatchClipboard);
  g.chkcatchnow->SetChecked(Config.DownloadCaughtAtOnce);
  g.chkcatchnow->SetEnabled(Config.CatchClipboard);
  g.chknotify->SetChecked(Config.NotifyWhenDone);
  g.chktray->SetChecked(Config.KeepInTray);
  g.edtPath->SetText(Config.SavePath);
  if (!g.cbblang->Entries.empty()) g.cbblang->SetItemIndex(0);
  for (int i = 0; i < static_cast<int>(g.cbblang->Entries.size()); ++i)
    if (g.cbblang->Entries[static_cast<std::size_t>(i)].Value == Config.Language)
      g.cbblang->SetItemIndex(i);
  g.cbquality->SetChecked(!Config.AskQuality && Config.Quality == 0);
  g.cbsize->SetChecked(!Config.AskQuality && Config.Quality != 0);
  g.cbask->SetChecked(Config.AskQuality);
  g.cbbconn->SetItemIndex(std::clamp(Config.ConnectionsPerDownload, 1, kMaxConnectionsPerDownload) -
                          1);
  g.chklimit->SetChecked(Config.SpeedLimitOn);
  g.edtlimit->SetText(std::to_string(Config.SpeedLimitKB));
  g.edtlimit->SetEnabled(Config.SpeedLimitOn);
  const TProxyInfo& proxy = Config.ProxyInfo;
  p.chkproxy->SetChecked(proxy.ProxyMode != ProxyKind::None);
  p.cbbkind->SetItemIndex(
      proxy.ProxyMode == ProxyKind::None || proxy.ProxyMode == ProxyKind::Http ? 0 : 1);
  p.edtserver->SetText(proxy.Host);
  p.edtport->SetText(proxy.Port);
  p.chkauth->SetChecked(proxy.AuthMode != ProxyLogin::None);
  p.edtusername->SetText(proxy.User);
  p.edtpassword->SetText(proxy.Password);
  loadedAuthMode_ = proxy.AuthMode;
  p.edtserver->SetEnabled(p.chkproxy->Checked());
  p.edtport->SetEnabled(p.chkproxy->Checked());
  p.cbbkind->SetEnabled(p.chkproxy->Checked());
  p.edtusername->SetEnabled(p.chkauth->Checked());
  p.edtpassword->SetEnabled(p.chkauth->Checked());
}

void TFrmSettings::SaveConfig() {
  TFrmGeneral& g = General();
  TFrmproxy& p = Proxy();
  Config.CheckUpdate = g.chknewver->Checked();
  Config.CatchClipboard = g.chkcatch->Checked();
  Config.DownloadCaughtAtOnce = g.chkcatchnow->Checked();
  Config.NotifyWhenDone = g.chknotify->Checked();
  Config.KeepInTray = g.chktray->Checked();
  Config.SavePath = WithTrailingSeparator(g.edtPath->Text());
  // "Ask every time" keeps the preference the dialog starts from.
  Config.AskQuality = g.cbask->Checked();
  if (!Config.AskQuality) Config.Quality = g.cbquality->Checked() ? 0 : 1;
  if (g.cbbconn->ItemIndex() >= 0) Config.ConnectionsPerDownload = g.cbbconn->ItemIndex() + 1;
  Config.SpeedLimitOn = g.chklimit->Checked();
  if (const auto kb = g.TypedSpeedLimit()) Config.SpeedLimitKB = *kb;
  if (g.cbblang->ItemIndex() >= 0)
    Config.Language = g.cbblang->Entries[static_cast<std::size_t>(g.cbblang->ItemIndex())].Value;
  TProxyInfo& proxy = Config.ProxyInfo;
  const std::string server = std::string(TrimBlanks(p.edtserver->Text())),
                    port = std::string(TrimBlanks(p.edtport->Text()));
  if (p.chkproxy->Checked() && !server.empty() && !port.empty()) {
    proxy.ProxyMode = p.cbbkind->ItemIndex() == 1 ? ProxyKind::Socks5 : ProxyKind::Http;
    proxy.Host = server;
    proxy.Port = port;
  } else {
    proxy.ProxyMode = ProxyKind::None;
  }
  const std::string user = std::string(TrimBlanks(p.edtusername->Text())),
                    password = std::string(TrimBlanks(p.edtpassword->Text()));
  if (p.chkauth->Checked() && !user.empty() && !password.empty()) {
    // NTLM stays NTLM for an HTTP proxy; anything else signs on with name and password.
    proxy.AuthMode = loadedAuthMode_ == ProxyLogin::Ntlm && proxy.ProxyMode == ProxyKind::Http
                         ? ProxyLogin::Ntlm
                         : ProxyLogin::Basic;
    proxy.User = user;
    proxy.Password = password;
  } else {
    proxy.AuthMode = ProxyLogin::None;
  }
}

void TFrmSettings::OkClick() {
  if (General().chklimit->Checked() && !General().TypedSpeedLimit()) {
    main_.ShowMessageBox(
        FillTemplate(ReadLanguageText("Message", "ErrorSpeedLimit",
                                      "Please enter a speed limit from %1 to "
                                      "%2 KB/s."),
                     {std::to_string(kMinSpeedLimitKB), std::to_string(kMaxSpeedLimitKB)}),
        ReadLanguageText("Translation", "Information", "Information"), skin::BoxButtons::Ok,
        skin::BoxKind::Information);
    return;
  }
  const std::string path = General().edtPath->Text();
  if (!path.empty() && !DirectoryExists(path)) CreateFolders(path);
  if (!path.empty() && DirectoryExists(path)) {
    SaveConfig();
    SetModalResult(fw::mrOk);
    Close();
    return;
  }
  main_.ShowMessageBox(
      ReadLanguageText("Message", "ErrorSaveDir", "Please set a correct folder to save videos."),
      ReadLanguageText("Translation", "Information", "Information"), skin::BoxButtons::Ok,
      skin::BoxKind::Information);
}

void TFrmSettings::TranslateForm() {
  const FormTranslation t(Name, Font);
  ZelkForm1->SetCaption(t.Text(Name + ".caption", ZelkForm1->Caption()));
  CopyFontBasics(Font, ZelkForm1->CaptionFont);
  for (skin::TZelkButton* b : {BtnGeneral, btnProxy, btnabout, Btnok, btnCancel}) t.Button(*b);
  // Only pages already built need this; one made later is translated when ShowPage calls its
  // OnShow.
  if (FrmGeneral) FrmGeneral->TranslateForm();
  if (Frmproxy) Frmproxy->TranslateForm();
  if (FrmAbout) FrmAbout->TranslateForm();
}

}  // namespace qlm::ui
