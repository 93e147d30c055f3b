// The folder of cached thumbnails ("ThumbnailCache" under ThumbnailBasePath), shared by jobs
// and the searcher, and the download of one picture into it.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell_services.h"
#include "shell/download_config.h"

namespace qlm {

// The base folder (the data folder). Empty means the per-user data folder.
const std::string& ThumbnailBasePath();
void SetThumbnailBasePath(std::string_view folder);
// Base + "ThumbnailCache" + separator.
std::string ThumbnailCacheFolder();

// "YYYYMMDDHHNNSSZZZ" + the extension of the address's last "/" segment.
std::string ThumbnailName(std::string_view url, const platform::LocalTime& time);
// Claims a free path in `folder` for `name` ("(1)" + name, "(2)" + name ... when taken) by
// creating it empty; "" when that fails.
std::string ClaimThumbnailPath(std::string_view folder, std::string_view name);

// Downloads the picture at `url` through `proxy` into the cache; its path, or "".
std::string DownloadThumbnail(std::string_view url, const TProxyInfo& proxy);
// Deletes the cache folder with everything in it; the result is not checked.
void ClearThumbnailCache();

}  // namespace qlm
