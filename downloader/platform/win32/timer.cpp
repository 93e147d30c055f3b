/*
 * Runs callbacks on Windows timers tied to the calling thread's loop state. The callback sits in
 * the loop's table under the timer's id, and that entry is what makes the timer active. Without a
 * loop, starting and stopping do nothing.
 */
#include "platform/timer.h"

#include "platform/win32/loop_state.h"

namespace qlm::platform {

struct Timer::Impl {
  UINT_PTR id = 0;
};

Timer::Timer() : impl_(std::make_unique<Impl>()) {}

Timer::~Timer() {
  Stop();
}

void Timer::Start(std::uint32_t intervalMs, bool repeat, std::function<void()> onTick) {
  win32::LoopState* L = win32::CurrentLoop();
  if (!L) return;
  // 0 means no id yet. Once given, the id is kept after stopping and used again on the next start.
  if (!impl_->id) impl_->id = L->nextTimerId++;
  L->timers[impl_->id] = {repeat, std::move(onTick)};
  // SetTimer with the same id restarts it.
  SetTimer(L->internal, impl_->id, intervalMs, nullptr);
}

void Timer::Stop() {
  win32::LoopState* L = win32::CurrentLoop();
  if (!L || !impl_->id) return;
  KillTimer(L->internal, impl_->id);
  L->timers.erase(impl_->id);
}

bool Timer::Active() const {
  win32::LoopState* L = win32::CurrentLoop();
  return L && impl_->id && L->timers.count(impl_->id);
}

}  // namespace qlm::platform
