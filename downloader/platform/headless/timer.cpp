/*
 * Forwards start, stop and query to the headless loop, keeping only the id that ArmTimer returned;
 * 0 means never started.
 */
#include "platform/timer.h"

#include "platform/headless/loop_state.h"

namespace qlm::platform {

struct Timer::Impl {
  std::uint64_t id = 0;
};

Timer::Timer() : impl_(std::make_unique<Impl>()) {}

Timer::~Timer() {
  Stop();
}

void Timer::Start(std::uint32_t intervalMs, bool repeat, std::function<void()> onTick) {
  impl_->id = headless::ArmTimer(impl_->id, intervalMs, repeat, std::move(onTick));
}

void Timer::Stop() {
  if (impl_->id) headless::DisarmTimer(impl_->id);
}

bool Timer::Active() const {
  return impl_->id && headless::TimerArmed(impl_->id);
}

}  // namespace qlm::platform
