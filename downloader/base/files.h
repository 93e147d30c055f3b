// File helpers on UTF-8 paths. Writes that replace a file go through a temporary file and a
// rename, so a crash leaves either the old or the new file, never half of one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qlm {

inline constexpr std::int64_t kMaxTextFileBytes = 64 << 20;

char PathSeparator();
bool IsPathSeparator(char c);  // '\\' or '/'
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
std::optional<std::int64_t> FileSize(std::string_view path);
bool RemoveFile(std::string_view path);
bool RenameFile(std::string_view from, std::string_view to);  // replaces `to`
bool CreateFolders(std::string_view path);

std::optional<std::string> ReadFileBytes(std::string_view path,
                                         std::int64_t maxBytes = kMaxTextFileBytes);
// Writes `path` + ".tmp", flushes it and renames it over `path`.
bool WriteFileAtomic(std::string_view path, std::string_view bytes);

// `dir` with the platform's separator appended unless it already ends in one.
std::string WithTrailingSeparator(std::string_view dir);
// Folder part of a path, including its trailing separator ("" when there is none).
std::string FolderOf(std::string_view path);
// Name part of a path (after the last separator).
std::string FileNameOf(std::string_view path);

}  // namespace qlm
