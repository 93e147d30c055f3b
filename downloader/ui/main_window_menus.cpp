// The main window's menus, the translation pass, the language switch and the tab badges.
#include <algorithm>

#include "shell/language.h"
#include "shell/message_template.h"
#include "ui/add_url_dialog.h"
#include "ui/download_page.h"
#include "ui/edit_menu.h"
#include "ui/file_page.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/home_page.h"
#include "ui/main_window.h"

#include "ui/caught_url_notice.h"
#include "ui/product_links.h"
#include "ui/search_page.h"
#include "ui/settings_dialog.h"

namespace qlm::ui {

// Item names double as the keys TranslateSelf looks captions up by, and the texts given here are
// what it falls back on, so renaming an item detaches it from its translation. Items appear in the
// order they are added.
void TFrmQLMMain::BuildMenus() {
  const ProductLinks links = ReadProductLinks(IniStore.Ini());
  // Each handler keeps its own copy of the address, because `links` is gone by the time an item is
  // clicked. The address is tested at the click: one that fails IsWebAddress makes the item do
  // nothing.
  const auto open = [this](std::string address) {
    return [this, address](skin::TZelkMenuItem&) {
      if (IsWebAddress(address)) OpenInShell(Window() ? Window()->Id() : 0, address);
    };
  };
  auto& help = pmsys.Items.Add("pmHelp", "Help Online");
  help.ShortCut = "F1";
  help.OnClick = open(links.helpPage);
  pmsys.Items.Add("pmHome", "Home Page").OnClick = open(links.makerSite);
  pmsys.Items.Add("N1", "-");
  pmsys.Items.Add("pmCheckNew", "Checks for new version").OnClick = [this](skin::TZelkMenuItem&) {
    Updates->CheckFromMenu();
  };
  BuildPresence();  // its "When downloads finish" entry goes here
  pmsys.Items.Add("pmSpeedLimit", "Limit downloads").OnClick = [this](skin::TZelkMenuItem&) {
    ToggleSpeedLimit();
  };
  pmsys.Items.Add("N2", "-");
  // An entry's Value holds the language's base name. The click passes it to SwitchLanguage, and
  // TranslateSelf compares it with Config.Language to set the tick again.
  auto& languages = pmsys.Items.Add("pmLang", "Languages");
  for (const std::string& base : LanguageList) {
    auto& entry = languages.Add("", NativeLanguageName(Config.AppPath, base));
    entry.Value = base;
    entry.RadioItem = true;
    entry.AutoCheck = true;
    entry.Checked = base == Config.Language;
    entry.OnClick = [this](skin::TZelkMenuItem& item) { SwitchLanguage(item.Value); };
  }
  // Must stay the last entry of this submenu: it has no name, and TranslateSelf finds it by its
  // position.
  languages.Add("", ReadLanguageText("Message", "TranslateTo", "Translate to..")).OnClick =
      open(links.languagePage);
  pmsys.Items.Add("pmSettings", "Settings...").OnClick = [this](skin::TZelkMenuItem&) {
    OpenSettings(false);
  };
  pmsys.Items.Add("pmAbout", "About..").OnClick = [this](skin::TZelkMenuItem&) {
    OpenSettings(true);
  };

  FillEditMenu(pmedit, *EdtSearch);
  const auto before = [this](skin::TZelkPopupMenu&, fw::Control&) {
    EnableEditMenu(pmedit, *EdtSearch);
  };
  pmedit.OnPopup = before;
  // The caption and tick are read from Config at each opening, so code that changes the limit need
  // not touch the menu item.
  pmsys.OnPopup = [this, before](skin::TZelkPopupMenu& menu, fw::Control& sender) {
    before(menu, sender);
    if (skin::TZelkMenuItem* limit = menu.Items.Find("pmSpeedLimit")) {
      limit->Caption = SpeedLimitCaption();
      limit->Checked = Config.SpeedLimitOn;
    }
  };
}

// With the built-in text and a SpeedLimitKB of 500 this gives "Limit downloads to 500 KB/s".
std::string TFrmQLMMain::SpeedLimitCaption() const {
  return FillTemplate(ReadLanguageText("Translation", "pmSpeedLimit", "Limit downloads to %1 KB/s"),
                      {std::to_string(Config.SpeedLimitKB)});
}

void TFrmQLMMain::ApplySpeedLimit() {
  if (!Manager) return;
  // Widened before the multiplication: 3,000,000 KB/s is 3,072,000,000 bytes, more than a signed
  // 32-bit number holds.
  const std::int64_t bytes = static_cast<std::int64_t>(Config.SpeedLimitKB) * 1024;
  Manager->SpeedLimit.SetLimit(Config.SpeedLimitOn ? bytes : 0);
}

void TFrmQLMMain::ToggleSpeedLimit() {
  Config.SpeedLimitOn = !Config.SpeedLimitOn;
  ApplySpeedLimit();
}

// LoadLanguage reaches the window only through these two hooks, one for its error text and one for
// the translation pass, so both are set before the call.
void TFrmQLMMain::SwitchLanguage(const std::string& baseName) {
  LanguageHooks hooks;
  hooks.showFatalError = [this](const std::string& text, const std::string& caption) {
    ShowMessageBox(text, caption, skin::BoxButtons::Ok, skin::BoxKind::Error);
  };
  hooks.translateAll = [this] { TranslateAll(); };
  LoadLanguage(Config, baseName, hooks);
}

void TFrmQLMMain::TranslateSelf() {
  const FormTranslation t("FrmQLMMain", Font);
  msgbx1.FontTitle.name = msgbx1.FontMsg.name = msgbx1.FontBtn.name = Font.name;
  msgbx1.FontTitle.charset = msgbx1.FontMsg.charset = msgbx1.FontBtn.charset = Font.charset;
  // The whole font is copied, colour included, so the menu's text colour has to be set again after
  // each copy.
  for (gfx::Font& f : pmsys.Fonts) {
    f = Font;
    f.color = kTextColor;
  }
  // Comes after the loop, which gave the disabled font the normal text colour too.
  pmsys.Fonts[skin::TZelkPopupMenu::kDisabled].color = 0xA0A6AC;
  t.Fonts(ZelkToolBar1->Font);
  t.Fonts(ZelkForm1->CaptionFont);
  msgbx1.BtnCaptionYes = ReadLanguageText("GUI", "ButtonYes", "Yes");
  msgbx1.BtnCaptionNo = ReadLanguageText("GUI", "ButtonNo", "No");
  msgbx1.BtnCaptionOk = ReadLanguageText("GUI", "ButtonOK", "OK");
  ZelkForm1->BtnMinHint = ReadLanguageText("GUI", "ButtonMinimize", "Minimize");
  ZelkForm1->BtnMaxHint = ReadLanguageText("GUI", "ButtonMaximize", "Maximize");
  ZelkForm1->BtnCloseHint = ReadLanguageText("GUI", "ButtonClose", "Close");
  ZelkForm1->BtnRestoreHint = ReadLanguageText("GUI", "ButtonRestore", "Restore");
  ZelkForm1->BtnMenuHint = ReadLanguageText("GUI", "ButtonMenu", "Menu");
  ZelkForm1->BtnSkinHint = ReadLanguageText("GUI", "ButtonSkin", "Settings");
  // Separators carry names as well (N1, N2), so an empty name alone would not filter them out.
  for (const auto& entry : pmsys.Items.Items()) {
    if (entry->Name.empty() || entry->IsSeparator()) continue;
    entry->Caption = t.Text(entry->Name, entry->Caption);
    // Language entries keep their native names in every language, so this submenu gets only its
    // ticks and its last caption renewed.
    if (entry->Name != "pmLang") {
      for (const auto& sub : entry->Items())
        if (!sub->Name.empty()) sub->Caption = t.Text(sub->Name, sub->Caption);
      continue;
    }
    for (const auto& language : entry->Items())
      language->Checked = language->Value == Config.Language;
    if (!entry->Items().empty())
      entry->Items().back()->Caption = ReadLanguageText("Message", "TranslateTo", "Translate to..");
  }
  TranslateMenu(pmedit.Items, t);
  // A tab is written only if the bar has an item at its index: Downloaded, index 3, needs at least
  // four items.
  for (const PageTab& tab : kPageTabs)
    if (TabOf(tab.page) < static_cast<int>(ZelkToolBar1->Items().size()))
      ZelkToolBar1->SetItemText(TabOf(tab.page), t.Text(tab.key, tab.text));
  // Runs before the search box takes its accessible name from btnSearch, which would otherwise
  // still be in the previous language.
  for (skin::TZelkButton* b : {btnaddrul, BtnFolder, btnSearch}) t.Button(*b);
  ZelkToolBar1->AccessibleName = t.Text("PageTabs", "Pages");
  // The search box has no label of its own: readers call it what its button says.
  EdtSearch->AccessibleName = btnSearch->Caption();
  // Only name and charset are taken over; the box keeps its own size and colour.
  EdtSearch->Font.name = Font.name;
  EdtSearch->Font.charset = Font.charset;
  TranslatePresence();
  // Kept behind the button translation above, so that what it sets on the buttons is not
  // overwritten.
  UpdateSearchButtons();
}

// Pages and dialogs that do not exist yet are skipped; a page gets its translation when it is
// made. The two notices are used without a test, so they must be created before the first call.
void TFrmQLMMain::TranslateAll() {
  TranslateSelf();
  if (FrmHome) FrmHome->TranslateForm();
  if (FrmSearch) FrmSearch->TranslateForm();
  if (FrmSettings) FrmSettings->TranslateForm();
  if (FrmAddUrl) FrmAddUrl->TranslateForm();
  if (FrmFile) FrmFile->TranslateForm();
  if (FrmDownload) FrmDownload->TranslateForm();
  CaughtNotice->TranslateTexts();
  UpdateNotice->TranslateTexts();
  // Last, so that the rebuilt frame shows the new texts and fonts.
  if (ZelkForm1->Ready()) ZelkForm1->RebuildAll();
}

std::string TFrmQLMMain::BadgeText(int count) {
  return count > 99 ? "99+" : std::to_string(count);
}

// Counts are read afresh at each painting and stored nowhere. Home, and a page not made yet, leave
// the count at 0, which draws no badge.
void TFrmQLMMain::DrawBadge(int index, gfx::Bitmap32& surface, const Rect& item) {
  const auto page = PageOfTabId(ZelkToolBar1->Items()[static_cast<std::size_t>(index)].Id);
  int count = 0;
  if (page == Page::Search && FrmSearch) count = FrmSearch->ResultCount();
  if (page == Page::Downloading && FrmDownload) count = FrmDownload->listdownload->ItemCount();
  // Taken from the window's own list, so the badge is right even before the Downloaded page has
  // been made.
  if (page == Page::Downloaded) count = static_cast<int>(DownloadedFiles.size());
  const gfx::Bitmap32* badge = BankPictureOf(BankPicture::Badge);
  if (count <= 0 || !badge || badge->Empty()) return;
  gfx::Font f = Font;
  f.sizePt = 8;
  f.bold = true;
  f.color = 0xFFFFFF;
  const std::string text = BadgeText(count);
  // The pill grows sideways for three characters; its round ends keep their shape.
  const int h = badge->Height(), end = h / 2;
  // The 10 leaves 5 on each side of the centred text: a text 20 wide needs 30, so a picture 22
  // wide is stretched to 30, while one 32 wide stays as it is.
  const int w = std::max(badge->Width(), gfx::MeasureText(f, text).width + 10);
  gfx::Bitmap32 pill;
  // Width and height are unscaled units; the surface's scale is passed along so that the pill
  // matches what it is drawn on.
  pill.SetScaledSize(w, h, surface.Scale());
  pill.DrawNineSlice(*badge, {end, 0, badge->Width() - end, h}, pill.Bounds(),
                     gfx::CombineMode::Copy);
  gfx::DrawAlphaText(
      pill, f, pill.Bounds(),
      {.align = gfx::HAlign::Center, .valign = gfx::VAlign::Center, .singleLine = true}, text);
  // The right edge is fixed one unit inside the tab and the pill grows to the left: with
  // item.right 200 and w 30 it spans 169 to 199.
  surface.Draw(pill, {item.right - w - 1, item.top + 6}, gfx::CombineMode::Merge);
}

// Does nothing before the tool bar exists or once the window is being destroyed, so a count may
// change at those times too.
void TFrmQLMMain::RepaintBadges() {
  if (destroying_ || !ZelkToolBar1) return;
  ZelkToolBar1->Repaint();
}

}  // namespace qlm::ui
