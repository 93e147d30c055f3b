#include "platform/thread_priority.h"

namespace qlm::platform {

// Tests run every thread at the same priority: the scheduler's order must not matter.
void SetCurrentThreadPriority(ThreadPriority) {}

}  // namespace qlm::platform
