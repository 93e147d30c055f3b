// TDownJob: one video the user wants on disk. This file holds its data and the requests that
// resolve it (metadata, thumbnail, video info); the transfer and the manager build on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <string_view>

#include "engine/stream_map.h"
#include "net/http_client.h"
#include "net/multipart_downloader.h"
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

inline constexpr std::string_view kNoDownloadObjectText = "Can not create download object.";

// TDownJob: its data, its resolution on a worker thread, the probe and the transfer. It talks
// to the download manager only through WM_DOWNLOADNOTIFY; the lParam of every notification
// is the job's Serial (its identity survives renumbering).
class TDownJob {
 public:
  TDownJob(const TJobInfo& info, std::uint8_t quality);
  virtual ~TDownJob();
  TDownJob(const TDownJob&) = delete;
  TDownJob& operator=(const TDownJob&) = delete;

  const std::uint64_t Serial;
  platform::WindowId NotifyWindow = 0;
  std::int32_t Index = -1;
  StreamList Streams;
  std::optional<std::size_t> CurrentStream;  // index into Streams
  TDownloadInfo Info;
  std::atomic<bool> Destroying{false};
  std::uint8_t Quality = 0;
  net::MultipartHttpDownloader Downloader;
  net::HttpClient ProbeClient;
  net::HttpClient InfoClient;
  TProxyInfo ProxyInfo;
  std::int32_t ErrorCode = 0;
  std::string ErrorText;
  // Written by the resolution thread too; published last, after the code and text it explains.
  std::atomic<std::uint8_t> Status{job_status::jsWaiting};
  std::uint8_t PreviousStatus = 0;
  bool Busy = false;
  std::atomic<bool> RemoveRequested{false};
  bool RangeCapable = false;
  std::function<void(TDownJob&)> OnStatusChange;
  std::function<void(TDownJob&)> OnCompleted;
  std::int32_t Attempt = 1;

  const TDownloadURLInfo* Current() const {
    return CurrentStream && *CurrentStream < Streams.size() ? &Streams[*CurrentStream] : nullptr;
  }
  TDownloadURLInfo* Current() {
    return CurrentStream && *CurrentStream < Streams.size() ? &Streams[*CurrentStream] : nullptr;
  }

  // Resolution (main thread starts it; the steps run on the job's worker thread).
  void BeginResolve();
  void PrepareMetadata();
  void NextStream();
  // Handling of DN_STATUS (main thread).
  void StatusChanged(std::uint8_t status);
  void Remove();
  void Cancel();
  // Ends a running resolution early and waits for its thread (main thread; keeps handling
  // messages meanwhile). Afterwards no other thread writes the job's data.
  void StopResolution();
  void DeleteTempFiles();
  void ClearStreams();

  // The requests of the resolution.
  struct FetchResult {
    std::int32_t status = 0;
    std::string body;
  };
  FetchResult FetchText(const std::string& url);
  void FetchStreams();
  void FetchVideoEntry();
  std::string DownloadThumbnail(std::string_view url);

  // The transfer (main thread).
  void Probe();
  void StartDownload(std::int32_t partCount);
  void ResumeDownload();
  void Stop();
  void MakeUniqueFileName(std::string_view suffix);
  void ProbeLocationChange(const std::string& newUrl);
  void ProbeHeaderData(const std::string& line);
  void ProbeRequestDone(int error, const net::HttpResponse& response);
  void DownloaderShowStats();
  void DownloaderRequestDone(int code, const std::string& text);

  // Sends (or posts) WM_DOWNLOADNOTIFY with `code` and Serial to NotifyWindow.
  void Notify(std::uintptr_t code, bool wait);
  // Fails with a code and a text: Status 5 and DN_STATUS.
  void Fail(std::int32_t code, std::string text);

 private:
  void ResolutionThread();
  void FinishRemoval();
  void WaitForResolution();

  std::thread resolveThread_;
  std::atomic<bool> resolveDone_{true};
  bool keepDataFile_ = false;
  bool entryFailed_ = false;  // the video-entry request failed (the job's status 5 follows)  // the
                              // only copy of a finished download that could not be moved
};

}  // namespace qlm
