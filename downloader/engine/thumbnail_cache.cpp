/*
 * Fetches preview pictures into a cache folder and returns the path of the saved copy.
 * DownloadThumbnail makes the folder, claims a file name, performs the request and then either
 * fills the claimed file or removes it. The folder derives from one base path shared by the
 * process, which nothing here locks, so it should be set before other threads use the cache.
 */
#include "engine/thumbnail_cache.h"

#include <cstdio>

#include "base/files.h"
#include "engine/file_naming.h"
#include "engine/requests.h"
#include "platform/file_system.h"
#include "platform/system_files.h"
#include "shell/public_funs.h"

namespace qlm {
namespace {

std::string& BasePath() {
  static std::string base;
  return base;
}

}  // namespace

const std::string& ThumbnailBasePath() {
  return BasePath();
}
void SetThumbnailBasePath(std::string_view folder) {
  BasePath() = std::string(folder);
}

std::string ThumbnailCacheFolder() {
  std::string base = BasePath();
  if (base.empty()) base = AppDataFolder() + "Quillmar";
  // The separator at the end is needed: ClaimThumbnailPath joins folder and name without adding
  // one.
  return IncludeBackslash(base) + "ThumbnailCache" + PathSeparator();
}

std::string ThumbnailName(std::string_view url, const platform::LocalTime& t) {
  char stamp[32];
  // 17 digits down to the millisecond: 2013-04-27 08:00:01.005 gives "20130427080001005".
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%03d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
  std::string name = stamp;
  const auto slash = url.rfind('/');
  if (slash != std::string_view::npos) {
    // The dot is looked for only after the last slash, so one in the host name is not taken for an
    // extension.
    const std::string_view segment = url.substr(slash + 1);
    if (const auto dot = segment.rfind('.'); dot != std::string_view::npos)
      name += segment.substr(dot);
  }
  return name;
}

std::string ClaimThumbnailPath(std::string_view folder, std::string_view name) {
  // Creating the file claims the name, so two threads never pick the same one.
  return FirstFreeName(
      std::string(folder) + std::string(name),
      [&](int n) {
        return std::string(folder) + "(" + std::to_string(n) + ")" + std::string(name);
      },
      [](const std::string& path) {
        // A true answer leaves an empty file behind, which the caller must fill or remove.
        return !platform::PathExists(path) && platform::CreateNewFile(path);
      },
      998);
}

std::string DownloadThumbnail(std::string_view url, const TProxyInfo& proxy) {
  if (url.empty()) return {};
  net::HttpRequest request;
  request.url = std::string(url);
  request.maxBodyBytes = kMaxAnswerBytes;
  ApplyProxy(request, proxy);
  const std::string folder = ThumbnailCacheFolder();
  if (!DirectoryExists(folder) && !CreateFolders(folder)) return {};
  const std::string path = ClaimThumbnailPath(folder, ThumbnailName(url, platform::LocalTimeNow()));
  if (path.empty()) return {};
  net::HttpClient client;
  const net::HttpResponse response = client.Perform(request);
  // A reply can carry status 200 and still have failed, so both are checked before anything is
  // written.
  if (response.status == 200 && !response.failed && WriteFileAtomic(path, response.body))
    return path;
  // Takes away the claimed file, so a failed fetch leaves no empty picture in the cache.
  RemoveFile(path);
  return {};
}

void ClearThumbnailCache() {
  // The folder itself goes as well; DownloadThumbnail creates it again when needed.
  platform::DeleteTreeSilently(ThumbnailCacheFolder());
}

}  // namespace qlm
