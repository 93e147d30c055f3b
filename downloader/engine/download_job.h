// TDownJob: one video the user wants on disk — what is known about it, its streams, the
// transfer with its progress, its status and its last error.
//
// Everything a page reads (Info(), Status(), ErrorCode(), ErrorText(), Current()) is written
// on the user-interface thread only: the resolution runs on a worker over a record of its own
// (job_resolution.h) and hands its results back when it ends. The job tells its manager of
// every change directly, through the events the manager binds.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "base/transfer_units.h"
#include "engine/job_resolution.h"
#include "engine/job_status.h"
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
  // A download read back from the saved list: the data it kept on disk and its stream, so
  // that it continues where it stopped, and the status the user left it in.
  std::string DataFile;
  std::int32_t Format = 0;  // the stream's format number
  std::string Extension;
  std::int64_t Received = 0;
  std::int64_t Size = -1;
  TJobStatus LeftStatus = jsNew;  // jsPaused or jsFailed keep the job from starting
  std::int32_t ErrorCode = 0;
  std::string ErrorText;
  // The user chooses the stream, the name and the folder once the streams are known.
  bool AskQuality = false;
  bool FromSavedList = false;  // read back from the saved list (not asked for in this run)
};

struct TDownloadInfo {
  std::string Url;
  std::string VideoId;
  std::string Title;
  std::string FileName;
  std::string TempFile;
  std::string SafeTitle;
  TransferRate Speed;  // over the downloader's last report interval
  std::string Extension;
  std::string Folder;
  std::string ThumbnailUrl;
  std::string ThumbnailFile;
  std::int32_t Duration = 0;
  std::int64_t ContentLength = -1;  // -1 until the server has told the size
  std::int64_t Received = 0;
  ElapsedDays ElapsedTime{0};
  double PercentDone = 0;
};

inline constexpr std::string_view kNoDownloadObjectText = "Can not create download object.";
// A stream this long or longer is fetched over several connections (when its server serves
// ranges); a shorter one gains nothing from them.
inline constexpr std::int64_t kMinSplitBytes = 4 << 20;

class TDownloadManager;

// A title as a file name: safe for Windows, "youtube_video" when nothing of it is left.
std::string SafeTitleFor(std::string_view title);

class TDownJob {
 public:
  TDownJob(const TJobInfo& info, std::uint8_t quality);
  ~TDownJob();  // aborts what is in flight, waits for the worker, deletes partial files
  TDownJob(const TDownJob&) = delete;
  TDownJob& operator=(const TDownJob&) = delete;

  // Read-only face (user-interface thread).
  std::uint64_t Serial() const { return serial_; }  // identity; never reused in a run
  std::int32_t Index() const { return index_; }     // position in the manager's list
  const TDownloadInfo& Info() const { return info_; }
  TJobStatus Status() const { return status_; }
  std::int32_t ErrorCode() const { return errorCode_; }
  const std::string& ErrorText() const { return errorText_; }
  const TDownloadURLInfo* Current() const;  // the stream being tried; null before the choice
  bool RemoveRequested() const { return removeRequested_; }
  bool RangeCapable() const { return rangeCapable_; }
  // The format number of the stream tried (or, before a choice, the one of an earlier run).
  std::int32_t Format() const;
  // Connections its transfer uses (when it runs).
  int Connections() const { return downloader_.PartCount; }
  // The streams of its last resolution, and whether it waits for the user's choice of one.
  const StreamList& Streams() const { return streams_; }
  std::optional<std::size_t> CurrentIndex() const { return currentStream_; }
  bool AwaitingChoice() const { return awaitingChoice_; }
  // Every byte of the stream is in the data file, which is about to take the final name.
  bool DataWhole() const { return dataWhole_; }

  // The next resolution asks the user (through the manager) instead of choosing by the
  // preference: the job waits, analysing, until Choose or DeclineChoice.
  void AskQualityNext() {
    askQuality_ = true;
    askedWithRequest_ = false;
  }
  // Downloads stream `index` into `fileName` (a full path; empty: named from the title in
  // its folder as usual). The program's naming rules still apply: the name is made safe, and a
  // name taken by another file or download gets its "(n)".
  void Choose(std::size_t index, const std::string& fileName);
  // The user did not choose: the job goes back to the status it had before it asked (a
  // failed one with its reason; one never started, paused). True, changing nothing, when the
  // choice came with the request for the download (not from the saved list): its owner
  // removes it.
  bool DeclineChoice();

  // Starts a resolution from a startable status (IsStartable); otherwise does nothing.
  void BeginResolve();
  // The user removes the job: work in flight is aborted, partial files are deleted, and the
  // manager drops the job when that has finished.
  void Remove();
  // The user stops a running download (status jsStopping, then jsPaused); a job that has
  // ended (completed, failed, paused) stays as it is.
  void Stop();
  // The program ends: a running transfer is paused (its state file written) and the data and
  // state files stay for the next run when they can be continued; otherwise they go.
  void KeepForNextRun();

 private:
  friend class TDownloadManager;

  // Wiring used by the manager.
  void SetWaiting() { status_ = jsWaiting; }  // no event: the manager's queueing
  void ResolutionEnded();                     // the worker's result arrived
  // A transfer failed with `code`: when its address expired mid-way, fresh addresses are
  // asked for and the same stream continues from its data (true); otherwise false.
  bool RenewAddress(int code);
  void StopResolution();   // ends a running resolution and waits for it
  bool TakeWorkResults();  // true when title, duration or thumbnail changed

  void SetStatus(TJobStatus status);  // and tells the manager
  void Step(TJobStep step);
  void Fail(std::int32_t code, std::string text);
  void Cancel();
  void FinishRemoval();
  void DeleteTempFiles();
  void Post(std::uintptr_t code);
  void WaitForWorker();

  void Probe();
  void ProbeDone(const net::HttpResponse& response);
  void StartDownload();
  void ResumeDownload();
  std::string StreamIdentity() const;
  bool OpenDataFile(platform::WritableFile::Mode mode);
  void DownloaderShowStats();
  void DownloaderRequestDone(net::DownloadEnd end, int code, const std::string& text);

  const std::uint64_t serial_;
  std::int32_t index_ = -1;
  platform::WindowId notifyWindow_ = 0;
  std::uint8_t quality_ = 0;
  TProxyInfo proxyInfo_;
  TDownloadInfo info_;
  StreamList streams_;
  std::optional<std::size_t> currentStream_;
  std::int32_t attempt_ = 1;
  TJobStatus status_ = jsWaiting;
  TJobStatus previousStatus_ = jsNew;
  std::int32_t errorCode_ = 0;
  std::string errorText_;
  bool busy_ = false;
  bool destroying_ = false;
  bool rangeCapable_ = false;
  bool keepDataFile_ = false;     // the only copy of a finished download that could not be moved
  bool keepFiles_ = false;        // data and state stay for the next run
  bool continueData_ = false;     // restored with data on disk: continue it if the stream fits
  bool finishing_ = false;        // a completion is being recorded: its state file stays
  bool dataWhole_ = false;        // every byte is in the data file (the rename comes next)
  std::int64_t probedSize_ = -1;  // the stream's length as the probe's range told it
  std::int64_t receivedAtRenewal_ = 0;  // the data's length when its address was last renewed
  std::int32_t preferredFormat_ = 0;
  std::atomic<bool> removeRequested_{false};
  bool askQuality_ = false;        // the next resolution's end waits for the user's choice
  bool awaitingChoice_ = false;    // it waits now
  bool nameChosen_ = false;        // the user named the file: the server's name does not apply
  bool askedWithRequest_ = false;  // the coming choice came with the request for the download

  std::function<void(TDownJob&)> onStatusChange_;
  std::function<void(TDownJob&)> onProgress_;
  std::function<void(TDownJob&)> onCompleted_;
  std::function<void(TDownJob&)> onChanged_;
  std::function<int(const TDownJob&)> connectionBudget_;
  // Hands the choice to the user; false when nobody asks (the preference's choice stands).
  std::function<bool(TDownJob&)> choiceNeeded_;
  // The saved row must be written now: the data file is named (before it exists), the
  // stream's length became known, or the data is whole under its final name-to-be (before
  // the rename).
  std::function<void(TDownJob&)> rowChanged_;
  std::function<void(TDownJob&, TJobStep)> step_;

  net::HttpClient infoClient_;
  net::HttpClient probeClient_;
  net::MultipartHttpDownloader downloader_;
  // The worker and its record: written by the worker while it runs, read here only after
  // it has been joined.
  std::thread worker_;
  TResolveWork work_;
  TResolveEnd workEnd_ = TResolveEnd::Failed;
  bool workPending_ = false;  // a worker was started and its results are not taken yet
  std::atomic<bool> cancelWork_{false};
};

}  // namespace qlm
