/*
 * Checks a pasted watch address as typed, and trims blanks only when it builds the job from it.
 */
#include "ui/watch_url_request.h"

#include "base/ascii.h"
#include "shell/service_hosts.h"

namespace qlm::ui {
namespace {}  // namespace

bool IsAcceptableWatchUrl(std::string_view text) {
  return !text.empty() && IsWatchUrl(text);
}

TJobInfo DownloadRequest(std::string_view text) {
  TJobInfo info;
  info.Url = std::string(TrimBlanks(text));
  return info;
}

}  // namespace qlm::ui
