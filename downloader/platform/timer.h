// UI-thread timers, one-shot or repeating. Ticks run on the UI thread from its loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace qlm::platform {

class Timer {
 public:
  Timer();
  ~Timer();  // stops the timer
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // (Re)starts the timer; the first tick comes after `intervalMs`. A one-shot timer stops
  // itself before its tick runs.
  void Start(std::uint32_t intervalMs, bool repeat, std::function<void()> onTick);
  void Stop();
  bool Active() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qlm::platform
