/*
 * Passes file operations straight to the platform layer and splits or joins paths by text alone,
 * without touching the disk. Both slash kinds count as separators on every platform, while an
 * appended one is the platform's own.
 */
#include "base/files.h"

#include "platform/file_system.h"

namespace qlm {

char PathSeparator() {
  return platform::PathSeparator();
}
bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}
bool FileExists(std::string_view path) {
  return platform::FileExists(path);
}
bool DirectoryExists(std::string_view path) {
  return platform::DirectoryExists(path);
}
std::optional<std::int64_t> FileSize(std::string_view path) {
  return platform::FileSize(path);
}
bool RemoveFile(std::string_view path) {
  return platform::RemoveFile(path);
}
bool RenameFile(std::string_view from, std::string_view to) {
  return platform::MoveFileReplacing(from, to);
}
bool CreateFolders(std::string_view path) {
  return platform::CreateDirectories(path);
}

std::optional<std::string> ReadFileBytes(std::string_view path, std::int64_t maxBytes) {
  return platform::ReadWholeFile(path, maxBytes);
}

bool WriteFileAtomic(std::string_view path, std::string_view bytes) {
  return platform::ReplaceFileWhole(path, bytes);
}

// An empty `dir` becomes a lone separator.
std::string WithTrailingSeparator(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || !IsPathSeparator(out.back())) out += PathSeparator();
  return out;
}

// The cut is after the last separator, so FolderOf and FileNameOf together give back the whole
// path: "a/b.txt" splits into "a/" and "b.txt", and "a/" leaves an empty name.
std::string FolderOf(std::string_view path) {
  const auto cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string FileNameOf(std::string_view path) {
  const auto cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace qlm
