// A job's resolution: from a watch URL to the video's metadata, thumbnail and streams, with
// the stream to try chosen. It runs on the job's worker thread on a record of its own (copied
// from the job when it starts, handed back whole when it ends), so the worker shares nothing
// with the user-interface thread but the HTTP client it may be aborted through.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/job_status.h"
#include "engine/stream_map.h"
#include "net/http_client.h"
#include "shell/download_config.h"

namespace qlm {

inline constexpr std::string_view kNoVideoInfoText = "Can not get video info.";
inline constexpr std::string_view kBadVideoIdText =
    "The address does not name a video (it has no identifier made of a video's characters).";

struct TResolveWork {
  std::string Url;
  std::string VideoId;
  std::string Title;
  std::string ThumbnailUrl;
  std::string ThumbnailFile;
  std::int32_t Duration = 0;
  StreamList Streams;
  std::optional<std::size_t> CurrentStream;  // index into Streams
  std::int32_t Attempt = 1;                  // 1-based count of streams tried
  TJobStatus PreviousStatus = jsNew;         // the job's status when the resolution began
  std::uint8_t Quality = 0;                  // 0 best quality, else small size
  TProxyInfo ProxyInfo;
  bool CanResume = false;  // a paused job that has named its data and target files
  // The stream's format number from an earlier run (0: none); taken when still offered.
  std::int32_t PreferredFormat = 0;
  // Restored with data on disk: continue it when the same format is chosen again.
  bool ContinueData = false;
  // Set by the owner to end the work: no request starts after it (one in flight is aborted
  // through the client).
  const std::atomic<bool>* Cancel = nullptr;
  bool Cancelled() const { return Cancel && Cancel->load(); }

  // The outcome of a failed step.
  bool Failed = false;
  std::int32_t ErrorCode = 0;
  std::string ErrorText;

  const TDownloadURLInfo* Current() const {
    return CurrentStream && *CurrentStream < Streams.size() ? &Streams[*CurrentStream] : nullptr;
  }
};

enum class TResolveEnd {
  Probe,    // a stream is chosen: probe it and download from the start
  Resume,   // a paused job: continue its data file
  Failed,   // ErrorCode and ErrorText of the work tell why
  Removed,  // the job's removal was asked for meanwhile
};

// The whole resolution, in order: a full one (metadata, thumbnail, video info, choice by
// quality) on the first try and every third, otherwise the next stream after a failure.
// `removeRequested` is looked at between the steps.
TResolveEnd RunResolution(TResolveWork& work, net::HttpClient& client,
                          const std::atomic<bool>& removeRequested);

// The steps, each on its own (the same rules as inside RunResolution).
void PrepareMetadata(TResolveWork& work, net::HttpClient& client);
// The video entry: title (cleaned up), the 90-pixel thumbnail's address, the duration when
// not known. False when the request failed (ErrorCode keeps its status).
bool FetchVideoEntry(TResolveWork& work, net::HttpClient& client);
// The video info: the streams, and the one chosen by Quality.
void FetchStreams(TResolveWork& work, net::HttpClient& client);
// The first stream other than the current one whose position is at least Attempt.
void NextStream(TResolveWork& work);

}  // namespace qlm
