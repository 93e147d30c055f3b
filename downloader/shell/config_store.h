// "config.ini": where the data files live (portable or per-user), loading the settings with
// their defaults and writing them back at exit, plus "FileListConfig.ini".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ini_file.h"
#include "platform/geometry.h"
#include "shell/download_config.h"

namespace qlm {

// Answers about drive letters 'C'..'Z': fixed or not, and the free bytes for this user.
struct DriveQuery {
  std::function<bool(char)> isFixed;
  std::function<std::optional<std::uint64_t>(char)> freeBytes;
  static DriveQuery System();
};

// Root ("D:\") of the fixed drive with the most free space for the user; "C:\" when none.
std::string LargestFixedDrive(const DriveQuery& drives = DriveQuery::System());
// The public Videos folder when the roomiest drive holds Windows, else "videos" there.
std::string DefaultDestinationFolder(const DriveQuery& drives = DriveQuery::System());

// What LoadSettings takes from the system; tests fill it themselves.
struct SettingsEnvironment {
  std::string programFolder;  // with trailing separator
  std::string appDataFolder;  // with trailing separator
  platform::Rect workArea;
  std::string defaultSavePath;
  static SettingsEnvironment FromSystem();
};

// The main window's geometry at exit: its current bounds, and the normal bounds the frame
// kept before it maximised the window.
struct WindowGeometry {
  platform::Rect current;
  platform::Rect normal;
};

// The signed update feed on the product's site (its signature: the same address + ".sig").
inline constexpr std::string_view kDefaultUpdateFeedUrl =
    "https://quillmar.example/update/feed.txt";

class ConfigStore {
 public:
  // The key of the stored login password (a setting; default "KorpQZNV").
  std::string passwordKey = "KorpQZNV";

  // Finds the data folder, reads "config.ini" (a missing or broken file gives defaults) and
  // fills `config`. Also applies the [Service] hosts.
  void LoadSettings(TDownloadConfig& config, const SettingsEnvironment& env);
  bool Opened() const { return opened_; }
  bool ConfigUnreadable() const { return configUnreadable_; }

  // Writes "config.ini" and "FileListConfig.ini". Never throws; a file that cannot be
  // written is skipped (the result tells which were written). A "config.ini" that existed
  // but could not be read (too large, locked, no rights) is left as it is: writing the
  // defaults over it would lose everything it holds.
  struct SaveResult {
    bool configWritten = false;
    bool fileListWritten = false;
  };
  SaveResult SaveSettings(TDownloadConfig& config, const WindowGeometry& geometry,
                          const std::vector<std::string>& downloadedFiles);

  const IniFile& Ini() const { return ini_; }

 private:
  IniFile ini_;
  bool opened_ = false;
  bool configUnreadable_ = false;
};

// "FileListConfig.ini": the finished downloads, one full path a line.
// Loading drops the entries whose file is gone (from the last to the first).
std::vector<std::string> LoadDownloadedFiles(std::string_view path);
// UTF-16LE with BOM and CR LF, written atomically.
bool SaveDownloadedFiles(std::string_view path, const std::vector<std::string>& files);

// Protected text form of the proxy password, and back ("" stays ""; a value that does not
// unprotect is an old clear password and is returned as it stands).
std::string ProtectPassword(std::string_view password);
std::string OpenStoredPassword(std::string_view stored);

}  // namespace qlm
