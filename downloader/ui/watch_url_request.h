// The test every box applies to a pasted watch URL, and the download request made from it.
#pragma once

#include <string_view>

#include "engine/download_job.h"

namespace qlm::ui {

// Not empty and one watch address somewhere in it (case-insensitive, as typed); a text with
// the start of a second one is refused.
bool IsAcceptableWatchUrl(std::string_view text);
// The text without leading and trailing blanks as the URL; everything else left to the
// manager (its folder, the identifier from the URL).
TJobInfo DownloadRequest(std::string_view text);

}  // namespace qlm::ui
