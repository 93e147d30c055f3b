#include "ui/watch_url_request.h"

#include "base/ascii.h"
#include "base/text.h"
#include "engine/text_helpers.h"
#include "shell/service_hosts.h"

namespace qlm::ui {
namespace {

// How many times a watch address begins in `text` (case-insensitive, the host as written).
std::size_t WatchUrlStarts(std::string_view text) {
  const std::string start = AsciiLowered("http://" + VideoWebHost() + "/watch?v=");
  const std::string lowered = AsciiLowered(text);
  std::size_t n = 0;
  for (std::size_t at = lowered.find(start); at != std::string::npos;
       at = lowered.find(start, at + start.size()))
    ++n;
  return n;
}

}  // namespace

bool IsAcceptableWatchUrl(std::string_view text) {
  // Two addresses run together (a paste after a pre-filled one) are no address; nor is one
  // whose identifier is missing.
  return !IsTooLongAddress(text) && IsWatchUrl(text) && WatchUrlStarts(text) == 1 &&
         !ExtractVideoId(text).empty();
}

bool IsTooLongAddress(std::string_view text) {
  return TrimBlanks(text).size() > kMaxAddressBytes;
}

TJobInfo DownloadRequest(std::string_view text) {
  TJobInfo info;
  info.Url = std::string(TrimBlanks(text));
  return info;
}

}  // namespace qlm::ui
