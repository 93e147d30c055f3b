// TTrayIcon: the program in the notification area. The icon is there while downloads run and
// while the user keeps the program running there; otherwise it appears only to carry a notice
// and goes a while after.
// Its tip tells how many downloads run and how far they are; a double click (or Enter) shows
// the window; its menu (right click, the menu key) offers Show, Pause all, Continue all, the
// speed limit's switch and Exit. It comes back by itself after the shell restarts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "framework/form.h"
#include "platform/notification_icon.h"
#include "platform/timer.h"
#include "skin/zelk_popup_menu.h"
#include "ui/finish_notices.h"

namespace qlm::ui {

class TTrayIcon {
 public:
  // How long an icon that only carried a notice stays after it.
  static constexpr std::uint32_t kNoticeIconMs = 15000;

  explicit TTrayIcon(fw::Form& owner);
  ~TTrayIcon();

  std::function<void()> OnShowWindow;
  std::function<void()> OnPauseAll;
  std::function<void()> OnContinueAll;
  std::function<void()> OnToggleSpeedLimit;
  // The speed-limit switch's text and mark, asked for as the menu opens.
  std::function<std::pair<std::string, bool>()> SpeedLimitLook;
  std::function<void()> OnExit;
  // A notice was clicked: `reveal` as the notice named it.
  std::function<void(const std::string& reveal)> OnNoticeClicked;

  skin::TZelkPopupMenu Menu;

  void SetKept(bool kept);
  bool Kept() const { return kept_; }
  void SetRunning(bool running);  // downloads run
  void SetTip(const std::string& tip);
  void Show(const Notice& notice);
  void TranslateTexts(const gfx::Font& font);
  platform::NotificationIcon* Icon() const { return icon_.get(); }

 private:
  void Ensure();
  void DropUnlessKept();
  fw::Form& owner_;
  std::unique_ptr<platform::NotificationIcon> icon_;
  platform::Timer noticeTimer_;
  std::string tip_;
  std::string reveal_;  // what the last notice's click shows
  bool kept_ = false;
  bool running_ = false;
};

}  // namespace qlm::ui
