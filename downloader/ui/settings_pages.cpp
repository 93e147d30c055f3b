#include "ui/settings_pages.h"

#include <algorithm>

#include "base/ascii.h"

#include "shell/language.h"
#include "skin/skin_pictures.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/main_window.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {
namespace {

void AddSeparator(fw::Control& parent, const Rect& r) {
  auto& line = parent.Add<skin::TZelkImage>();
  line.SetBounds(r);
  gfx::Bitmap32 picture;
  // The bitmap is allocated at the art scale, while the fill below uses the same unscaled width
  // and height of 1 as the layout.
  picture.SetScaledSize(r.Width(), 1, skin::ArtScale());
  picture.FillRect({0, 0, r.Width(), 1}, gfx::Opaque(0xE1E6EB));
  line.SetPicture(picture);
}

// The three pages share this frame. The dialog's panel is 312 high, less than the 320 here, so
// controls have to end by 312, as chktray does (292 + 20).
void PageLook(skin::TZelkFrameControl& page, std::string name) {
  page.Name = std::move(name);
  page.Font = FormFont();
  page.Color = gfx::Opaque(0xFFFFFF);
  page.SetBounds(At(0, 0, 528, 320));
}

}  // namespace

// ---- General

TFrmGeneral::TFrmGeneral(TFrmQLMMain& main) : main_(main) {
  PageLook(*this, "FrmGeneral");
  chknewver = &AddCheck(*this, "chknewver", "Checks for new version", At(32, 12, 193, 20));
  chkcatch = &AddCheck(*this, "chkcatch", "Catch copied video addresses", At(32, 40, 240, 20));
  chkcatchnow =
      &AddCheck(*this, "chkcatchnow", "Download them without asking", At(280, 40, 237, 20));
  chkcatch->OnChange = [this](fw::Control&) { chkcatchnow->SetEnabled(chkcatch->Checked()); };
  chknotify = &AddCheck(*this, "chknotify", "Tell me when downloads finish", At(280, 12, 237, 20));
  chktray =
      &AddCheck(*this, "chktray", "Keep running in the notification area when the window is closed",
                At(32, 292, 480, 20));
  AddSeparator(*this, At(17, 70, 500, 1));
  lblvideoqt = &AddLabel(*this, "lblvideoqt", "Video Download Settings", At(32, 77, 193, 20));
  lblvideoqt->Fonts[skin::TZelkLabel::kNormal].bold = true;
  cbquality = &AddRadio(*this, "cbquality", "Best Quality", At(32, 115, 160, 16));
  cbsize = &AddRadio(*this, "cbsize", "Small Size", At(200, 115, 160, 16));
  cbask = &AddRadio(*this, "cbask", "Ask every time", At(368, 115, 150, 16));
  AddSeparator(*this, At(17, 141, 500, 1));
  lblDir = &AddLabel(*this, "lblDir", "Path:", At(32, 158, 359, 20));
  const gfx::ImageList icons = Strip("EDIT_ICONS", 16, 16);
  edtPath = &AddEdit(*this, "edtPath", At(32, 186, 359, 26), icons.Get(2));
  lblDir->FocusControl = edtPath;
  edtPath->ReadOnly = true;
  btnbrowse = &AddButton(*this, "btnbrowse", "...", At(390, 186, 50, 26));
  btnbrowse->Hint = "Select folder";
  btnbrowse->OnClick = [this](fw::Control&) {
    std::string chosen;
    const std::string title =
        ReadLanguageText("Message", "SelectSaveDir", "Please select a folder to save videos.");
    if (BrowseForFolder(main_.Window() ? main_.Window()->Id() : 0, title, "desktop", chosen))
      edtPath->SetText(chosen);
  };
  lbllang = &AddLabel(*this, "lbllang", "Language:", At(32, 230, 257, 20));
  cbblang = &Add<skin::TZelkComboBox>();
  lbllang->FocusControl = cbblang;
  cbblang->Name = "cbblang";
  cbblang->Font = FormFont();
  cbblang->DropDownCount = 8;
  cbblang->SetBounds(At(32, 256, 257, 25));
  lblconn = &AddLabel(*this, "lblconn", "Connections per download:", At(310, 230, 200, 20));
  cbbconn = &Add<skin::TZelkComboBox>();
  lblconn->FocusControl = cbbconn;
  cbbconn->Name = "cbbconn";
  cbbconn->Font = FormFont();
  cbbconn->DropDownCount = kMaxConnectionsPerDownload;
  cbbconn->SetBounds(At(310, 256, 80, 25));
  for (int n = 1; n <= kMaxConnectionsPerDownload; ++n)
    cbbconn->Entries.push_back({std::to_string(n), std::to_string(n)});
  chklimit = &AddCheck(*this, "chklimit", "Limit downloads to", At(32, 325, 172, 20));
  edtlimit = &AddEdit(*this, "edtlimit", At(208, 321, 80, 26));
  edtlimit->MaxLength = 7;
  lbllimit = &AddLabel(*this, "lbllimit", "KB/s", At(296, 328, 100, 20));
  chklimit->OnChange = [this](fw::Control&) { edtlimit->SetEnabled(chklimit->Checked()); };
  // Tab goes in reading order: each row left to right, the rows top to bottom.
  const fw::Control* reading[] = {chknewver, chknotify, chkcatch, chkcatchnow, cbquality,
                                  cbsize,    cbask,     edtPath,  btnbrowse,   cbblang,
                                  cbbconn,   chktray,   chklimit, edtlimit};
  for (int i = 0; i < static_cast<int>(std::size(reading)); ++i)
    const_cast<fw::Control*>(reading[i])->TabOrder = i;
  SetBounds(At(0, 0, 528, 358));
  OnShow = [this](fw::Form&) { TranslateForm(); };
}

std::optional<int> TFrmGeneral::TypedSpeedLimit() const {
  const std::string_view typed = TrimBlanks(edtlimit->Text());
  if (typed.empty() || typed.size() > 7 ||
      !std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int kb = std::stoi(std::string(typed));
  if (kb < kMinSpeedLimitKB || kb > kMaxSpeedLimitKB) return std::nullopt;
  return kb;
}

// Shows each language by its native name but keeps the base name as the entry's value, which is
// what Config.Language is compared with and saved from. Clearing first lets LoadConfig run
// repeatedly without doubling the list.
void TFrmGeneral::FillLanguages(const std::vector<std::string>& languages,
                                const std::string& appPath) {
  cbblang->Entries.clear();
  for (const std::string& base : languages)
    cbblang->Entries.push_back({NativeLanguageName(appPath, base), base});
  if (!cbblang->Entries.empty()) cbblang->SetItemIndex(0);
}

void TFrmGeneral::TranslateForm() {
  const FormTranslation t(Name, Font);
  for (skin::TZelkLabel* l : {lblvideoqt, lblDir, lbllang, lblconn, lbllimit}) t.Label(*l);
  for (skin::TZelkCheckBox* c :
       std::initializer_list<skin::TZelkCheckBox*>{chknewver, chkcatch, chkcatchnow, chknotify,
                                                   chktray, chklimit, cbquality, cbsize, cbask})
    t.CheckBox(*c);
  t.Button(*btnbrowse);
  t.Fonts(edtPath->Font);
  t.Fonts(cbblang->Font);
}

// ---- Proxy

TFrmproxy::TFrmproxy() {
  PageLook(*this, "Frmproxy");
  chkproxy = &AddCheck(*this, "chkproxy", "Use Proxy", At(32, 32, 193, 20));
  cbbkind = &Add<skin::TZelkComboBox>();
  cbbkind->Name = "cbbkind";
  cbbkind->Font = FormFont();
  cbbkind->Entries = {{"HTTP", "1"}, {"SOCKS 5", "2"}};
  cbbkind->SetItemIndex(0);
  cbbkind->SetBounds(At(304, 29, 193, 25));
  lblserver = &AddLabel(*this, "lblserver", "Http Proxy Server", At(32, 72, 137, 17));
  lblport = &AddLabel(*this, "lblport", "Port", At(304, 72, 137, 17));
  edtserver = &AddEdit(*this, "edtserver", At(32, 109, 193, 26));
  lblserver->FocusControl = edtserver;
  edtport = &AddEdit(*this, "edtport", At(304, 109, 193, 26));
  lblport->FocusControl = edtport;
  AddSeparator(*this, At(17, 155, 500, 1));
  chkauth = &AddCheck(*this, "chkauth", "Authorization Required", At(32, 166, 193, 20));
  chkauth->SetEnabled(false);
  lbluname = &AddLabel(*this, "lbluname", "User Name", At(32, 208, 137, 17));
  lblpassword = &AddLabel(*this, "lblpassword", "Password", At(304, 208, 137, 17));
  edtusername = &AddEdit(*this, "edtusername", At(32, 245, 193, 26));
  lbluname->FocusControl = edtusername;
  edtpassword = &AddEdit(*this, "edtpassword", At(304, 245, 193, 26));
  lblpassword->FocusControl = edtpassword;
  edtpassword->PasswordChar = U'*';
  chkproxy->OnClick = [this](fw::Control&) { UpdateProxyControls(); };
  chkauth->OnClick = [this](fw::Control&) { UpdateProxyControls(); };
  OnShow = [this](fw::Form&) {
    TranslateForm();
    UpdateProxyControls();
  };
}

void TFrmproxy::UpdateProxyControls() {
  const bool proxy = chkproxy->Checked();
  for (fw::Control* c : std::initializer_list<fw::Control*>{edtserver, edtport, chkauth, cbbkind})
    c->SetEnabled(proxy);
  if (!proxy) chkauth->SetChecked(false);
  const bool auth = proxy && chkauth->Checked();
  edtusername->SetEnabled(auth);
  edtpassword->SetEnabled(auth);
}

void TFrmproxy::TranslateForm() {
  const FormTranslation t(Name, Font);
  for (skin::TZelkLabel* l : {lblserver, lblport, lbluname, lblpassword}) t.Label(*l);
  t.CheckBox(*chkproxy);
  t.CheckBox(*chkauth);
  // The edits hold the user's own text, so only their fonts are adjusted.
  for (skin::TZelkEdit* e : {edtserver, edtport, edtusername, edtpassword}) t.Fonts(e->Font);
  t.Fonts(cbbkind->Font);
}

// ---- About

TFrmAbout::TFrmAbout(const TFixedFileInfo& version, ProductLinks links)
    : VersionInfo(version), links_(std::move(links)) {
  PageLook(*this, "FrmAbout");
  auto& art = Add<skin::TZelkImage>();
  art.SetBounds(At(340, 15, 153, 169));
  const gfx::ImageList home = Strip("HOME_ART", 120, 120);
  if (const gfx::Bitmap32* picture = home.Get(0)) art.SetPicture(*picture);
  art.Placement = skin::TZelkImage::Fit::Center;
  lblTitle = &AddLabel(*this, "lblTitle", "Quillmar", At(32, 15, 265, 25));
  for (gfx::Font& f : lblTitle->Fonts) {
    f.bold = true;
    f.sizePt = 12;
  }
  AddLabel(*this, "lblver", "Version:", At(32, 55, 100, 20));
  lblversion = &AddLabel(*this, "lblversion", "", At(132, 55, 202, 20));
  lblversion->Fonts.fill([] {
    gfx::Font f = FormFont();
    f.color = 0x316D1E;
    return f;
  }());
  skin::TZelkLabel& support = AddLabel(*this, "lblSupport", "Support:", At(32, 86, 100, 20));
  const auto link = [this](std::string name, const std::string& text, const Rect& r) {
    auto& l = Add<skin::TZelkLink>();
    l.Name = std::move(name);
    for (gfx::Font& f : l.Fonts) CopyFontBasics(FormFont(), f);
    l.SetText(text);
    l.SetBounds(r);
    return &l;
  };
  // The links start 3 units into their place, where their text stands clear of the mark.
  lblemil = link("lblemil", links_.supportMail, At(129, 86, 205, 20));
  lblemil->OnClick = [this](fw::Control&) { OpenInShell(0, "mailto: " + links_.supportMail); };
  skin::TZelkLabel& site = AddLabel(*this, "lblsite", "Offical Site:", At(32, 112, 100, 20));
  std::string host = links_.makerSite;
  if (const auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
  if (const auto slash = host.find('/'); slash != std::string::npos) host.erase(slash);
  lblweb = link("lblweb", host, At(129, 112, 205, 20));
  // Their labels' access keys open the links.
  support.FocusControl = lblemil;
  site.FocusControl = lblweb;
  lblweb->OnClick = [this](fw::Control&) {
    if (IsWebAddress(links_.makerSite)) OpenInShell(0, links_.makerSite);
  };
  btnlike = &AddButton(*this, "btnlike", "Like Us", At(32, 143, 100, 25));
  btnlike->OnClick = [this](fw::Control&) {
    if (IsWebAddress(links_.socialLike)) OpenInShell(0, links_.socialLike);
  };
  btnFollow = &AddButton(*this, "btnFollow", "Follow Us", At(156, 143, 100, 25));
  btnFollow->OnClick = [this](fw::Control&) {
    if (IsWebAddress(links_.socialFollow)) OpenInShell(0, links_.socialFollow);
  };
  AddSeparator(*this, At(17, 193, 500, 1));
  AddLabel(*this, "lblthanks", "Thanks for the following their controbutions",
           At(17, 200, 464, 25));
  mmo1 = &Add<skin::TZelkMemo>();
  mmo1->Name = "mmo1";
  mmo1->Font = FormFont();
  mmo1->Font.italic = true;
  mmo1->SetBounds(At(17, 231, 476, 80));
  mmo1->SetText(
      "The translators of the language files, the testers of the early builds, and everyone "
      "who sent a report or an idea.");
  OnShow = [this](fw::Form&) { TranslateForm(); };
}

std::string TFrmAbout::VersionText(const TFixedFileInfo& v) {
  return std::to_string(v.dwFileVersionMS >> 16) + "." +
         std::to_string(v.dwFileVersionMS & 0xFFFF) + "." +
         std::to_string(v.dwFileVersionLS >> 16) + "." + std::to_string(v.dwFileVersionLS & 0xFFFF);
}

void TFrmAbout::TranslateForm() {
  const FormTranslation t(Name, Font);
  Caption = t.Text("FrmAbout.Caption", Caption);
  for (fw::Control* c : Children())
    if (auto* l = dynamic_cast<skin::TZelkLabel*>(c)) t.Label(*l);
  for (skin::TZelkLink* link : {lblemil, lblweb})
    for (gfx::Font& f : link->Fonts) CopyFontBasics(Font, f);
  t.Button(*btnlike);
  t.Button(*btnFollow);
  t.Fonts(mmo1->Font);
  lblversion->SetCaption(VersionText(VersionInfo));
}

}  // namespace qlm::ui
