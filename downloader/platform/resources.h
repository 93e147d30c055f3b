// Data built into the program: the skin's pictures. On Windows they are RCDATA resources of
// the exe; the headless build reads the same files from the build's art folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlm::platform {

// The bytes of the resource `name` (for example "FORM_SKIN"), or nullopt.
std::optional<std::string> ResourceBytes(std::string_view name);

}  // namespace qlm::platform
