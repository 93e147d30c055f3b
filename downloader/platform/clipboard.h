// The system clipboard's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlm::platform {

std::optional<std::string> GetClipboardText();  // nullopt when it holds no text
bool SetClipboardText(std::string_view utf8);
// True when this program put the clipboard's present content there.
bool ClipboardSetByThisProgram();

}  // namespace qlm::platform
