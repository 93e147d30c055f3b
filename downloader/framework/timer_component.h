// A timer component as the forms use it: an interval, an enabled switch and an OnTimer event.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/timer.h"

namespace qlm::fw {

class TimerComponent {
 public:
  std::function<void(TimerComponent&)> OnTimer;
  int Tag = 0;

  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);  // restarts a running timer
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

 private:
  void Restart();
  std::uint32_t interval_ = 1000;
  bool enabled_ = false;
  platform::Timer timer_;
};

}  // namespace qlm::fw
