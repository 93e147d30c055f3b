/*
 * Turns interval and enabled state into a platform timer, restarted from either setter, that
 * raises OnTimer.
 */
#include "framework/timer_component.h"

namespace qlm::fw {

void TimerComponent::SetInterval(std::uint32_t ms) {
  interval_ = ms;
  if (enabled_) Restart();
}

void TimerComponent::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled)
    Restart();
  else
    timer_.Stop();
}

void TimerComponent::Restart() {
  // Interval zero leaves it enabled but silent.
  if (interval_ == 0) {
    timer_.Stop();
    return;
  }
  timer_.Start(interval_, true, [this] {
    if (OnTimer) OnTimer(*this);
  });
}

}  // namespace qlm::fw
