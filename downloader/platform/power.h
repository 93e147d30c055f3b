// Putting the machine to sleep or shutting it down, as a user asked for when downloads end.
#pragma once

namespace qlm::platform {

enum class PowerAction { Sleep, ShutDown };

// Asks the system for `action` (the shutdown privilege is enabled first). False when the
// system refused; on success a shutdown ends this program soon after.
bool RequestPowerAction(PowerAction action);

}  // namespace qlm::platform
