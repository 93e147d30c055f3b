// Process-level services: privileges, the working set, the version resource, ending at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qlm::platform {

bool EnablePrivilege(std::string_view name);
// Asks the system to empty the process's working set.
void EmptyWorkingSet();

// The first eleven 32-bit words of a file's fixed version information (signature, structure
// version, file version MS/LS, product version MS/LS, flags mask, flags, OS, type, subtype).
using FixedVersionWords = std::array<std::uint32_t, 11>;
std::optional<FixedVersionWords> ReadFixedFileInfo(std::string_view file);

// Ends the process now with `code`; no destructors or shut-down code run.
[[noreturn]] void ExitProcessNow(int code);

}  // namespace qlm::platform
