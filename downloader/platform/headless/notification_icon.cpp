/*
 * Simulates the notification area by keeping icons and balloons in the shared loop state.
 * Constructing an icon registers its pointer there and destroying it takes the pointer out. The
 * test controls below read that state, or run an icon's handlers as tasks on the loop, so an
 * Application must exist while they are used.
 */
#include "platform/notification_icon.h"

#include <algorithm>

#include "platform/headless/loop_state.h"

namespace qlm::platform {

struct NotificationIcon::Impl {
  std::string tip;
  NotificationIconEvents events;
  bool added = false;
};

NotificationIcon::NotificationIcon(std::string_view tip, NotificationIconEvents events)
    : impl_(std::make_unique<Impl>()) {
  impl_->tip = std::string(tip);
  impl_->events = std::move(events);
  auto& L = headless::Loop();
  // The missing flag is read only here: setting it later leaves existing icons added, and clearing
  // it does not add a refused one.
  impl_->added = !L.notificationAreaMissing;
  if (impl_->added) L.icons.push_back(this);
}

NotificationIcon::~NotificationIcon() {
  // The loop may already be gone when an icon is destroyed, hence the null check. Erasing a
  // pointer that was never listed does nothing, so refused icons need no case of their own.
  if (auto* L = headless::LoopOrNull()) std::erase(L->icons, this);
}

bool NotificationIcon::Added() const {
  return impl_->added;
}

bool NotificationIcon::SetTip(std::string_view tip) {
  if (!impl_->added) return false;
  impl_->tip = std::string(tip);
  return true;
}

bool NotificationIcon::ShowBalloon(std::string_view title, std::string_view text,
                                   BalloonKind kind) {
  if (!impl_->added) return false;
  // The record outlives the icon that showed it.
  headless::Loop().balloons.push_back({std::string(title), std::string(text), kind});
  return true;
}

// Impl is private to the icon; this gives the free functions below their way to it.
struct NotificationIconAccess {
  static NotificationIcon::Impl& Of(const NotificationIcon& icon) { return *icon.impl_; }
};

namespace headless {

namespace {
// Goes through the queue, so work queued earlier runs first, and the action's effects are visible
// when the call returns.
void Deliver(std::function<void()> action) {
  Enqueue({.task = std::move(action)});
  RunUntilIdle();
}
}  // namespace

std::vector<NotificationIcon*> NotificationIcons() {
  return Loop().icons;
}
std::string TipOf(const NotificationIcon& icon) {
  return NotificationIconAccess::Of(icon).tip;
}
const std::vector<BalloonShown>& Balloons() {
  return Loop().balloons;
}
void SetNotificationAreaMissing(bool missing) {
  Loop().notificationAreaMissing = missing;
}
void InjectIconOpen(NotificationIcon& icon) {
  // An unset handler is skipped, as calling an empty std::function throws. Deliver takes its own
  // copy, which stays valid even if the handler destroys the icon.
  if (NotificationIconAccess::Of(icon).events.open)
    Deliver(NotificationIconAccess::Of(icon).events.open);
}
void InjectIconMenu(NotificationIcon& icon, Point screen, bool keyboard) {
  if (NotificationIconAccess::Of(icon).events.menu)
    Deliver([&icon, screen, keyboard] {
      NotificationIconAccess::Of(icon).events.menu(screen, keyboard);
    });
}
void InjectBalloonClick(NotificationIcon& icon) {
  if (NotificationIconAccess::Of(icon).events.balloonClicked)
    Deliver(NotificationIconAccess::Of(icon).events.balloonClicked);
}

}  // namespace headless
}  // namespace qlm::platform
