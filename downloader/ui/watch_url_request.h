// The test every box applies to a pasted watch URL, and the download request made from it.
#pragma once

#include <string_view>

#include "engine/download_job.h"

namespace qlm::ui {

// One watch address somewhere in it (case-insensitive, as typed) with an identifier after
// "v=", and no longer than an address can be; a text with the start of a second one is
// refused.
bool IsAcceptableWatchUrl(std::string_view text);
// Longer, without its leading and trailing blanks, than any address taken (kMaxAddressBytes).
bool IsTooLongAddress(std::string_view text);
// The text without leading and trailing blanks as the URL; everything else left to the
// manager (its folder, the identifier from the URL).
TJobInfo DownloadRequest(std::string_view text);

}  // namespace qlm::ui
