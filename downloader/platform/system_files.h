// File-system services beyond the basics of file_system.h: the shell's existence test,
// WOW64 redirection, the native delete call, delete at restart, listing, drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlm::platform {

// A file or a folder exists (the shell's test).
bool PathExists(std::string_view path);

// True for a 32-bit process on 64-bit Windows; false when the system cannot tell.
bool IsWow64();
// Switches off the file-system redirection of the calling thread for its lifetime
// (no-op unless IsWow64()).
class FsRedirectionOff {
 public:
  FsRedirectionOff();
  ~FsRedirectionOff();
  FsRedirectionOff(const FsRedirectionOff&) = delete;
  FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

 private:
  void* oldState_ = nullptr;
  bool active_ = false;
};

bool ClearFileAttributes(std::string_view path);  // read-only among them
// Deletes through the system's native call (object-manager path, case-insensitive names).
bool NativeDeleteFile(std::string_view path);
// Asks the system to delete the file or folder at the next restart.
bool ScheduleDeleteOnReboot(std::string_view path);
// Size of the entry found for the full form of `path` (any attributes), or nullopt.
std::optional<std::int64_t> FindEntrySize(std::string_view path);
// Names (without folder) of the entries of `folder` whose names end in `suffix`
// (compared without case), in the order the file system returns them.
std::vector<std::string> ListFolder(std::string_view folder, std::string_view suffix);

// Drive letters 'C'..'Z'.
bool IsFixedDrive(char letter);
std::optional<std::uint64_t> FreeBytesForUser(char letter);

}  // namespace qlm::platform
