// The program's icon in the notification area: a tip, a balloon (shown as a toast on Windows
// 10 and later), and what the user does with the icon. The icon is there from construction
// to destruction and comes back by itself after the shell restarts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace qlm::platform {

struct NotificationIconEvents {
  std::function<void()> open;  // a double click, or Enter on the icon
  // A right click, or the menu key on the icon (`keyboard`).
  std::function<void(Point screen, bool keyboard)> menu;
  std::function<void()> balloonClicked;  // the balloon (or its toast) was clicked
};

enum class BalloonKind { Info, Error };

class NotificationIcon {
 public:
  NotificationIcon(std::string_view tip, NotificationIconEvents events);
  ~NotificationIcon();  // the icon goes
  NotificationIcon(const NotificationIcon&) = delete;
  NotificationIcon& operator=(const NotificationIcon&) = delete;

  // The shell took the icon (false: no notification area, or it refused).
  bool Added() const;
  // Texts longer than the shell keeps are cut at a character boundary. False when refused.
  bool SetTip(std::string_view tip);
  bool ShowBalloon(std::string_view title, std::string_view text, BalloonKind kind);

  struct Impl;

 private:
  friend struct NotificationIconAccess;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qlm::platform
