// Paths for the file calls: past the old 260-character limit a path goes to the system in its
// "\\?\" form (absolute, backslashes, no "." or ".." parts), which every file call takes at
// any length (backend-internal).
#pragma once

#include <string>
#include <string_view>

namespace qlm::platform::win32 {

// The wide path for a file call: as it is while it is short, the "\\?\" form (or "\\?\UNC\"
// for a share) when it is long. A path already in that form, or a device path, is kept.
std::wstring WidePath(std::string_view utf8);

// Above this length a path takes the long form (the folder calls' limit, 260 less room for
// an 8.3 name).
inline constexpr std::size_t kShortPathLimit = 248;

}  // namespace qlm::platform::win32
