// The messages jobs post to the download manager's hidden window.
#pragma once

#include <cstdint>

#include "platform/message_window.h"

namespace qlm {

inline constexpr std::uint32_t WM_DOWNLOADNOTIFY = platform::kUserMessage + 301;

// wParam of WM_DOWNLOADNOTIFY; lParam is the job's Serial (it survives the renumbering of
// the manager's list, and a message for a job that is gone finds nothing).
inline constexpr std::uintptr_t DN_RESOLVED = 4;  // the job's worker has ended; posted by it
inline constexpr std::uintptr_t DN_REMOVE = 5;    // the job's removal has finished; posted

}  // namespace qlm
