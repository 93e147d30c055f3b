// One instance per user session. An 8-byte named block holds the first instance's
// application window and main window; a later start restores and raises them and ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_window.h"

namespace qlm {

inline constexpr std::string_view kInstanceBlockName = "{C955A3D8-2AF6-4344-9D47-0A0EE1592C6E}";
inline constexpr std::string_view kInstanceMutexName = "QLMMutex2013";
// Sent to the main window: take a watch URL from the clipboard and open the Add-URL dialog.
inline constexpr std::uint32_t WM_PASTE_WATCH_URL = platform::kUserMessage + 1003;

// The block's name: kInstanceBlockName, or the environment's QLM_INSTANCE_BLOCK when it is
// set (a separate group of instances, as the program's own checks make while another copy
// runs).
std::string InstanceBlockName();
// Opens or creates the block and maps it (a failure leaves it unmapped; nothing reported).
// Without a name, InstanceBlockName().
void OpenInstanceBlock(std::string_view name = {});
// True when another instance runs (it has been restored and raised): this process must end.
// Otherwise this process claims the block with `appWindow`.
bool ActivatePreviousInstance(platform::WindowId appWindow);
// Records the main window in the block, when it is mapped.
void RegisterMainWindow(platform::WindowId mainWindow);
void CloseInstanceBlock();
// This process stops being the instance (another program it starts must not hand over to
// it): its claim is cleared, then the block closed.
void LeaveInstanceBlock(platform::WindowId appWindow);

// The two fields of the block (0 when unmapped), for the program's own checks.
std::uint32_t InstanceBlockAppWindow();
std::uint32_t InstanceBlockMainWindow();

}  // namespace qlm
