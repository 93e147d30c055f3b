// The system's ANSI code page (Windows-1252 in the headless build).
#pragma once

#include <string>
#include <string_view>

namespace qlm::platform {

std::u16string AnsiToUtf16(std::string_view ansi);
// Characters the code page cannot hold become '?'.
std::string Utf16ToAnsi(std::u16string_view text);

}  // namespace qlm::platform
