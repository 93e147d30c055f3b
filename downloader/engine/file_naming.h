// Names the system will accept for a downloaded file.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace qlm {

// The part of a name after its last "/" or "\" (no folder or drive of a server's text).
std::string LastPathComponent(std::string_view name);
// A file name Windows accepts: no control characters or reserved punctuation, no trailing
// dots or blanks, not a device name (CON, NUL, COM1, COM¹, CONIN$ ... get "_" appended, also
// when blanks or dots follow them, as in "CON .mp4"), at most 120 UTF-16 units, cut between
// characters. "" stays "".
std::string WindowsSafeName(std::string_view name);

// The extension of a path's file name from its last dot (".mp4"), or "".
std::string ExtensionOf(std::string_view path);
// True for the video extensions a player opens (.mp4, .flv, .webm, .3gp, .mkv, .m4v, .mov,
// .avi), in any case. Everything else may be a program and is never handed to the shell.
bool IsVideoExtension(std::string_view extension);

// `path` with "(n)" put before the extension of its file name: "clip.mp4" -> "clip(1).mp4".
std::string NumberedName(std::string_view path, int n);

// The one loop of every "(n)" name: `first` when `isFree` takes it, else numbered(1),
// numbered(2) ... up to numbered(limit); "" when none is free. `isFree` may claim the name
// (create the file) so that two threads never get the same one.
std::string FirstFreeName(const std::string& first,
                          const std::function<std::string(int n)>& numbered,
                          const std::function<bool(const std::string&)>& isFree,
                          int limit = std::numeric_limits<int>::max());

// The target to download into: `fileName` unless a finished file or another transfer's data
// file (name + ".bkd") holds it; then `safeTitle` + "(n)" + `extension` in `folder` (or, without
// a safe title, the file's name with "(n)" before its extension), the first n that is free.
// `ownDataFile`, the asking download's own data file, takes no name from it.
std::string UniqueTargetName(std::string_view fileName, std::string_view folder,
                             std::string_view safeTitle, std::string_view extension,
                             std::string_view ownDataFile = {});

}  // namespace qlm
