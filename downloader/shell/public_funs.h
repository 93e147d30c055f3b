// The shared helpers of the program's windows: pattern test, file tests that see through
// WOW64 redirection, forced delete, sizes, paths, environment text, the version block, the
// folder browser, privileges and the working set, opening things in the shell.
// (Byte sizes: byte_size.h; the scrambler: scrambler.h; languages: language.h.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/message_window.h"

namespace qlm {

// Case-insensitive search for `pattern` anywhere in `text`; any error gives false.
// UI thread only (like every caller).
bool MatchesPattern(std::string_view pattern, std::string_view text);

// A file or folder exists; seen through WOW64 redirection; a path without extension is also
// tried with ".exe", ".com", ".bat", ".cmd" and ".dll".
bool FileExistsEx(std::string_view path);
// Clears the attributes and deletes through the native call; true when the file is gone.
bool ForceDeleteFile(std::string_view path);
// Size of the file found for the full path, or -1.
std::int64_t FileSize64(std::string_view name);
// The path with the separator appended unless it ends in one; "" stays "".
std::string IncludeBackslash(std::string_view path);
// Environment references expanded; the text unchanged when the system call fails.
std::string ExpandEnvText(std::string_view text);
// Asks the system to delete an existing file or folder at the next restart.
bool DeleteOnReboot(std::string_view path);
// Folder of the running program file, with a trailing separator.
std::string ProgramFolder();
// The user's roaming application-data folder, with a trailing separator.
std::string AppDataFolder();

// The first eleven words of a file's fixed version information.
struct TFixedFileInfo {
  std::uint32_t dwSignature = 0;
  std::uint32_t dwStrucVersion = 0;
  std::uint32_t dwFileVersionMS = 0;
  std::uint32_t dwFileVersionLS = 0;
  std::uint32_t dwProductVersionMS = 0;
  std::uint32_t dwProductVersionLS = 0;
  std::uint32_t dwFileFlagsMask = 0;
  std::uint32_t dwFileFlags = 0;
  std::uint32_t dwFileOS = 0;
  std::uint32_t dwFileType = 0;
  std::uint32_t dwFileSubtype = 0;
};
// Leaves `destination` untouched when the file has no version information.
void ReadFixedVersionInfo(std::string_view file, TFixedFileInfo& destination);

// The shell's folder browser ("desktop" as `root`); the chosen path without trailing
// separator.
bool BrowseForFolder(platform::WindowId owner, std::string_view title, std::string_view root,
                     std::string& chosenPath);

bool EnablePrivilege(std::string_view name);
// Enables SeDebugPrivilege (when the account holds it) and empties the working set.
void TrimWorkingSet();

// Opens an address, a "mailto:" address, a folder or a file in the shell; a text of blanks
// does nothing. On Windows 8 / 8.1 texts that begin with "http://" or "https://" go to
// IExplore.EXE.
void OpenInShell(platform::WindowId owner, std::string_view text);
// True for an "http://" or "https://" address (no blanks or control characters): the only
// kind of address from the network that may be handed to the shell.
bool IsWebAddress(std::string_view text);

}  // namespace qlm
