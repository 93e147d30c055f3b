// Why a file could not be written, in the words a user can act on: the kind of failure a
// system error number is, and the one text that names the folder and says what to do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qlm::platform {

enum class FileFailure : std::uint8_t { None, FolderMissing, ReadOnly, DiskFull, Other };

// The kind of a system error number (GetLastError on Windows, errno elsewhere).
FileFailure FileFailureOf(int systemError);

// "Cannot write to <folder>: <why>. <what to do>." — the folder without its trailing
// separator; `systemText` is the reason when the kind has no words of its own.
std::string WriteFailureText(FileFailure kind, std::string_view folder,
                             std::string_view systemText);

}  // namespace qlm::platform
