// TDownJob: one video the user wants on disk. This file holds its data and the requests that
// resolve it (metadata, thumbnail, video info); the transfer and the manager build on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/stream_map.h"
#include "net/http_client.h"
#include "platform/message_window.h"
#include "shell/download_config.h"

namespace qlm {

// A download request as the pages hand it on; copied by value.
struct TJobInfo {
  std::string Url;
  std::string Folder;
  std::int32_t Duration = 0;
  std::string Title;
  std::string FileName;
  std::string VideoId;
  std::string ThumbnailFile;
};

struct TDownloadInfo {
  std::string Url;
  std::string VideoId;
  std::string Title;
  std::string FileName;
  std::string TempFile;
  std::string SafeTitle;
  double Speed = 0;
  std::string Extension;
  std::string Folder;
  std::string ThumbnailUrl;
  std::string ThumbnailFile;
  std::int32_t Duration = 0;
  std::int64_t ContentLength = 0;
  std::int64_t Received = 0;
  double ElapsedTime = 0;
  double PercentDone = 0;
};

// TJobStatus values.
namespace job_status {
inline constexpr std::uint8_t jsNew = 0;
inline constexpr std::uint8_t jsAnalyzing = 1;
inline constexpr std::uint8_t jsPaused = 2;
inline constexpr std::uint8_t jsCompleted = 3;
inline constexpr std::uint8_t jsFailed = 5;
inline constexpr std::uint8_t jsDownloading = 6;
inline constexpr std::uint8_t jsWaiting = 8;
inline constexpr std::uint8_t jsStopping = 9;
}  // namespace job_status

inline constexpr std::string_view kNoVideoInfoText = "Can not get video info.";

class TDownJob {
 public:
  TDownJob(const TJobInfo& info, std::uint8_t quality);
  virtual ~TDownJob() = default;
  TDownJob(const TDownJob&) = delete;
  TDownJob& operator=(const TDownJob&) = delete;

  platform::WindowId NotifyWindow = 0;
  std::int32_t Index = -1;
  StreamList Streams;
  std::optional<std::size_t> CurrentStream;  // index into Streams
  TDownloadInfo Info;
  bool Destroying = false;
  std::uint8_t Quality = 0;
  net::HttpClient InfoClient;
  TProxyInfo ProxyInfo;
  std::int32_t ErrorCode = 0;
  std::string ErrorText;
  std::uint8_t Status = job_status::jsNew;

  const TDownloadURLInfo* Current() const {
    return CurrentStream && *CurrentStream < Streams.size() ? &Streams[*CurrentStream] : nullptr;
  }

  struct FetchResult {
    std::int32_t status = 0;
    std::string body;
  };
  // Blocking GET through the job's InfoClient and proxy; a failure's text goes to ErrorText.
  FetchResult FetchText(const std::string& url);
  // The video-info request: fills Streams and CurrentStream, or fails the job.
  void FetchStreams();
  // The video-entry request: Title, ThumbnailUrl and (when unknown) Duration.
  void FetchVideoEntry();
  std::string DownloadThumbnail(std::string_view url);
  void ClearStreams();

  // Sends WM_DOWNLOADNOTIFY with `code` and Index to NotifyWindow (waits when `wait`).
  void Notify(std::uintptr_t code, bool wait);
  // Fails with a code and a text: Status 5 and DN_STATUS.
  void Fail(std::int32_t code, std::string text);
};

}  // namespace qlm
