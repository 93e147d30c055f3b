// "DownloadList.ini": the unfinished downloads, written whenever the list changes and at exit,
// and read back at the next start. UTF-16LE with BOM and CR LF, written atomically. Besides
// the address, title, duration and "Working", each download keeps what lets it continue: its
// target and data files, its stream (format number and extension), the status the user left
// it in, the bytes on disk and the size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlm {

class TDownJob;

// A saved row this run cannot use (its address fails today's watch-URL test, say after the
// service host was changed): written back as it was, so nothing is lost if tomorrow's
// settings can use it again.
struct KeptRow {
  std::string section;
  std::vector<std::pair<std::string, std::string>> values;  // key, value in file order
};

// Writes every job with an identifier, no removal request and a status other than 3, then the
// kept rows (a job's section wins over a kept row of exactly its name); with none, no file is
// left. A row's section is its video's identifier, or the identifier with "~2", "~3", ... when
// a section written before has that name in another letter case (identifiers that differ only
// in case are different videos). Titles and error texts are stored as shown and read back the
// same, start after start. A job's data file is named as soon as the job has one, before it exists.
// The file is replaced atomically: a write that fails leaves the old list as it was. False when it
// could not be written.
bool SaveDownloadList(std::string_view dataFolder, const std::vector<const TDownJob*>& jobs,
                      const std::vector<KeptRow>& kept = {});

struct SavedDownload {
  std::string url;
  std::string title;  // as stored ("CleanTitle"), else through CleanUpText; bounded
  std::string videoId;
  std::int32_t duration = 0;
  bool working = true;  // start at once
  // What an earlier run kept on disk (empty or 0 in lists written without it).
  std::string fileName;
  std::string dataFile;
  std::int32_t format = 0;
  std::string extension;
  std::string status;  // "downloading", "waiting", "paused" or "failed"
  std::int64_t received = 0;
  std::int64_t size = -1;  // at the finish: the bytes written when the server told none
  bool whole = false;      // the data file held every byte, about to take its final name
  // The name a finish moves the data to when another file took `fileName` meanwhile ("": the
  // target's); beside the target and of its kind, or ignored.
  std::string finalFile;
  std::int32_t errorCode = 0;
  std::string errorText;  // bounded
};
// The saved status of a job as the user left it.
std::string SavedStatusName(std::uint8_t status);
// The request that adds a saved download again (into `folder`), continuing what an earlier
// run kept; `startNow` tells whether it was at work (it queues as before).
struct TJobInfo;
TJobInfo JobInfoFromSaved(const SavedDownload& d, std::string_view folder, bool& startNow);
// The sections whose URL is a watch address of the current web host, in file order.
// `readable` (when given) is false when a list exists that could not be read.
std::vector<SavedDownload> ReadDownloadList(std::string_view dataFolder, bool* readable = nullptr);
// The same, with the rows that cannot be used today.
struct SavedList {
  std::vector<SavedDownload> downloads;
  std::vector<KeptRow> kept;
  bool readable = true;  // false when a list exists that could not be read
};
SavedList ReadSavedList(std::string_view dataFolder);
// A saved download that finished while its lists were being written: it named its data file,
// which is gone, and its final file is there with the size it was to have.
bool FinishedOnDisk(const SavedDownload& d);
// The name the finished file has: `finalFile`, else the target.
const std::string& FinalNameOf(const SavedDownload& d);
// FinishedOnDisk, or the rename that a crash kept whole data from is done now (to the
// first free name from its final name): true when the file is finished, its name then in
// `d.fileName`.
bool CompleteFinish(SavedDownload& d);
// The data files (and their state files) in `folders` that no saved row names and no running
// job uses (`inUse`): what a crash before the list named them left behind.
std::vector<std::string> UnnamedDataFiles(const SavedList& list,
                                          const std::vector<std::string>& folders,
                                          const std::vector<std::string>& inUse);
std::string DownloadListPath(std::string_view dataFolder);
// The list's text with its last line, "; check=" and the checksum of everything before it:
// a comment to every reader, and what tells a whole write from a torn one.
std::string WithCheckLine(std::string text);
bool HasGoodCheckLine(std::string_view text);
// At a start, before the list is read: "DownloadList.ini.tmp" that a write left whole (its
// check line holds) replaces the list, which that write was to replace; a torn one is
// removed. True when it was adopted.
bool AdoptInterruptedListWrite(std::string_view dataFolder);
// The list (one that could not be read) renamed "DownloadList (unreadable).ini" (or
// "... (unreadable)(2).ini", ...) so that a new one can be started without losing it; the
// name it now has, or nullopt when there was none or it could not be moved.
std::optional<std::string> SetListAside(std::string_view dataFolder);
// A list was kept aside (and is still there): the data files it names are unknown.
bool AnyListKeptAside(std::string_view dataFolder);

}  // namespace qlm
