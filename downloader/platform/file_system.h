// File-system primitives on UTF-8 paths (wide Win32 calls on Windows, POSIX natively).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlm::platform {

// '\\' on Windows, '/' in the headless build.
char PathSeparator();

bool FileExists(std::string_view path);       // a file, not a folder
bool DirectoryExists(std::string_view path);  // a folder
std::optional<std::int64_t> FileSize(std::string_view path);
bool RemoveFile(std::string_view path);
// Moves `from` over `to` in one step, replacing an existing `to`.
bool MoveFileReplacing(std::string_view from, std::string_view to);
// Creates the folder and every missing parent; true when it exists afterwards.
bool CreateDirectories(std::string_view path);
// Creates an empty file, failing when something exists at `path` already (claims a name).
bool CreateNewFile(std::string_view path);
// Whole file; nullopt when it cannot be opened or is larger than `maxBytes`.
std::optional<std::string> ReadWholeFile(std::string_view path, std::int64_t maxBytes);
// Up to `size` bytes from `offset` (fewer at the file's end); nullopt when it cannot be read.
// Works on a file another handle is writing.
std::optional<std::string> ReadFileRange(std::string_view path, std::int64_t offset,
                                         std::size_t size);
// Creates/truncates the file, writes the bytes and flushes them to the disk.
bool WriteWholeFile(std::string_view path, std::string_view bytes);
// Writes `path` + ".tmp", flushes it and moves it over `path`: a crash leaves the old file or
// the new one, never half of one.
bool ReplaceFileWhole(std::string_view path, std::string_view bytes);
// The names (without folder) of the files directly in `folder` whose names end with `suffix`
// (compared without case); empty when the folder cannot be read.
std::vector<std::string> FileNamesEndingWith(std::string_view folder, std::string_view suffix);

}  // namespace qlm::platform
