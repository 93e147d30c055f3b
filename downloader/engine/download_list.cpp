#include "engine/download_list.h"

#include "base/files.h"
#include "base/ini_file.h"
#include "engine/download_job.h"
#include "engine/text_helpers.h"
#include "shell/public_funs.h"
#include "shell/service_hosts.h"

namespace qlm {

std::string DownloadListPath(std::string_view dataFolder) {
  return IncludeBackslash(dataFolder) + "DownloadList.ini";
}

bool SaveDownloadList(std::string_view dataFolder, const std::vector<const TDownJob*>& jobs) {
  const std::string path = DownloadListPath(dataFolder);
  IniFile ini(TextEncoding::Utf16LE);
  bool any = false;
  for (const TDownJob* j : jobs) {
    const TDownloadInfo& info = j->Info();
    // An identifier with other characters names no video (and could break the file).
    if (!IsValidVideoId(info.VideoId) || j->RemoveRequested() || j->Status() == jsCompleted)
      continue;
    const std::string data = info.FileName + ".bkd";
    if (!info.FileName.empty() && FileExists(data)) RemoveFile(data);
    const std::string& s = info.VideoId;
    ini.WriteString(s, "URL", info.Url);
    ini.WriteString(s, "File", info.FileName);
    ini.WriteString(s, "Title", info.Title);
    ini.WriteInteger(s, "Time", info.Duration);
    ini.WriteString(s, "VideoID", info.VideoId);
    ini.WriteString(s, "Working", j->Status() == jsDownloading ? "1" : "0");
    any = true;
  }
  if (!any) return !FileExists(path) || RemoveFile(path);
  return ini.Save(path);
}

std::vector<SavedDownload> ReadDownloadList(std::string_view dataFolder, bool* readable) {
  std::vector<SavedDownload> out;
  IniFile ini;
  const std::string path = DownloadListPath(dataFolder);
  const bool loaded = ini.Load(path);
  if (readable) *readable = loaded || !FileExists(path);
  if (!loaded) return out;
  for (const std::string& section : ini.SectionNames()) {
    SavedDownload d;
    d.url = ini.ReadString(section, "URL", "");
    if (!IsWatchUrl(d.url)) continue;
    d.working = ini.ReadBool(section, "Working", true);
    d.duration = static_cast<std::int32_t>(ini.ReadInteger(section, "Time", 0));
    d.title = CleanUpText(ini.ReadString(section, "Title", ""));
    d.videoId = ini.ReadString(section, "VideoID", "");
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace qlm
