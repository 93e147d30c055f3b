/*
 * Sets the calling thread's priority from a platform-neutral enum, ignoring any failure.
 */
#include <windows.h>

#include "platform/thread_priority.h"

namespace qlm::platform {

void SetCurrentThreadPriority(ThreadPriority priority) {
  // Indexed by the enum's value without a range check, so both must keep the same order: 3 gives
  // normal.
  static constexpr int kLevels[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                                    THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                                    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                    THREAD_PRIORITY_TIME_CRITICAL};
  SetThreadPriority(GetCurrentThread(), kLevels[static_cast<int>(priority)]);
}

}  // namespace qlm::platform
