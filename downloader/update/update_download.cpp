#include "update/update_download.h"

#include "net/ranged_transfer.h"
#include "update/update_check.h"
#include "platform/file_system.h"
#include "platform/system_crypto.h"
#include "platform/writable_file.h"

namespace qlm::update {

std::string UpdateFileName(UpdateKind kind, const VersionNumber& version) {
  return kind == UpdateKind::Installer ? "Quillmar-Setup-" + version.ToString() + ".exe"
                                       : "Quillmar-" + version.ToString() + "-portable.zip";
}

std::optional<VersionNumber> UpdateFileVersion(std::string_view name) {
  if (name.ends_with(".part")) name.remove_suffix(5);
  constexpr std::string_view kSetup = "Quillmar-Setup-", kExe = ".exe";
  constexpr std::string_view kPortable = "Quillmar-", kZip = "-portable.zip";
  std::string_view version;
  if (name.starts_with(kSetup) && name.ends_with(kExe))
    version = name.substr(kSetup.size(), name.size() - kSetup.size() - kExe.size());
  else if (name.starts_with(kPortable) && name.ends_with(kZip))
    version = name.substr(kPortable.size(), name.size() - kPortable.size() - kZip.size());
  else
    return std::nullopt;
  const auto v = ParseVersion(version);
  // Only the program's own spelling of a version: nothing else in the folder is ours.
  if (!v || v->ToString() != version) return std::nullopt;
  return v;
}

void RemoveUsedUpdateFiles(const std::string& folder, const VersionNumber& running) {
  for (const char* suffix : {".exe", ".zip", ".part"})
    for (const std::string& name : platform::FileNamesEndingWith(folder, suffix))
      if (const auto v = UpdateFileVersion(name); v && *v <= running)
        platform::RemoveFile(folder + name);
}

bool IsFeedFile(std::string_view bytes, const UpdateFile& file) {
  if (static_cast<std::int64_t>(bytes.size()) != file.size) return false;
  const auto digest = platform::Sha256Of(bytes);
  return digest && *digest == file.sha256;
}

bool MatchesFeed(const std::string& path, const UpdateFile& file) {
  // The size is compared first because it is cheap; a file of the wrong length is not hashed.
  if (platform::FileSize(path) != file.size) return false;
  const auto digest = platform::Sha256OfFile(path);
  return digest && *digest == file.sha256;
}

UpdateDownloadResult DownloadUpdateFile(const UpdateDownloadSetup& setup) {
  // Fetched before: nothing to do once it proves to be the named file.
  if (MatchesFeed(setup.path, setup.file)) return {DownloadOutcome::Ready, {}};
  platform::RemoveFile(setup.path);

  const std::string partial = setup.path + ".part";
  platform::WritableFile file;
  if (!file.Open(partial, platform::WritableFile::Mode::Keep))
    return {DownloadOutcome::Failed, file.Error()};
  std::int64_t have = file.Size().value_or(0);
  if (have > setup.file.size) {
    file.Truncate(0);
    have = 0;
  }
  std::atomic<std::int64_t> received{0}, total{-1};
  std::atomic<bool> bodyArrived{false};
  const std::atomic<int> never{0};
  net::TransferResult result;
  // A server whose answer does not continue our piece: once more from the start.
  for (int attempt = 0; attempt < 2; ++attempt) {
    net::TransferSetup t;
    t.url = setup.file.url;
    t.userAgent = setup.userAgent;
    t.proxy = setup.proxy;
    t.file = &file;
    t.stop = setup.stop ? setup.stop : &never;
    t.received = setup.received ? setup.received : &received;
    t.total = &total;
    t.bodyArrived = &bodyArrived;
    t.parts = {{0, setup.file.size - 1, have}};
    t.expectTotal = setup.file.size;
    t.maxBytes = setup.file.size;  // what was signed, whatever the server answers
    if (!file.SeekTo(have)) return {DownloadOutcome::Failed, file.Error()};
    result = net::RunTransfer(t);
    if (!result.restart || have == 0) break;
    file.Truncate(0);
    have = 0;
  }
  file.Close();
  if (setup.stop && setup.stop->load() != 0) return {DownloadOutcome::Cancelled, {}};
  if (result.code != 200) {
    // A server that answers another stream than the signed one leaves no piece worth keeping;
    // a broken connection leaves one to continue (unless nothing came).
    if (result.code == net::errors::kInvalidServerResponse ||
        platform::FileSize(partial).value_or(0) == 0)
      platform::RemoveFile(partial);
    // An HTTP status by its number only: the server's reason phrase is its own text.
    const bool status = result.code >= 100 && result.code < 600;
    return {DownloadOutcome::Failed, status ? ServerAnswered(result.code) : result.text};
  }
  if (!MatchesFeed(partial, setup.file)) {
    platform::RemoveFile(partial);
    return {DownloadOutcome::Mismatch, {}};
  }
  if (!platform::MoveFileReplacing(partial, setup.path)) {
    platform::RemoveFile(partial);
    return {DownloadOutcome::Failed, "The update could not be stored."};
  }
  return {DownloadOutcome::Ready, {}};
}

}  // namespace qlm::update
