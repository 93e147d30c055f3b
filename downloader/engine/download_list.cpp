#include "engine/download_list.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "base/ascii.h"
#include "base/checksum.h"
#include "base/files.h"
#include "base/text.h"
#include "base/ini_file.h"
#include "engine/download_job.h"
#include "engine/file_naming.h"
#include "engine/text_helpers.h"
#include "platform/file_system.h"
#include "shell/public_funs.h"
#include "shell/service_hosts.h"

namespace qlm {

std::string DownloadListPath(std::string_view dataFolder) {
  return IncludeBackslash(dataFolder) + "DownloadList.ini";
}

namespace {

// One spelling of a path for comparing (Windows' names ignore case and either separator).
std::string PathKey(std::string_view path) {
  // For example, "C:\V\A.bkd" and "c:/v/a.BKD" both become "c:/v/a.bkd". The key is for comparison
  // only; results keep the path as found.
  std::string key = AsciiLowered(path);
  for (char& c : key)
    if (IsPathSeparator(c)) c = '/';
  return key;
}

// The video a row is (its identifier, exactly; the address when it names none).
std::string VideoOf(const SavedDownload& d) {
  std::string id = ExtractVideoId(d.url);
  return id.empty() ? d.url : id;
}

// Lists of earlier versions may hold one video twice; the next start keeps one download of
// it, and that is the row whose data is on disk (the most of it), else the first.
void OneRowPerVideo(std::vector<SavedDownload>& rows) {
  std::unordered_map<std::string, std::size_t> kept;  // video: index in `out`
  std::vector<SavedDownload> out;
  const auto onDisk = [](const SavedDownload& d) {
    return d.dataFile.empty() ? -1 : FileSize(d.dataFile).value_or(-1);
  };
  for (SavedDownload& d : rows) {
    const auto [at, added] = kept.emplace(VideoOf(d), out.size());
    if (added)
      out.push_back(std::move(d));
    else if (onDisk(d) > onDisk(out[at->second]))
      out[at->second] = std::move(d);
  }
  rows = std::move(out);
}

// The target a data file is named after ("" when it is no data file's name).
std::string DataFileTarget(std::string_view dataFile) {
  constexpr std::string_view kData = ".bkd";
  return dataFile.ends_with(kData) ? std::string(dataFile.substr(0, dataFile.size() - kData.size()))
                                   : std::string();
}

// A final name a list may give: beside the target, of its kind (a damaged list cannot aim the
// rename elsewhere).
bool FitsTarget(std::string_view finalName, std::string_view target) {
  return !finalName.empty() && PathKey(FolderOf(finalName)) == PathKey(FolderOf(target)) &&
         SameTextNoCase(ExtensionOf(finalName), ExtensionOf(target));
}

// A section name of its own for a row: its video's identifier, with "~2", "~3", ... when a
// row written before took that name (names are compared without case, identifiers are not).
std::string FreeSection(const IniFile& ini, const std::string& id) {
  if (!ini.SectionExists(id)) return id;
  // Counting starts at 2 because the bare identifier counts as the first: with "abc" written,
  // "ABC" becomes "ABC~2". The loop ends because the file holds finitely many sections.
  for (int n = 2;; ++n)
    if (std::string s = id + "~" + std::to_string(n); !ini.SectionExists(s)) return s;
}

}  // namespace

bool SaveDownloadList(std::string_view dataFolder, const std::vector<const TDownJob*>& jobs,
                      const std::vector<KeptRow>& kept) {
  const std::string path = DownloadListPath(dataFolder);
  IniFile ini(TextEncoding::Utf16LE);
  bool any = false;
  for (const TDownJob* j : jobs) {
    const TDownloadInfo& info = j->Info();
    // An identifier with other characters names no video (and could break the file).
    if (!IsValidVideoId(info.VideoId) || j->RemoveRequested() || j->Status() == jsCompleted)
      continue;
    const std::string s = FreeSection(ini, info.VideoId);
    ini.WriteString(s, "URL", info.Url);
    // The data file is named after the target; a finish that found the target taken moves
    // it to another name ("FinalFile").
    const std::string dataTarget = DataFileTarget(info.TempFile);
    if (!dataTarget.empty() && dataTarget != info.FileName) {
      ini.WriteString(s, "File", dataTarget);
      ini.WriteString(s, "FinalFile", info.FileName);
    } else {
      ini.WriteString(s, "File", info.FileName);
    }
    // The title as shown (cleaned once, when it came): read back as it is.
    ini.WriteString(s, "Title", info.Title);
    ini.WriteString(s, "CleanTitle", "1");
    ini.WriteInteger(s, "Time", info.Duration);
    ini.WriteString(s, "VideoID", info.VideoId);
    ini.WriteString(s, "Working", j->Status() == jsDownloading ? "1" : "0");
    ini.WriteString(s, "Status", SavedStatusName(j->Status()));
    if (!info.TempFile.empty()) {
      ini.WriteString(s, "DataFile", info.TempFile);
      ini.WriteInteger(s, "Received", info.Received);
    }
    if (j->Format() != 0) ini.WriteInteger(s, "Format", j->Format());
    if (!info.Extension.empty()) ini.WriteString(s, "Extension", info.Extension);
    if (info.ContentLength >= 0) ini.WriteInteger(s, "Size", info.ContentLength);
    if (j->DataWhole()) ini.WriteString(s, "Whole", "1");
    if (j->Status() == jsFailed || j->Status() == jsShownAsFailed) {
      ini.WriteInteger(s, "ErrorCode", j->ErrorCode());
      ini.WriteString(s, "ErrorText", j->ErrorText());
    }
    any = true;
  }
  // A kept row is another download (another host's, say) even when a job's video has its
  // name: it takes a free section of its own, so neither it nor its data is lost.
  for (const KeptRow& row : kept) {
    const std::string s = FreeSection(ini, row.section);
    for (const auto& [key, value] : row.values) ini.WriteString(s, key, value);
    any = true;
  }
  if (!any) return !FileExists(path) || RemoveFile(path);
  return WriteFileAtomic(path, EncodeText(WithCheckLine(ini.ToText()), ini.Encoding()));
}

namespace {

constexpr std::string_view kCheckLine = "; check=";

std::string CheckLineOf(std::string_view text) {
  return std::string(kCheckLine) + ChecksumHex(text) + "\r\n";
}

// The list's text, decoded; nullopt when there is no file or it cannot be read.
std::optional<std::string> ListText(std::string_view path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeBytes(*bytes, TextEncoding::Ansi).text;
}

}  // namespace

std::string WithCheckLine(std::string text) {
  return text + CheckLineOf(text);
}

bool HasGoodCheckLine(std::string_view text) {
  const auto at = text.rfind(kCheckLine);
  return at != std::string_view::npos && (at == 0 || text[at - 1] == '\n') &&
         text.substr(at) == CheckLineOf(text.substr(0, at));
}

bool AdoptInterruptedListWrite(std::string_view dataFolder) {
  const std::string path = DownloadListPath(dataFolder), tmp = path + ".tmp";
  if (!FileExists(tmp)) return false;
  // A whole temporary file is left only when a write ended between its flush and its rename
  // (a failed rename removes it): it is newer than the list. A torn one is nothing.
  const auto text = ListText(tmp);
  if (text && HasGoodCheckLine(*text) && RenameFile(tmp, path)) return true;
  RemoveFile(tmp);
  return false;
}

namespace {
constexpr std::string_view kAsideStem = "DownloadList (unreadable)";
}  // namespace

bool AnyListKeptAside(std::string_view dataFolder) {
  for (const std::string& name :
       platform::FileNamesEndingWith(IncludeBackslash(dataFolder), ".ini"))
    if (name.starts_with(kAsideStem)) return true;
  return false;
}

std::optional<std::string> SetListAside(std::string_view dataFolder) {
  const std::string path = DownloadListPath(dataFolder);
  if (!FileExists(path)) return std::nullopt;
  const std::string first = IncludeBackslash(dataFolder) + std::string(kAsideStem) + ".ini";
  const std::string aside = FirstFreeName(
      first, [&](int n) { return NumberedName(first, n); },
      [](const std::string& p) { return !FileExists(p); });
  if (!RenameFile(path, aside)) return std::nullopt;
  return aside;
}

std::string SavedStatusName(std::uint8_t status) {
  switch (status) {
    case jsNew:
    case jsWaiting:
      return "waiting";
    case jsPaused:
    case jsShownAsPaused:
    // A job still stopping is on its way to paused, so it is saved as such and does not start by
    // itself next time.
    case jsStopping:
      return "paused";
    case jsFailed:
    case jsShownAsFailed:
      return "failed";
    // The remaining statuses count as being at work; a completed job does not get here from
    // SaveDownloadList, which skips it.
    default:
      return "downloading";
  }
}

TJobInfo JobInfoFromSaved(const SavedDownload& d, std::string_view folder, bool& startNow) {
  TJobInfo info;
  info.FromSavedList = true;
  info.Url = d.url;
  info.Folder = std::string(folder);
  info.Duration = d.duration;
  info.Title = d.title;
  info.VideoId = d.videoId;
  if (!d.dataFile.empty()) {
    info.FileName = d.fileName;
    info.DataFile = d.dataFile;
    info.Extension = d.extension;
    info.Received = d.received;
  }
  info.Format = d.format;
  info.Size = d.size;
  info.LeftStatus = d.status == "paused" ? jsPaused : d.status == "failed" ? jsFailed : jsNew;
  info.ErrorCode = d.errorCode;
  info.ErrorText = d.errorText;
  startNow = d.status.empty() ? d.working : d.status == "downloading";
  return info;
}

std::vector<SavedDownload> ReadDownloadList(std::string_view dataFolder, bool* readable) {
  SavedList list = ReadSavedList(dataFolder);
  if (readable) *readable = list.readable;
  return std::move(list.downloads);
}

SavedList ReadSavedList(std::string_view dataFolder) {
  SavedList list;
  std::vector<SavedDownload>& out = list.downloads;
  const std::string path = DownloadListPath(dataFolder);
  const auto text = ListText(path);
  list.readable = text || !FileExists(path);
  if (!text) return list;
  IniFile ini;
  ini.Parse(*text);
  for (const std::string& section : ini.SectionNames()) {
    SavedDownload d;
    d.url = ini.ReadString(section, "URL", "");
    if (d.url.size() > kMaxAddressBytes) continue;  // no download: nothing to keep
    if (!IsWatchUrl(d.url)) {
      KeptRow row{section, {}};
      for (const std::string& key : ini.KeyNames(section))
        row.values.emplace_back(key, ini.ReadString(section, key, ""));
      list.kept.push_back(std::move(row));
      continue;
    }
    d.working = ini.ReadBool(section, "Working", true);
    d.duration = static_cast<std::int32_t>(ini.ReadInteger(section, "Time", 0));
    // Lists of earlier versions hold titles as the service sent them.
    const std::string title = ini.ReadString(section, "Title", "");
    d.title = BoundedText(ini.ReadBool(section, "CleanTitle", false) ? title : CleanUpText(title),
                          kMaxTitleBytes);
    d.videoId = ini.ReadString(section, "VideoID", "");
    d.fileName = ini.ReadString(section, "File", "");
    d.dataFile = ini.ReadString(section, "DataFile", "");
    d.format = static_cast<std::int32_t>(ini.ReadInteger(section, "Format", 0));
    d.extension = ini.ReadString(section, "Extension", "");
    d.status = ini.ReadString(section, "Status", "");
    d.received = std::max<std::int64_t>(0, ini.ReadInteger(section, "Received", 0));
    d.size = ini.ReadInteger(section, "Size", -1);
    d.whole = ini.ReadBool(section, "Whole", false);
    d.finalFile = ini.ReadString(section, "FinalFile", "");
    if (!FitsTarget(d.finalFile, d.fileName)) d.finalFile.clear();
    d.errorCode = static_cast<std::int32_t>(ini.ReadInteger(section, "ErrorCode", 0));
    d.errorText = BoundedText(ini.ReadString(section, "ErrorText", ""), kMaxErrorTextBytes);
    // A data file must be the one the target names, so a damaged list cannot aim elsewhere.
    if (d.fileName.empty() || d.dataFile != d.fileName + ".bkd") d.dataFile.clear();
    out.push_back(std::move(d));
  }
  OneRowPerVideo(out);
  return list;
}

bool FinishedOnDisk(const SavedDownload& d) {
  return !d.dataFile.empty() && d.size >= 0 && !FileExists(d.dataFile) &&
         FileSize(FinalNameOf(d)) == d.size;
}

const std::string& FinalNameOf(const SavedDownload& d) {
  return d.finalFile.empty() ? d.fileName : d.finalFile;
}

bool CompleteFinish(SavedDownload& d) {
  if (FinishedOnDisk(d)) {
    d.fileName = FinalNameOf(d);
    return true;
  }
  // Whole data that a crash kept from its rename: the rename is the finish's next step.
  if (!d.whole || d.dataFile.empty() || d.size < 0 || FileSize(d.dataFile) != d.size) return false;
  const std::string wanted = FinalNameOf(d);
  const std::string name = FirstFreeName(
      wanted, [&](int n) { return NumberedName(wanted, n); },
      [](const std::string& path) { return !FileExists(path); });
  if (!RenameFile(d.dataFile, name)) return false;
  d.fileName = name;
  return true;
}

// Names come from the running jobs, the usable rows and the kept rows; whatever the folder scan
// finds outside that set is returned. list.readable is not consulted, so with an unreadable list
// only inUse shields files.
std::vector<std::string> UnnamedDataFiles(const SavedList& list,
                                          const std::vector<std::string>& folders,
                                          const std::vector<std::string>& inUse) {
  std::set<std::string> named;
  for (const std::string& path : inUse) named.insert(PathKey(path));
  for (const SavedDownload& d : list.downloads)
    if (!d.dataFile.empty()) named.insert(PathKey(d.dataFile));
  // Kept rows count too, since their downloads may become usable again and would need their data.
  for (const KeptRow& row : list.kept)
    for (const auto& [key, value] : row.values)
      if (SameTextNoCase(key, "DataFile")) named.insert(PathKey(value));
  std::set<std::string> seen, out;
  for (const std::string& f : folders) {
    if (f.empty()) continue;
    const std::string folder = WithTrailingSeparator(f);
    if (!seen.insert(folder).second) continue;
    constexpr std::string_view kData = ".bkd", kState = ".Status";
    for (const std::string& name : platform::FileNamesEndingWith(folder, kData))
      if (!named.count(PathKey(folder + name))) out.insert(folder + name);
    // State files are searched separately so that one whose data file is already gone is found as
    // well.
    for (const std::string& name :
         platform::FileNamesEndingWith(folder, std::string(kData) + std::string(kState))) {
      // The state file is judged by its data file: "v.mp4.bkd.Status" loses its last 7 characters
      // and "v.mp4.bkd" is looked up. A state file beside a named data file is therefore left out.
      const std::string data = folder + name.substr(0, name.size() - kState.size());
      if (!named.count(PathKey(data))) out.insert(folder + name);
    }
  }
  // Coming from a set, the paths are sorted and free of exact duplicates.
  return {out.begin(), out.end()};
}

}  // namespace qlm
