#include "shell/config_store.h"

#include <algorithm>

#include <limits>

#include "base/base64.h"
#include "base/files.h"
#include "base/string_list.h"
#include "base/text.h"
#include "platform/data_protection.h"
#include "platform/system_files.h"
#include "platform/top_window.h"
#include "shell/public_funs.h"
#include "shell/scrambler.h"
#include "shell/service_hosts.h"

namespace qlm {
namespace {

// A whole number that fits 32 bits, or the default.
std::int32_t ReadInt32(const IniFile& ini, std::string_view section, std::string_view key,
                       std::int32_t defaultValue) {
  const auto text = ini.Read(section, key);
  if (!text) return defaultValue;
  const auto v = ParseInteger(*text);
  if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
      *v > std::numeric_limits<std::int32_t>::max())
    return defaultValue;
  return static_cast<std::int32_t>(*v);
}

// Keeps the low eight bits: 257 is read as 1 and -1 as 255, while missing, malformed or 32-bit
// overflowing text gives 0.
std::uint8_t ReadLow8(const IniFile& ini, std::string_view section, std::string_view key) {
  return static_cast<std::uint8_t>(ReadInt32(ini, section, key, 0) & 0xFF);
}

bool FitsAnsi(std::string_view utf8) {
  return AnsiToUtf8(Utf8ToAnsi(utf8)) == utf8;
}

}  // namespace

DriveQuery DriveQuery::System() {
  return {platform::IsFixedDrive, platform::FreeBytesForUser};
}

// Only strictly more free space replaces the best so far, so a tie goes to the earlier letter, and
// a drive with no free bytes or no answer does not win.
std::string LargestFixedDrive(const DriveQuery& drives) {
  std::string result = "C:\\";
  std::uint64_t best = 0;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    if (!drives.isFixed || !drives.isFixed(letter)) continue;
    const auto free = drives.freeBytes ? drives.freeBytes(letter) : std::nullopt;
    if (free && *free > best) {
      best = *free;
      result = std::string(1, letter) + ":\\";
    }
  }
  return result;
}

// Both paths are lower-cased before the prefix test, since drive letters may differ in case. With
// D: the roomiest and Windows in c:\windows the result is "d:\videos\"; with C: the roomiest it is
// the public folder without a trailing separator, which LoadSettings adds.
std::string DefaultDestinationFolder(const DriveQuery& drives) {
  const std::string r = ToLowerText(LargestFixedDrive(drives));
  const std::string w = ToLowerText(ExpandEnvText("%windir%"));
  if (w.starts_with(r)) return ExpandEnvText(std::string("%public%") + PathSeparator() + "videos");
  return r + "videos" + PathSeparator();
}

SettingsEnvironment SettingsEnvironment::FromSystem() {
  // The window's place and size are stored in units of 1/96 inch, whatever the screen's scale.
  return {ProgramFolder(), AppDataFolder(),
          platform::PixelsToUnits(platform::PrimaryWorkArea(), platform::SystemDpi() / 96.0),
          DefaultDestinationFolder()};
}

std::string ProtectPassword(std::string_view password) {
  if (password.empty()) return {};
  const auto blob = platform::ProtectForUser(password);
  // Without protection the password is not stored at all rather than stored in the clear.
  return blob ? Base64Encode(*blob) : std::string();
}

std::string OpenStoredPassword(std::string_view stored) {
  if (stored.empty()) return {};
  if (const auto blob = Base64Decode(stored))
    if (auto clear = platform::UnprotectForUser(*blob)) return std::move(*clear);
  return std::string(stored);  // written in the clear by an earlier version
}

void ConfigStore::LoadSettings(TDownloadConfig& c, const SettingsEnvironment& env) {
  if (!opened_) {
    c.AppPath = env.programFolder;
    const std::string portableConfig = c.AppPath + "config.ini";
    bool portable = FileExistsEx(portableConfig);
    if (!portable) {
      const std::string d = env.appDataFolder + "Quillmar" + PathSeparator();
      if (CreateFolders(d)) {
        c.DataPath = d;
        c.ConfigFile = d + "config.ini";
        c.FileListFile = d + "FileListConfig.ini";
      } else {
        portable = true;
      }
    }
    if (portable) {
      c.DataPath = c.AppPath;
      c.ConfigFile = portableConfig;
      c.FileListFile = c.AppPath + "FileListConfig.ini";
    }
    // A missing file leaves an empty store; one that is there but cannot be read is kept.
    configUnreadable_ = !ini_.Load(c.ConfigFile) && FileExistsEx(c.ConfigFile);
    opened_ = true;
  }

  c.SavePath = IncludeBackslash(ini_.ReadString("Settings", "SavePath", env.defaultSavePath));
  c.Quality = ReadLow8(ini_, "Settings", "QT");
  c.AskQuality = ReadInt32(ini_, "Settings", "AskQuality", 0) != 0;
  c.ConnectionsPerDownload =
      std::clamp(ReadInt32(ini_, "Settings", "Connections", 4), 1, kMaxConnectionsPerDownload);
  c.SpeedLimitOn = ReadInt32(ini_, "Settings", "SpeedLimit", 0) != 0;
  c.SpeedLimitKB = std::clamp(ReadInt32(ini_, "Settings", "SpeedLimitKB", 1024), kMinSpeedLimitKB,
                              kMaxSpeedLimitKB);
  c.CatchClipboard = ReadInt32(ini_, "Settings", "CatchClipboard", 1) != 0;
  c.DownloadCaughtAtOnce = ReadInt32(ini_, "Settings", "DownloadCaughtAtOnce", 0) != 0;
  c.NotifyWhenDone = ReadInt32(ini_, "Settings", "NotifyWhenDone", 1) != 0;
  c.KeepInTray = ReadInt32(ini_, "Settings", "KeepInTray", 0) != 0;
  c.ProxyInfo.AuthMode = static_cast<ProxyLogin>(ReadLow8(ini_, "ProxySettings", "AuthMode"));
  c.ProxyInfo.ProxyMode = static_cast<ProxyKind>(ReadLow8(ini_, "ProxySettings", "ProxyMode"));
  c.ProxyInfo.User = ini_.ReadString("ProxySettings", "User", "");
  c.ProxyInfo.Password = OpenStoredPassword(ini_.ReadString("ProxySettings", "Password", ""));
  c.ProxyInfo.Port = ini_.ReadString("ProxySettings", "Port", "0");
  c.ProxyInfo.Host = ini_.ReadString("ProxySettings", "Host", "");
  c.LoginUser = ini_.ReadString("Settings", "LoginUser", "");
  const std::string scrambled = ini_.ReadString("Settings", "LoginPWD", "");
  c.LoginPassword = scrambled.empty() ? std::string() : UnscrambleText(scrambled, passwordKey);
  c.CheckUpdate = ReadInt32(ini_, "Settings", "CheckUpdate", 1) != 0;
  c.Language = ini_.ReadString("Settgins", "Language", "English");
  c.UpdateFeedUrl = ini_.ReadString("Update", "FeedURL", std::string(kDefaultUpdateFeedUrl));
  c.UpdateLastCheck = ini_.ReadInteger("Update", "LastCheck", 0);
  c.UpdateSkipVersion = ini_.ReadString("Update", "SkipVersion", "");
  c.FormWidth = ReadInt32(ini_, "GUI", "FormWidth", kDesignFormWidth);
  c.FormHeight = ReadInt32(ini_, "GUI", "FormHeight", kDesignFormHeight);
  c.FormTop = ReadInt32(ini_, "GUI", "FormTop", (env.workArea.Height() - c.FormHeight) / 2);
  c.FormLeft = ReadInt32(ini_, "GUI", "FormLeft", (env.workArea.Width() - c.FormWidth) / 2);
  c.FormIsMax = ReadInt32(ini_, "GUI", "FormIsMax", 0) != 0;

  SetServiceHosts(ini_.ReadString("Service", "WebHost", kDefaultVideoWebHost),
                  ini_.ReadString("Service", "DataHost", kDefaultVideoDataHost));
}

ConfigStore::SaveResult ConfigStore::SaveSettings(TDownloadConfig& c, const WindowGeometry& g,
                                                  const std::vector<std::string>& downloaded) {
  SaveResult result;
  if (!opened_) return result;
  c.FormLeft = g.current.left;
  c.FormTop = g.current.top;
  c.FormWidth = g.current.Width();
  c.FormHeight = g.current.Height();

  ini_.WriteString("Settings", "SavePath", c.SavePath);
  ini_.WriteInteger("Settings", "QT", c.Quality);
  ini_.WriteInteger("ProxySettings", "AuthMode", static_cast<int>(c.ProxyInfo.AuthMode));
  ini_.WriteInteger("ProxySettings", "ProxyMode", static_cast<int>(c.ProxyInfo.ProxyMode));
  ini_.WriteString("ProxySettings", "User", c.ProxyInfo.User);
  ini_.WriteString("ProxySettings", "Password", ProtectPassword(c.ProxyInfo.Password));
  ini_.WriteString("ProxySettings", "Port", c.ProxyInfo.Port);
  ini_.WriteString("ProxySettings", "Host", c.ProxyInfo.Host);
  ini_.WriteString("Settings", "LoginUser", c.LoginUser);
  ini_.WriteString(
      "Settings", "LoginPWD",
      c.LoginPassword.empty() ? std::string() : ScrambleText(c.LoginPassword, passwordKey));
  ini_.WriteBool("Settings", "CheckUpdate", c.CheckUpdate);
  ini_.WriteInteger("Settings", "Connections", c.ConnectionsPerDownload);  // after the old keys
  ini_.WriteBool("Settings", "AskQuality", c.AskQuality);
  ini_.WriteBool("Settings", "SpeedLimit", c.SpeedLimitOn);
  ini_.WriteInteger("Settings", "SpeedLimitKB", c.SpeedLimitKB);
  ini_.WriteBool("Settings", "CatchClipboard", c.CatchClipboard);
  ini_.WriteBool("Settings", "DownloadCaughtAtOnce", c.DownloadCaughtAtOnce);
  ini_.WriteBool("Settings", "NotifyWhenDone", c.NotifyWhenDone);
  ini_.WriteBool("Settings", "KeepInTray", c.KeepInTray);
  ini_.WriteString("Settgins", "Language", c.Language);
  const platform::Rect& b = c.FormIsMax ? g.normal : g.current;
  ini_.WriteInteger("GUI", "FormWidth", b.Width());
  ini_.WriteInteger("GUI", "FormHeight", b.Height());
  ini_.WriteInteger("GUI", "FormTop", b.top);
  ini_.WriteInteger("GUI", "FormLeft", b.left);
  ini_.WriteBool("GUI", "FormIsMax", c.FormIsMax);
  // The update keys appear once they hold something of their own.
  const auto writeUpdate = [&](const char* key, const std::string& value, std::string_view unset) {
    if (value != unset || ini_.ValueExists("Update", key)) ini_.WriteString("Update", key, value);
  };
  writeUpdate("FeedURL", c.UpdateFeedUrl, kDefaultUpdateFeedUrl);
  writeUpdate("LastCheck", std::to_string(c.UpdateLastCheck), "0");
  writeUpdate("SkipVersion", c.UpdateSkipVersion, "");

  // An ANSI file cannot hold every path; rather than lose characters, switch to UTF-16.
  if (ini_.Encoding() == TextEncoding::Ansi && !FitsAnsi(ini_.ToText()))
    ini_.SetEncoding(TextEncoding::Utf16LE);
  result.configWritten = !configUnreadable_ && ini_.Save(c.ConfigFile);
  result.fileListWritten = SaveDownloadedFiles(c.FileListFile, downloaded);
  return result;
}

std::vector<std::string> LoadDownloadedFiles(std::string_view path) {
  StringList list;
  if (!FileExistsEx(path) || !list.Load(path)) return {};
  // Runs backwards so that erasing an entry shifts only those already checked; testing before the
  // decrement also lets an empty list pass without wrapping.
  for (std::size_t i = list.lines.size(); i-- > 0;)
    if (!FileExistsEx(list.lines[i])) list.lines.erase(list.lines.begin() + static_cast<long>(i));
  return std::move(list.lines);
}

bool SaveDownloadedFiles(std::string_view path, const std::vector<std::string>& files) {
  StringList list;
  list.lines = files;
  return list.Save(path, TextEncoding::Utf16LE, "\r\n");
}

}  // namespace qlm
