// The messages jobs send to the download manager's hidden window.
#pragma once

#include <cstdint>

#include "platform/message_window.h"

namespace qlm {

inline constexpr std::uint32_t WM_DOWNLOADNOTIFY = platform::kUserMessage + 301;

// wParam of WM_DOWNLOADNOTIFY; lParam identifies the job (its Serial, which survives the
// renumbering of the manager's list).
inline constexpr std::uintptr_t DN_NOTIFY_CHANGED = 0;
inline constexpr std::uintptr_t DN_NOTIFY_COMPLETED = 1;
inline constexpr std::uintptr_t DN_NOTIFY_PROGRESS = 2;
inline constexpr std::uintptr_t DN_NOTIFY_STATUS = 3;
inline constexpr std::uintptr_t DN_PROBE = 4;
inline constexpr std::uintptr_t DN_REMOVE = 5;
inline constexpr std::uintptr_t DN_RESUME = 6;
inline constexpr std::uintptr_t DN_STATUS = 7;
inline constexpr std::uintptr_t DN_PROGRESS = 8;
inline constexpr std::uintptr_t DN_START = 9;

}  // namespace qlm
