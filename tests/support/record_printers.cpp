#include "support/record_printers.h"

namespace qlm {
namespace {

const char* Secret(const std::string& s) {
  return s.empty() ? "(empty)" : "(set)";
}

}  // namespace

void PrintTo(const TProxyInfo& p, std::ostream* out) {
  *out << "{AuthMode=" << static_cast<int>(p.AuthMode) << " User=" << p.User
       << " Password=" << Secret(p.Password) << " Host=" << p.Host << " Port=" << p.Port
       << " ProxyMode=" << static_cast<int>(p.ProxyMode) << "}";
}

void PrintTo(const TDownloadConfig& c, std::ostream* out) {
  *out << "\n  SavePath=" << c.SavePath << "\n  Quality=" << int{c.Quality}
       << "\n  AskQuality=" << c.AskQuality
       << "\n  ConnectionsPerDownload=" << c.ConnectionsPerDownload
       << "\n  SpeedLimitOn=" << c.SpeedLimitOn << "\n  SpeedLimitKB=" << c.SpeedLimitKB
       << "\n  CatchClipboard=" << c.CatchClipboard
       << "\n  DownloadCaughtAtOnce=" << c.DownloadCaughtAtOnce
       << "\n  NotifyWhenDone=" << c.NotifyWhenDone << "\n  KeepInTray=" << c.KeepInTray
       << "\n  ProxyInfo=";
  PrintTo(c.ProxyInfo, out);
  *out << "\n  LoginUser=" << c.LoginUser << "\n  LoginPassword=" << Secret(c.LoginPassword)
       << "\n  CheckUpdate=" << c.CheckUpdate << "\n  UpdateFeedUrl=" << c.UpdateFeedUrl
       << "\n  UpdateLastCheck=" << c.UpdateLastCheck
       << "\n  UpdateSkipVersion=" << c.UpdateSkipVersion << "\n  Language=" << c.Language
       << "\n  LanguageFile=" << c.LanguageFile << "\n  ConfigFile=" << c.ConfigFile
       << "\n  FileListFile=" << c.FileListFile << "\n  AppPath=" << c.AppPath
       << "\n  DataPath=" << c.DataPath << "\n  Form=" << c.FormLeft << "," << c.FormTop << " "
       << c.FormWidth << "x" << c.FormHeight << (c.FormIsMax ? " maximised" : "") << "\n";
}

}  // namespace qlm
