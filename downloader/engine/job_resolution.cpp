/*
 * Resolves a video address into metadata and a chosen stream, with all results and errors kept in
 * one TResolveWork record. RunResolution decides between a full pass, which fetches the video
 * entry and then the stream list, and a step to another stream of the list already held. Steps
 * report trouble through Failed, ErrorCode and ErrorText rather than by exceptions of their own,
 * and a failed metadata step keeps the stream request from being made. Attempt and CurrentStream
 * carry over from one run to the next, and the retry order depends on them.
 */
#include "engine/job_resolution.h"

#include "base/ini_file.h"
#include "base/regex.h"
#include "base/text.h"
#include "engine/requests.h"
#include "engine/text_helpers.h"
#include "engine/thumbnail_cache.h"

namespace qlm {
namespace {

void Fail(TResolveWork& work, std::int32_t code, std::string text) {
  work.Failed = true;
  work.ErrorCode = code;
  work.ErrorText = std::move(text);
}

struct FetchResult {
  std::int32_t status = 0;
  std::string body;
};

// A text answer of the service; a failed request leaves its reason phrase in ErrorText.
FetchResult FetchText(TResolveWork& work, net::HttpClient& client, const std::string& url) {
  // Checked before each request, so a cancelled job stops between the entry and the video info
  // without touching the network again.
  if (work.Cancelled()) {
    work.ErrorText = "The request was cancelled.";
    return {net::errors::kCancelled, {}};
  }
  net::HttpRequest request;
  request.url = url;
  request.userAgent = std::string(kServiceUserAgent);
  request.maxBodyBytes = kMaxAnswerBytes;
  ApplyProxy(request, work.ProxyInfo);
  net::HttpResponse response = client.Perform(request);
  FetchResult result;
  result.status = response.status;
  // A transfer that broke off after a 200 keeps that status but gets no body, which is why callers
  // test the text as well as the status.
  if (result.status == 200 && !response.failed) {
    // The answer is treated as text that ends at its first zero byte; whatever follows is dropped.
    const auto zero = response.body.find('\0');
    if (zero != std::string::npos) response.body.resize(zero);
    result.body = std::move(response.body);
  } else if (!response.reason.empty()) {
    work.ErrorText = response.reason;
  }
  return result;
}

}  // namespace

TResolveEnd RunResolution(TResolveWork& work, net::HttpClient& client,
                          const std::atomic<bool>& removeRequested) {
  work.Failed = false;
  // A new job has no streams, so 1 >= 0 forces the full pass. With four streams, failures go full
  // pass (Attempt 1), next stream (2), next stream (3), then a full pass again; with a single
  // stream each run is a full pass.
  if (work.Attempt >= 3 || static_cast<std::size_t>(work.Attempt) >= work.Streams.size()) {
    work.CurrentStream.reset();
    work.Attempt = 1;
  }
  if (!work.CurrentStream) {
    PrepareMetadata(work, client);
    // Removal is tested before Failed, so a job being removed ends as Removed even when the step
    // failed.
    if (removeRequested) return TResolveEnd::Removed;
    if (!work.Failed) FetchStreams(work, client);
    if (removeRequested) return TResolveEnd::Removed;
    if (work.Failed) return TResolveEnd::Failed;
  } else if (work.PreviousStatus == jsFailed) {
    NextStream(work);
    if (removeRequested) return TResolveEnd::Removed;
  }
  // Data of an earlier run continues only in the stream it came from.
  const bool sameStream = work.Current() && work.Current()->Itag == work.PreferredFormat;
  // Restored data needs the same format number, because bytes of another stream would not fit
  // behind it. Without restored data, a job that was paused is enough. CanResume is required in
  // both cases.
  const bool resume = work.ContinueData ? sameStream : work.PreviousStatus == jsPaused;
  return resume && work.CanResume ? TResolveEnd::Resume : TResolveEnd::Probe;
}

void NextStream(TResolveWork& work) {
  // With stream 0 current and Attempt 1, index 1 is taken and Attempt becomes 2; the next call
  // skips index 1 and takes index 2. When no position qualifies, the current stream and Attempt
  // stay unchanged.
  for (std::size_t i = 0; i < work.Streams.size(); ++i) {
    if (work.CurrentStream && *work.CurrentStream == i) continue;
    if (static_cast<std::int32_t>(i + 1) >= work.Attempt) {
      work.CurrentStream = i;
      ++work.Attempt;
      return;
    }
  }
}

void PrepareMetadata(TResolveWork& work, net::HttpClient& client) {
  if (work.Url.empty()) return Fail(work, 0, std::string(kNoVideoInfoText));
  if (work.VideoId.empty()) work.VideoId = ExtractVideoId(work.Url);
  if (work.VideoId.empty()) return Fail(work, 0, std::string(kNoVideoInfoText));
  // An identifier set earlier is checked too, since it goes into the request addresses.
  if (!IsValidVideoId(work.VideoId)) return Fail(work, 0, std::string(kBadVideoIdText));
  bool entryFailed = false;
  if (work.Title.empty() || work.ThumbnailUrl.empty() || work.Duration < 1) {
    // Cleared so that a message from an earlier run cannot pass for the reason of this one.
    work.ErrorText.clear();
    entryFailed = !FetchVideoEntry(work, client);
  }
  // A failed entry request fails the job even when the title was known and just the thumbnail
  // address or duration was lacking.
  if (work.Title.empty() || entryFailed) {
    // ErrorCode keeps the status of the entry request.
    work.Failed = true;
    if (work.ErrorText.empty()) work.ErrorText = std::string(kNoVideoInfoText);
    return;
  }
  if (!work.ThumbnailUrl.empty() && work.ThumbnailFile.empty() && !work.Cancelled())
    work.ThumbnailFile = DownloadThumbnail(work.ThumbnailUrl, work.ProxyInfo);
}

bool FetchVideoEntry(TResolveWork& work, net::HttpClient& client) {
  if (work.VideoId.empty()) return true;
  // The three patterns below are independent: one that finds nothing leaves its field as it was,
  // and the result is still true. A title that stays empty is caught by PrepareMetadata.
  const FetchResult r = FetchText(work, client, VideoEntryUrl(work.VideoId));
  work.ErrorCode = r.status;
  const std::string text = DecodeText(r.body);
  if ((r.status != 200 && r.status != 0) || text.empty()) return false;
  RegexOptions ci;
  ci.caseInsensitive = true;
  Regex title("<title type='text'>([^<]+)</title>", ci);
  if (title.Exec(text)) {
    work.Title = std::string(title.Group(1));
    if (!work.Title.empty()) work.Title = BoundedText(CleanUpText(work.Title), kMaxTitleBytes);
  }
  Regex thumb("<media:thumbnail url='([^']+)' height='90'[^>]+/>", ci);
  if (thumb.Exec(text)) work.ThumbnailUrl = std::string(thumb.Group(1));
  if (work.Duration <= 0) {
    Regex seconds("seconds='(\\d+)'", ci);
    if (seconds.Exec(text)) {
      const auto v = ParseInteger(seconds.Group(1));
      // A number that does not fit, such as 3000000000, becomes 0, which counts as unknown, so a
      // later full pass asks again.
      work.Duration = v && *v <= INT32_MAX ? static_cast<std::int32_t>(*v) : 0;
    }
  }
  return true;
}

void FetchStreams(TResolveWork& work, net::HttpClient& client) {
  if (work.VideoId.empty()) return;
  const FetchResult r = FetchText(work, client, VideoInfoUrl(work.VideoId));
  const std::string text = UrlDecodeAll(DecodeText(r.body));
  if ((r.status != 200 && r.status != 0) || text.empty()) {
    if (work.ErrorText.empty()) work.ErrorText = NetworkErrorText(r.status);
    return Fail(work, r.status, work.ErrorText);
  }
  work.Streams.clear();
  // The index refers to the old list and must go with it; otherwise an early return for an empty
  // list would leave it behind.
  work.CurrentStream.reset();
  ParseStreamMap(text, work.Streams);
  if (work.Streams.empty()) return Fail(work, 0, std::string(kNoVideoInfoText));
  const TDownloadURLInfo* chosen =
      work.PreferredFormat ? FindStream(work.Streams, work.PreferredFormat) : nullptr;
  if (!chosen) chosen = ChooseStream(work.Streams, work.Quality);
  // The subtraction needs `chosen` to point into Streams. An index is stored because, unlike a
  // pointer, it still holds after the record is copied.
  work.CurrentStream = static_cast<std::size_t>(chosen - work.Streams.data());
}

}  // namespace qlm
