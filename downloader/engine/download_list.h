// "DownloadList.ini": the unfinished downloads written at exit and read back at the next
// start. UTF-16LE with BOM and CR LF, written atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlm {

class TDownJob;

// Writes every job with an identifier, no removal request and a status other than 3 (and
// deletes its data file); with none, no file is left. The file is replaced atomically: a
// write that fails leaves the old list as it was. False when it could not be written.
bool SaveDownloadList(std::string_view dataFolder, const std::vector<const TDownJob*>& jobs);

struct SavedDownload {
  std::string url;
  std::string title;  // through CleanUpText
  std::string videoId;
  std::int32_t duration = 0;
  bool working = true;  // start at once
};
// The sections whose URL is a watch address of the current web host, in file order.
// `readable` (when given) is false when a list exists that could not be read.
std::vector<SavedDownload> ReadDownloadList(std::string_view dataFolder, bool* readable = nullptr);
std::string DownloadListPath(std::string_view dataFolder);

}  // namespace qlm
