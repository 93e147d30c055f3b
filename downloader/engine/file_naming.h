// Names the system will accept for a downloaded file.
#pragma once

#include <string>
#include <string_view>

namespace qlm {

// The part of a name after its last "/" or "\" (no folder or drive of a server's text).
std::string LastPathComponent(std::string_view name);
// A file name Windows accepts: no control characters or reserved punctuation, no trailing
// dots or blanks, not a device name (CON, NUL, COM1, COM¹, CONIN$ ... get "_" appended), at
// most 120 UTF-16 units, cut between characters. "" stays "".
std::string WindowsSafeName(std::string_view name);

// The target to download into: `fileName` unless a finished file or another transfer's data
// file (name + ".bkd") holds it; then `safeTitle` + "(n)" + `extension` in `folder` (or, without
// a safe title, the file's name + "(n)"), the first n that is free.
std::string UniqueTargetName(std::string_view fileName, std::string_view folder,
                             std::string_view safeTitle, std::string_view extension);

}  // namespace qlm
