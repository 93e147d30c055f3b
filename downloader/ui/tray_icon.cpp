#include "ui/tray_icon.h"

#include <tuple>

#include "shell/language.h"
#include "ui/form_controls.h"

namespace qlm::ui {

TTrayIcon::TTrayIcon(fw::Form& owner) : owner_(owner) {
  const auto run = [](std::function<void()>& action) {
    return [&action](skin::TZelkMenuItem&) {
      if (action) action();
    };
  };
  Menu.Items.Add("pmTrayShow", "Show Quillmar").OnClick = run(OnShowWindow);
  Menu.Items.Add("N1", "-");
  Menu.Items.Add("pmTrayPause", "Pause all").OnClick = run(OnPauseAll);
  Menu.Items.Add("pmTrayContinue", "Continue all").OnClick = run(OnContinueAll);
  Menu.Items.Add("pmSpeedLimit", "Limit downloads").OnClick = run(OnToggleSpeedLimit);
  Menu.Items.Add("N2", "-");
  Menu.Items.Add("pmTrayExit", "Exit").OnClick = run(OnExit);
  Menu.OnPopup = [this](skin::TZelkPopupMenu& menu, fw::Control&) {
    skin::TZelkMenuItem* limit = menu.Items.Find("pmSpeedLimit");
    if (!limit || !SpeedLimitLook) return;
    std::tie(limit->Caption, limit->Checked) = SpeedLimitLook();
  };
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::Ensure() {
  if (icon_) return;
  platform::NotificationIconEvents events;
  events.open = [this] {
    if (OnShowWindow) OnShowWindow();
  };
  events.menu = [this](platform::Point at, bool keyboard) {
    if (!Menu.Showing()) Menu.PopupFrom(owner_, at, keyboard);
  };
  events.balloonClicked = [this] {
    if (OnNoticeClicked) OnNoticeClicked(reveal_);
  };
  icon_ = std::make_unique<platform::NotificationIcon>(tip_, std::move(events));
}

void TTrayIcon::DropUnlessKept() {
  if (!kept_ && !running_ && !noticeTimer_.Active() && !Menu.Showing()) icon_.reset();
}

void TTrayIcon::SetRunning(bool running) {
  if (running == running_) return;
  running_ = running;
  if (running_)
    Ensure();
  else
    DropUnlessKept();
}

void TTrayIcon::SetKept(bool kept) {
  kept_ = kept;
  if (kept_)
    Ensure();
  else
    DropUnlessKept();
}

void TTrayIcon::SetTip(const std::string& tip) {
  if (tip == tip_) return;
  tip_ = tip;
  if (icon_) icon_->SetTip(tip_);
}

void TTrayIcon::Show(const Notice& notice) {
  Ensure();
  reveal_ = notice.reveal;
  icon_->ShowBalloon(notice.title, notice.text, notice.kind);
  if (!kept_) noticeTimer_.Start(kNoticeIconMs, false, [this] { DropUnlessKept(); });
}

void TTrayIcon::TranslateTexts(const gfx::Font& font) {
  const gfx::Font base = font;
  for (gfx::Font& f : Menu.Fonts) {
    f = base;
    f.color = kTextColor;
  }
  Menu.Fonts[skin::TZelkPopupMenu::kDisabled].color = 0xA0A6AC;
  for (const auto& entry : Menu.Items.Items()) {
    if (entry->IsSeparator() || entry->Name == "pmSpeedLimit") continue;  // filled as it opens
    entry->Caption = ReadLanguageText("Translation", entry->Name, entry->Caption);
  }
}

}  // namespace qlm::ui
