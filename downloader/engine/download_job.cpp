#include "engine/download_job.h"

#include <utility>

#include "base/ascii.h"
#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "engine/file_naming.h"
#include "engine/notifications.h"
#include "engine/probe_header.h"
#include "engine/stream_sizes.h"
#include "engine/requests.h"
#include "engine/text_helpers.h"
#include "shell/public_funs.h"

namespace qlm {

std::string SafeTitleFor(std::string_view title) {
  std::string safe = title.empty() ? std::string() : WindowsSafeName(MakeSafeFileName(title));
  return safe.empty() ? std::string("youtube_video") : safe;
}

namespace {

// A file still held open elsewhere goes when the system restarts.
void RemoveNowOrAtReboot(const std::string& path) {
  if (FileExists(path) && !RemoveFile(path)) DeleteOnReboot(path);
}

std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

}  // namespace

TDownJob::TDownJob(const TJobInfo& info, std::uint8_t quality)
    : serial_(NextSerial()), quality_(quality) {
  info_.Folder = info.Folder;
  if (!info_.Folder.empty() && !DirectoryExists(info_.Folder)) CreateFolders(info_.Folder);
  info_.Url = info.Url;
  info_.ThumbnailFile = info.ThumbnailFile;
  info_.Title = BoundedText(info.Title, kMaxTitleBytes);
  info_.FileName = info.FileName;
  info_.Duration = info.Duration;  // shown until the resolution brings its own
  preferredFormat_ = info.Format;
  askQuality_ = info.AskQuality;
  askedWithRequest_ = info.AskQuality && !info.FromSavedList;
  if (!info.DataFile.empty() && !info.FileName.empty() && FileExists(info.DataFile)) {
    info_.TempFile = info.DataFile;
    info_.Extension = info.Extension;
    info_.Received = info.Received;
    info_.ContentLength = info.Size;
    info_.PercentDone =
        info.Size > 0 ? static_cast<double>(info.Received) * 100.0 / static_cast<double>(info.Size)
                      : 0.0;
    continueData_ = true;
  }
  if (info.LeftStatus == jsPaused || info.LeftStatus == jsFailed) {
    status_ = info.LeftStatus;
    errorCode_ = info.ErrorCode;
    errorText_ = BoundedText(info.ErrorText, kMaxErrorTextBytes);
  }
  info_.VideoId = !info.VideoId.empty() ? info.VideoId
                  : !info.Url.empty()   ? ExtractVideoId(info.Url)
                                        : std::string();
  downloader_.OnRequestDone = [this](net::DownloadEnd end, int code, const std::string& text) {
    DownloaderRequestDone(end, code, text);
  };
  downloader_.OnShowStats = [this] { DownloaderShowStats(); };
}

TDownJob::~TDownJob() {
  destroying_ = true;
  if (busy_) Cancel();
  cancelWork_ = true;
  infoClient_.Abort();
  probeClient_.Abort();
  WaitForWorker();
  downloader_.OnRequestDone = nullptr;
  downloader_.OnShowStats = nullptr;
  downloader_.ReleaseFileStream();
  DeleteTempFiles();
}

const TDownloadURLInfo* TDownJob::Current() const {
  return currentStream_ && *currentStream_ < streams_.size() ? &streams_[*currentStream_] : nullptr;
}

void TDownJob::Post(std::uintptr_t code) {
  if (notifyWindow_)
    platform::PostMessageTo(notifyWindow_, WM_DOWNLOADNOTIFY, code,
                            static_cast<std::intptr_t>(serial_));
}

void TDownJob::SetStatus(TJobStatus status) {
  status_ = status;
  busy_ = IsBusyStatus(status);
  if (destroying_) return;
  if (status != jsCompleted) {
    if (onStatusChange_) onStatusChange_(*this);
  } else if (onCompleted_ && !removeRequested_) {
    onCompleted_(*this);
  }
}

void TDownJob::Step(TJobStep step) {
  if (step_ && !destroying_) step_(*this, step);
}

void TDownJob::Fail(std::int32_t code, std::string text) {
  errorCode_ = code;
  errorText_ = BoundedText(text, kMaxErrorTextBytes);
  SetStatus(jsFailed);
}

// ---------------------------------------------------------------- resolution

void TDownJob::BeginResolve() {
  if (destroying_ || !IsStartable(status_)) return;
  previousStatus_ = status_;
  WaitForWorker();  // the last one has ended and its result was taken
  work_ = TResolveWork{};
  work_.Url = info_.Url;
  work_.VideoId = info_.VideoId;
  work_.Title = info_.Title;
  work_.ThumbnailUrl = info_.ThumbnailUrl;
  work_.ThumbnailFile = info_.ThumbnailFile;
  work_.Duration = info_.Duration;
  work_.Streams = streams_;
  work_.CurrentStream = currentStream_;
  work_.Attempt = attempt_;
  work_.PreviousStatus = previousStatus_;
  work_.Quality = quality_;
  work_.ProxyInfo = proxyInfo_;
  work_.CanResume = !TrimBlanks(info_.TempFile).empty() && !TrimBlanks(info_.FileName).empty();
  work_.PreferredFormat = preferredFormat_;
  work_.ContinueData = continueData_;
  cancelWork_ = false;
  work_.Cancel = &cancelWork_;
  SetStatus(jsAnalyzing);
  workPending_ = true;
  worker_ = std::thread([this] {
    workEnd_ = RunResolution(work_, infoClient_, removeRequested_);
    Post(DN_RESOLVED);  // the worker's last touch of the job
  });
}

void TDownJob::WaitForWorker() {
  if (worker_.joinable()) worker_.join();
}

bool TDownJob::TakeWorkResults() {
  if (!workPending_) return false;
  workPending_ = false;
  const bool changed = info_.Title != work_.Title || info_.Duration != work_.Duration ||
                       info_.ThumbnailFile != work_.ThumbnailFile;
  info_.VideoId = std::move(work_.VideoId);
  info_.Title = std::move(work_.Title);
  info_.ThumbnailUrl = std::move(work_.ThumbnailUrl);
  info_.ThumbnailFile = std::move(work_.ThumbnailFile);
  info_.Duration = work_.Duration;
  streams_ = std::move(work_.Streams);
  currentStream_ = work_.CurrentStream;
  attempt_ = work_.Attempt;
  return changed;
}

void TDownJob::StopResolution() {
  cancelWork_ = true;
  infoClient_.Abort();
  WaitForWorker();
  TakeWorkResults();
}

void TDownJob::ResolutionEnded() {
  if (destroying_ || !workPending_) return;
  WaitForWorker();
  const bool changed = TakeWorkResults();
  if (changed && onChanged_) onChanged_(*this);
  if (removeRequested_ || workEnd_ == TResolveEnd::Removed) return FinishRemoval();
  if (workEnd_ == TResolveEnd::Failed) return Fail(work_.ErrorCode, work_.ErrorText);
  if (status_ == jsStopping) return SetStatus(jsPaused);  // stopped while analysing
  preferredFormat_ = 0;  // chosen: from here on the job's own choices rule
  if (std::exchange(continueData_, false) && workEnd_ == TResolveEnd::Resume)
    rangeCapable_ = FileExists(info_.TempFile + ".Status");  // it served ranges last run
  if (std::exchange(askQuality_, false) && !streams_.empty() && choiceNeeded_) {
    awaitingChoice_ = true;  // whatever data an earlier stream left is not continued
    if (choiceNeeded_(*this)) return;
    awaitingChoice_ = false;
  }
  if (workEnd_ == TResolveEnd::Resume)
    ResumeDownload();
  else
    Probe();
}

void TDownJob::Choose(std::size_t index, const std::string& fileName) {
  if (!awaitingChoice_ || destroying_ || index >= streams_.size()) return;
  awaitingChoice_ = false;
  askedWithRequest_ = false;
  currentStream_ = index;
  attempt_ = 1;
  if (!fileName.empty()) {
    const std::size_t cut = fileName.find_last_of("\\/");
    const std::string folder =
        cut == std::string::npos ? info_.Folder : fileName.substr(0, cut + 1);
    const std::string name =
        WindowsSafeName(cut == std::string::npos ? fileName : fileName.substr(cut + 1));
    if (!name.empty()) {
      info_.Folder = folder;
      info_.Extension = ExtensionOf(name);
      info_.SafeTitle = name.substr(0, name.size() - info_.Extension.size());
      info_.FileName = folder + name;
      nameChosen_ = true;
    }
  } else {
    info_.FileName.clear();  // named from the title, with the chosen stream's extension
    info_.Extension.clear();
    nameChosen_ = false;
  }
  Probe();
}

bool TDownJob::DeclineChoice() {
  if (!awaitingChoice_ || destroying_) return false;
  // The choice came with the request for the download: there is nothing to go back to. It
  // still waits, so that its removal has nothing in flight to wait for.
  if (std::exchange(askedWithRequest_, false)) return true;
  awaitingChoice_ = false;
  // Back as it was before it asked (a failed one with its reason); one that was never
  // started stays stopped rather than asking again at once.
  SetStatus(previousStatus_ == jsNew ? jsPaused : previousStatus_);
  return false;
}

void TDownJob::Remove() {
  removeRequested_ = true;
  if (std::exchange(awaitingChoice_, false)) return FinishRemoval();  // nothing in flight
  if (!busy_) {
    DeleteTempFiles();
    Post(DN_REMOVE);
  } else {
    Cancel();
  }
}

void TDownJob::Cancel() {
  if (!busy_) return;
  // The transfer starts before its first bytes make the status "downloading": it is aborted
  // whatever the status says.
  if (downloader_.Running()) return downloader_.Abort();
  if (status_ == jsAnalyzing) {
    cancelWork_ = true;
    infoClient_.Abort();
    probeClient_.Abort();
  } else {
    downloader_.Abort();
  }
}

void TDownJob::FinishRemoval() {
  busy_ = false;
  destroying_ = true;
  DeleteTempFiles();
  Post(DN_REMOVE);
}

void TDownJob::DeleteTempFiles() {
  // While a finish is being recorded its state file is what proves the data was fetched.
  if (info_.TempFile.empty() || keepFiles_ || finishing_) return;
  const std::string files[] = {info_.TempFile + ".Status", info_.TempFile};
  for (const std::string& f : files) {
    if (keepDataFile_ && f == info_.TempFile) continue;
    RemoveNowOrAtReboot(f);
  }
}

// ---------------------------------------------------------------- transfer

void TDownJob::Probe() {
  if (!Current() || probeClient_.AsyncBusy()) return;
  rangeCapable_ = false;
  net::HttpRequest request;
  request.url = Current()->Url;
  request.head = true;
  request.range = {{0, 1}};
  request.userAgent = std::string(kServiceUserAgent);
  ApplyProxy(request, proxyInfo_);
  probeClient_.StartAsync(
      request, {[this](const std::string& line) {
                  // A name the user chose is the file's name: the server changes nothing of it.
                  if (!destroying_ && Current() && !nameChosen_)
                    ApplyProbeHeader(line, info_, Current()->Extension);
                },
                [this](const std::string& url) {
                  if (!destroying_ && currentStream_ && *currentStream_ < streams_.size())
                    streams_[*currentStream_].Url = url;
                },
                [this](const net::HttpResponse& r) { ProbeDone(r); }});
}

void TDownJob::ProbeDone(const net::HttpResponse& response) {
  if (destroying_) return;
  if (removeRequested_) return FinishRemoval();
  if (response.failed) {
    const int error = response.status;
    if (error == net::errors::kCancelled || error == 204 || status_ == jsStopping)
      return SetStatus(jsPaused);
    std::string text = NetworkErrorText(error);
    return Fail(error, text.empty() ? response.reason : text);
  }
  if (status_ == jsStopping) return SetStatus(jsPaused);
  if (info_.Folder.empty()) info_.Folder = ProgramFolder();
  if (info_.FileName.empty()) NameFromTitle(info_, Current() ? Current()->Extension : "");
  rangeCapable_ = response.Header("Content-Length") == "2";
  // "bytes 0-1/<total>": the size, for the choice of connections (the choose dialog's rule).
  probedSize_ = rangeCapable_ ? ProbedTotal(response).value_or(-1) : -1;
  StartDownload();
}

bool TDownJob::OpenDataFile(platform::WritableFile::Mode mode) {
  auto file = std::make_unique<platform::WritableFile>();
  if (!file->Open(info_.TempFile, mode)) {
    Fail(0, net::WriteFailure(*file));
    return false;
  }
  downloader_.FileStream = std::move(file);
  return true;
}

void TDownJob::StartDownload() {
  if (!Current()) return;
  if (downloader_.FileStream) downloader_.Discard();  // an older transfer must not finish this
  ApplyProxy(downloader_.Proxy, proxyInfo_);
  const bool split = rangeCapable_ && probedSize_ >= kMinSplitBytes && connectionBudget_;
  downloader_.PartCount = split ? connectionBudget_(*this) : 1;
  // A new try starts from nothing: this job's leftovers of an earlier one are deleted first,
  // so they neither stay behind nor make the target name look taken.
  DeleteTempFiles();
  info_.TempFile.clear();
  info_.FileName = UniqueTargetName(info_.FileName, info_.Folder, info_.SafeTitle, info_.Extension);
  info_.TempFile = info_.FileName + ".bkd";
  info_.Received = 0;
  info_.PercentDone = 0;
  // The probe's total is the stream's: the row says its length from the start.
  info_.ContentLength = probedSize_;
  dataWhole_ = false;
  // The saved list names the data file before the file exists, so a crash in the first
  // second finds it named (and continues it, or starts it again under the same name).
  if (rowChanged_) rowChanged_(*this);
  downloader_.URL = Current()->Url;
  downloader_.StreamIdentity = StreamIdentity();
  downloader_.StateFileName =
      rangeCapable_ ? std::string(TrimBlanks(info_.TempFile)) + ".Status" : std::string();
  if (!OpenDataFile(platform::WritableFile::Mode::Truncate)) return;
  Step(TJobStep::DataFileCreated);
  if (!downloader_.Start()) {
    downloader_.FileStream.reset();
    Fail(0, std::string(kNoDownloadObjectText));
  }
}

void TDownJob::ResumeDownload() {
  ApplyProxy(downloader_.Proxy, proxyInfo_);
  if (downloader_.FileStream) downloader_.Discard();  // an older transfer must not finish this
  downloader_.StateFileName = std::string(TrimBlanks(info_.TempFile)) + ".Status";
  if (Current()) downloader_.URL = Current()->Url;
  downloader_.StreamIdentity = StreamIdentity();
  if (!OpenDataFile(platform::WritableFile::Mode::Keep)) return;
  const bool resume =
      FileExists(downloader_.StateFileName) && (downloader_.PartCount != 1 || rangeCapable_);
  if (!(resume ? downloader_.Resume() : downloader_.Start())) {
    downloader_.FileStream.reset();
    Fail(0, std::string(kNoDownloadObjectText));
  }
}

std::int32_t TDownJob::Format() const {
  return Current() ? Current()->Itag : preferredFormat_;
}

std::string TDownJob::StreamIdentity() const {
  const TDownloadURLInfo* stream = Current();
  return stream && !info_.VideoId.empty() ? info_.VideoId + "/" + std::to_string(stream->Itag)
                                          : std::string();
}

void TDownJob::KeepForNextRun() {
  if (downloader_.Running()) {
    downloader_.PauseAndWait();
    const net::DownloadStats s = downloader_.Stats();
    info_.Received = s.received;
    if (s.contentLength >= 0) info_.ContentLength = s.contentLength;
  }
  downloader_.ReleaseFileStream();
  // Only data a state file describes can be continued; anything else starts again anyway.
  keepFiles_ = !removeRequested_ && status_ != jsCompleted && !info_.TempFile.empty() &&
               FileExists(info_.TempFile) && FileExists(info_.TempFile + ".Status");
}

void TDownJob::Stop() {
  // Only work in flight can be stopped; an ended job stays as it ended.
  if (status_ == jsPaused || status_ == jsShownAsPaused || status_ == jsStopping ||
      status_ == jsCompleted || status_ == jsFailed || status_ == jsShownAsFailed)
    return;
  if (std::exchange(awaitingChoice_, false)) return SetStatus(jsPaused);  // nothing in flight
  const TJobStatus old = status_;
  SetStatus(jsStopping);
  if (busy_ && probeClient_.AsyncBusy()) probeClient_.Abort();
  if (busy_ && (old == jsDownloading || downloader_.Running())) {
    if (rangeCapable_)
      downloader_.Pause();
    else
      downloader_.Abort();
    downloader_.ReleaseFileStream();
  }
  info_.Speed = {};
}

void TDownJob::DownloaderShowStats() {
  if (destroying_ || removeRequested_) return;
  const net::DownloadStats s = downloader_.Stats();
  const bool lengthLearned = info_.ContentLength < 0 && s.contentLength >= 0;
  info_.Received = s.received;
  if (s.contentLength >= 0) info_.ContentLength = s.contentLength;
  info_.ElapsedTime = s.elapsed;
  info_.PercentDone = s.percentDone;
  info_.Speed = s.speed;
  if (lengthLearned && rowChanged_) rowChanged_(*this);
  if (!s.bodyArrived) return;  // connected, but nothing of the stream yet
  if (status_ == jsAnalyzing) SetStatus(jsDownloading);
  if (onProgress_) onProgress_(*this);
}

void TDownJob::DownloaderRequestDone(net::DownloadEnd end, int code, const std::string& text) {
  downloader_.FileStream.reset();
  if (destroying_) return;
  const net::DownloadStats s = downloader_.Stats();
  info_.Speed = {};
  info_.Received = s.received;  // what the data file holds now
  if (s.contentLength >= 0) info_.ContentLength = s.contentLength;
  if (end == net::DownloadEnd::Completed) {
    info_.PercentDone = s.percentDone;
    if (FileExists(info_.FileName)) {  // appeared meanwhile: never replace another file
      const std::string wanted = info_.FileName;
      info_.FileName = FirstFreeName(
          wanted, [&](int n) { return NumberedName(wanted, n); },
          [](const std::string& path) { return !FileExists(path); });
    }
    // The row says the data is whole, how long it is and the name it takes, before the rename:
    // a restart after a crash at any moment finishes or lists it without fetching it again
    // (a stream of unknown length is as long as what was written).
    if (info_.ContentLength < 0) info_.ContentLength = s.received;
    dataWhole_ = true;
    if (rowChanged_) rowChanged_(*this);
    Step(TJobStep::DataComplete);
    if (!RenameFile(info_.TempFile, info_.FileName)) {
      dataWhole_ = false;
      if (!FileExists(info_.TempFile))  // its folder went away meanwhile: no data to keep
        return Fail(0, "The finished download could not be moved to \"" + info_.FileName +
                           "\": its data file \"" + info_.TempFile + "\" is gone.");
      // Keep the only copy of the data rather than report a file that is not there.
      keepDataFile_ = true;
      return Fail(0, "The finished download could not be moved to \"" + info_.FileName +
                         "\"; its data stays in \"" + info_.TempFile + "\".");
    }
    // The file is under its name; the owner records it and the manager writes the saved
    // list without it, and only then does the state file go (each step safe to die after).
    Step(TJobStep::Renamed);
    finishing_ = true;
    SetStatus(jsCompleted);
    finishing_ = false;
    Step(TJobStep::ListsWritten);
    const std::string stateFile = info_.TempFile + ".Status";
    RemoveNowOrAtReboot(stateFile);
    Step(TJobStep::StateDeleted);
    // A removal asked for while the last bytes arrived: the file stays, the job goes.
    if (removeRequested_ && !destroying_) FinishRemoval();
    return;
  }
  if (removeRequested_) return FinishRemoval();
  // The bytes that came after the last report count in the figure a stopped row shows.
  if (s.contentLength > 0) info_.PercentDone = s.percentDone;
  if (end == net::DownloadEnd::Failed) {
    if (RenewAddress(code)) return;
    return Fail(code, text);
  }
  SetStatus(jsPaused);
}

bool TDownJob::RenewAddress(int code) {
  // Services sign stream addresses for a while; one that stopped working mid-way (refused, or
  // gone) is asked for again rather than the bytes thrown away. Again only after progress, so
  // an address that keeps failing ends as a failure.
  const bool expired = code == 403 || code == 410 || code == net::errors::kCannotConnect;
  if (!expired || !Current() || !rangeCapable_ || status_ == jsStopping || removeRequested_ ||
      info_.Received <= receivedAtRenewal_ || !FileExists(info_.TempFile + ".Status"))
    return false;
  receivedAtRenewal_ = info_.Received;
  // The same stream from fresh addresses, continued from its state (the service's answer
  // decides: a stream it no longer offers starts the next one from byte 0).
  preferredFormat_ = Current()->Itag;
  continueData_ = true;
  currentStream_.reset();
  streams_.clear();
  attempt_ = 1;
  status_ = jsPaused;  // no event: the row goes on to "analysing" at once
  BeginResolve();
  return true;
}

}  // namespace qlm
