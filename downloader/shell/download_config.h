// The main window's settings record and the proxy settings it carries; plain values,
// copied whole wherever they are handed on.
#pragma once

#include <cstdint>
#include <string>

namespace qlm {

// How the proxy is reached. The numbers are what config.ini stores; any other number is
// read as SOCKS 5 and written back as it was.
enum class ProxyKind : std::uint8_t { None = 0, Http = 1, Socks5 = 2 };
// How the program signs on to the proxy (numbers as stored; any other one is read as Basic).
enum class ProxyLogin : std::uint8_t { None = 0, Basic = 1, Ntlm = 2 };

struct TProxyInfo {
  ProxyLogin AuthMode = ProxyLogin::None;
  std::string User;
  std::string Password;    // clear in memory only
  std::string Port = "0";  // as typed
  std::string Host;
  ProxyKind ProxyMode = ProxyKind::None;
  friend bool operator==(const TProxyInfo&, const TProxyInfo&) = default;
};

inline constexpr int kDesignFormWidth = 843;
inline constexpr int kDesignFormHeight = 560;

inline constexpr int kMaxConnectionsPerDownload = 8;
// The speed limit's range, in KB (1024 bytes) a second.
inline constexpr int kMinSpeedLimitKB = 1;
inline constexpr int kMaxSpeedLimitKB = 1024 * 1024;

struct TDownloadConfig {
  std::string SavePath;      // ends in a separator after loading (unless empty)
  std::uint8_t Quality = 0;  // 0 best quality, 1 small size
  // Each new download asks for its stream, name and folder (Quality is kept for the dialog's
  // first choice and for when this is off again).
  bool AskQuality = false;
  // Connections one download may use when its server serves ranges (1 to 8).
  std::int32_t ConnectionsPerDownload = 4;
  // One limit for all downloads together (off by default); kept while switched off.
  bool SpeedLimitOn = false;
  std::int32_t SpeedLimitKB = 1024;
  // Watch addresses copied in other programs are offered for download (or, with
  // DownloadCaughtAtOnce, downloaded without asking).
  bool CatchClipboard = true;
  bool DownloadCaughtAtOnce = false;
  // A notice when downloads finish or fail; the window's close button hides it to the
  // notification area (downloads go on) instead of ending the program.
  bool NotifyWhenDone = true;
  bool KeepInTray = false;
  TProxyInfo ProxyInfo;
  std::string LoginUser;
  std::string LoginPassword;  // clear in memory only
  bool CheckUpdate = true;
  // Where the signed update feed is asked ([Update] FeedURL), when it was last asked by
  // itself (seconds since 1970; 0 never), and the version the user chose to skip.
  std::string UpdateFeedUrl;
  std::int64_t UpdateLastCheck = 0;
  std::string UpdateSkipVersion;
  std::string Language = "English";
  std::string LanguageFile;
  std::string ConfigFile;
  std::string FileListFile;
  std::string AppPath;
  std::string DataPath;
  std::int32_t FormWidth = kDesignFormWidth;
  std::int32_t FormHeight = kDesignFormHeight;
  std::int32_t FormLeft = 0;
  std::int32_t FormTop = 0;
  bool FormIsMax = false;
  friend bool operator==(const TDownloadConfig&, const TDownloadConfig&) = default;
};

}  // namespace qlm
