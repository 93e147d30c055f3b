// Scheduling priority of the calling thread, in the seven levels Windows offers.
#pragma once

#include <cstdint>

namespace qlm::platform {

enum class ThreadPriority : std::uint8_t {
  Idle,
  Lowest,
  Lower,
  Normal,
  Higher,
  Highest,
  TimeCritical
};

// Best effort: a refusal by the system leaves the priority as it was.
void SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace qlm::platform
