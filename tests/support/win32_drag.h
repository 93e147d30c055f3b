// A drag of a text (as plain text and as a link) from this process to the screen point
// (x, y), through the system's own DoDragDrop: the window there gets it as from a browser.
// Windows only.
#pragma once

#include <string>

namespace qlm::test {

// True when the drop happened on a target that took it (its effect was not "none").
bool DragTextTo(int screenX, int screenY, const std::wstring& text);

}  // namespace qlm::test
