#include "ui/watch_url_request.h"

#include "shell/service_hosts.h"

namespace qlm::ui {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsAcceptableWatchUrl(std::string_view text) {
  return !text.empty() && IsWatchUrl(text);
}

TJobInfo DownloadRequest(std::string_view text) {
  TJobInfo info;
  info.Url = std::string(Trimmed(text));
  return info;
}

}  // namespace qlm::ui
