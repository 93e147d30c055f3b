#include "engine/download_job.h"

#include "base/ini_file.h"
#include "base/regex.h"
#include "engine/notifications.h"
#include "engine/requests.h"
#include "engine/text_helpers.h"
#include "engine/thumbnail_cache.h"
#include "platform/error_text.h"
#include "shell/public_funs.h"

namespace qlm {

TDownJob::TDownJob(const TJobInfo& info, std::uint8_t quality) : Quality(quality) {
  Info.Url = info.Url;
  Info.Folder = info.Folder;
  Info.Title = info.Title;
  Info.FileName = info.FileName;
  Info.VideoId = info.VideoId.empty() ? ExtractVideoId(info.Url) : info.VideoId;
  Info.ThumbnailFile = info.ThumbnailFile;
}

void TDownJob::Notify(std::uintptr_t code, bool wait) {
  if (!NotifyWindow) return;
  if (wait)
    platform::SendMessageTo(NotifyWindow, WM_DOWNLOADNOTIFY, code, Index);
  else
    platform::PostMessageTo(NotifyWindow, WM_DOWNLOADNOTIFY, code, Index);
}

void TDownJob::Fail(std::int32_t code, std::string text) {
  ErrorCode = code;
  ErrorText = std::move(text);
  Status = job_status::jsFailed;
  Notify(DN_STATUS, true);
}

void TDownJob::ClearStreams() {
  Streams.clear();
  CurrentStream.reset();
}

TDownJob::FetchResult TDownJob::FetchText(const std::string& url) {
  net::HttpRequest request;
  request.url = url;
  request.userAgent = std::string(kServiceUserAgent);
  request.maxBodyBytes = kMaxAnswerBytes;
  ApplyProxy(request, ProxyInfo);
  net::HttpResponse response = InfoClient.Perform(request);
  FetchResult result;
  result.status = response.status;
  if (result.status == 200 && !response.failed) {
    const auto zero = response.body.find('\0');
    if (zero != std::string::npos) response.body.resize(zero);
    result.body = std::move(response.body);
  } else if (!response.reason.empty()) {
    ErrorText = response.reason;
  }
  return result;
}

void TDownJob::FetchStreams() {
  if (Info.VideoId.empty()) return;
  const FetchResult r = FetchText(VideoInfoUrl(Info.VideoId));
  const std::string text = UrlDecodeAll(DecodeText(r.body));
  if ((r.status != 200 && r.status != 0) || text.empty()) {
    if (ErrorText.empty()) ErrorText = InternetErrorText(r.status);
    if (ErrorText.empty()) ErrorText = platform::SystemErrorMessage(r.status);
    Fail(r.status, ErrorText);
    return;
  }
  ClearStreams();
  ParseStreamMap(text, Streams);
  if (Streams.empty()) {
    Fail(0, std::string(kNoVideoInfoText));
    return;
  }
  const TDownloadURLInfo* chosen = ChooseStream(Streams, Quality);
  CurrentStream = static_cast<std::size_t>(chosen - Streams.data());
}

void TDownJob::FetchVideoEntry() {
  if (Info.VideoId.empty()) return;
  const FetchResult r = FetchText(VideoEntryUrl(Info.VideoId));
  ErrorCode = r.status;
  const std::string text = DecodeText(r.body);
  if ((r.status != 200 && r.status != 0) || text.empty()) {
    Status = job_status::jsFailed;
    return;
  }
  RegexOptions ci;
  ci.caseInsensitive = true;
  Regex title("<title type='text'>([^<]+)</title>", ci);
  if (title.Exec(text)) {
    Info.Title = std::string(title.Group(1));
    if (!Info.Title.empty()) Info.Title = CleanUpText(Info.Title);
  }
  Regex thumb("<media:thumbnail url='([^']+)' height='90'[^>]+/>", ci);
  if (thumb.Exec(text)) Info.ThumbnailUrl = std::string(thumb.Group(1));
  if (Info.Duration <= 0) {
    Regex seconds("seconds='(\\d+)'", ci);
    if (seconds.Exec(text)) {
      const auto v = ParseInteger(seconds.Group(1));
      Info.Duration = v && *v <= INT32_MAX ? static_cast<std::int32_t>(*v) : 0;
    }
  }
}

std::string TDownJob::DownloadThumbnail(std::string_view url) {
  return qlm::DownloadThumbnail(url, ProxyInfo);
}

}  // namespace qlm
