// "Minimise all windows" through the shell's automation object, as the desktop's own command.
#pragma once

namespace glimtip {

// False when the shell object cannot be created or refuses the call.
bool MinimizeAllWindows();

}  // namespace glimtip
