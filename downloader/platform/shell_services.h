// What the desktop shell and the system offer a program: opening things, the folder browser,
// special folders, environment text, the system version, the program's own file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/message_window.h"

namespace qlm::platform {

// The shell's "open" verb on `target` (an address, a folder, a file or a program) with
// optional parameters, shown normally. The result is not reported.
void ShellOpen(WindowId owner, std::string_view target, std::string_view parameters = {});

// Starts the program file `program` (a full path) with `parameters`; `elevated` asks for
// administrator rights through the system's prompt. False when it did not start (refused,
// missing, not a program).
bool StartProgram(WindowId owner, std::string_view program, std::string_view parameters,
                  bool elevated);

// How the program file `programFile` came onto this machine: by the installer for this user or
// for every user (its Apps & features entry names the program's folder), or not at all.
enum class Installation { None, PerUser, PerMachine };
Installation InstalledAs(std::string_view programFile);

// Opens the folder that holds `path` with the file selected in it (falls back to opening the
// folder). Nothing is run: the file is only shown.
void RevealInFolder(WindowId owner, std::string_view path);

// The shell's folder browser rooted at `root` (a shell name such as "desktop"); the chosen
// folder's file-system path without trailing separator, or nullopt.
std::optional<std::string> BrowseForFolder(WindowId owner, std::string_view title,
                                           std::string_view root);

// The user's roaming application-data folder, without trailing separator ("" if unknown).
std::string RoamingAppDataFolder();
// Full path of the running program file.
std::string ProgramFilePath();

// "%NAME%" references replaced by their values; undefined ones stay as written.
// nullopt when the system call fails.
std::optional<std::string> ExpandEnvironmentText(std::string_view text);

struct OsVersion {
  unsigned major = 0;
  unsigned minor = 0;
};
OsVersion SystemVersion();

// The user's thousands and decimal separators for numbers.
struct NumberSeparators {
  std::string thousands = ",";
  std::string decimal = ".";
};
NumberSeparators UserNumberSeparators();

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime LocalTimeNow();

// Deletes a folder with everything in it, silently (the shell's file operation on Windows).
void DeleteTreeSilently(std::string_view folder);

}  // namespace qlm::platform
