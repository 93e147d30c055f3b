// Fetching the file a signed feed names into the profile's update folder, resumably, and
// proving it is that file: its size and SHA-256 must match the feed before the caller may run
// it. A file that does not match is deleted. Blocking: runs on a worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "update/update_feed.h"

namespace qlm::update {

enum class UpdateKind : std::uint8_t { Installer, Portable };

// Our own name for the file (never a name taken from the address): "Quillmar-Setup-x.y.z.exe"
// or "Quillmar-x.y.z-portable.zip".
std::string UpdateFileName(UpdateKind kind, const VersionNumber& version);

struct UpdateDownloadSetup {
  UpdateFile file;
  std::string path;  // where the verified file goes; "<path>.part" while it arrives
  net::ProxySettings proxy;
  std::string userAgent{net::kDefaultUserAgent};
  const std::atomic<int>* stop = nullptr;         // non-zero: give up now
  std::atomic<std::int64_t>* received = nullptr;  // bytes on disk, for progress (optional)
};

enum class DownloadOutcome : std::uint8_t { Ready, Failed, Mismatch, Cancelled };

struct UpdateDownloadResult {
  DownloadOutcome outcome = DownloadOutcome::Failed;
  std::string reason;  // for Failed
};

UpdateDownloadResult DownloadUpdateFile(const UpdateDownloadSetup& setup);

// The version an update file of ours (or its piece) is named for; nullopt for any other name.
std::optional<VersionNumber> UpdateFileVersion(std::string_view name);
// Once a version runs, the files that brought it (and older ones, and their pieces) have done
// their work: they are removed from `folder` (which ends in a separator).
void RemoveUsedUpdateFiles(const std::string& folder, const VersionNumber& running);

// True when `bytes` are the feed's file: its size and SHA-256.
bool IsFeedFile(std::string_view bytes, const UpdateFile& file);
// True when the file at `path` has the feed's size and SHA-256.
bool MatchesFeed(const std::string& path, const UpdateFile& file);

}  // namespace qlm::update
