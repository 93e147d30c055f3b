#include "engine/download_job.h"

#include "base/files.h"
#include "base/ini_file.h"
#include "base/regex.h"
#include "base/text.h"
#include "engine/file_naming.h"
#include "engine/notifications.h"
#include "engine/requests.h"
#include "engine/text_helpers.h"
#include "engine/thumbnail_cache.h"
#include "platform/error_text.h"
#include "platform/ui_loop.h"
#include "shell/public_funs.h"

namespace qlm {
namespace {

std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

std::string ErrorTextOf(int code) {
  std::string text = InternetErrorText(code);
  if (text.empty()) text = platform::SystemErrorMessage(code);
  return text;
}

}  // namespace

using namespace job_status;

TDownJob::TDownJob(const TJobInfo& info, std::uint8_t quality)
    : Serial(NextSerial()), Quality(quality) {
  Info.Folder = info.Folder;
  if (!Info.Folder.empty() && !DirectoryExists(Info.Folder)) CreateFolders(Info.Folder);
  Info.Url = info.Url;
  Info.ThumbnailFile = info.ThumbnailFile;
  Info.Title = info.Title;
  Info.FileName = info.FileName;
  Info.VideoId = !info.VideoId.empty() ? info.VideoId
                 : !info.Url.empty()   ? ExtractVideoId(info.Url)
                                       : std::string();
  Downloader.OnRequestDone = [this](int code, const std::string& text) {
    DownloaderRequestDone(code, text);
  };
  Downloader.OnShowStats = [this] { DownloaderShowStats(); };
}

TDownJob::~TDownJob() {
  Destroying = true;
  if (Busy) Cancel();
  InfoClient.Abort();
  WaitForResolution();
  Downloader.OnRequestDone = nullptr;
  Downloader.OnShowStats = nullptr;
  Downloader.ReleaseFileStream();
  ClearStreams();
  DeleteTempFiles();
}

void TDownJob::StopResolution() {
  InfoClient.Abort();
  WaitForResolution();
}

void TDownJob::WaitForResolution() {
  if (!resolveThread_.joinable()) return;
  // The worker may be waiting in a send to this (UI) thread: keep handling messages.
  if (!resolveDone_ && platform::IsUiThread())
    platform::RunModalLoop([this] { return resolveDone_.load(); });
  resolveThread_.join();
}

void TDownJob::Notify(std::uintptr_t code, bool wait) {
  if (!NotifyWindow) return;
  const auto id = static_cast<std::intptr_t>(Serial);
  if (wait)
    platform::SendMessageTo(NotifyWindow, WM_DOWNLOADNOTIFY, code, id);
  else
    platform::PostMessageTo(NotifyWindow, WM_DOWNLOADNOTIFY, code, id);
}

void TDownJob::Fail(std::int32_t code, std::string text) {
  ErrorCode = code;
  ErrorText = std::move(text);
  Status = jsFailed;
  Notify(DN_STATUS, true);
}

void TDownJob::ClearStreams() {
  Streams.clear();
  CurrentStream.reset();
}

// ---------------------------------------------------------------- resolution

void TDownJob::BeginResolve() {
  PreviousStatus = Status;
  if (Status != jsNew && Status != jsPaused && Status != 4 && Status != jsFailed &&
      Status != jsWaiting)
    return;
  Status = jsAnalyzing;
  Notify(DN_STATUS, true);
  if (resolveThread_.joinable()) resolveThread_.join();  // the last one has ended
  resolveDone_ = false;
  resolveThread_ = std::thread([this] {
    ResolutionThread();
    resolveDone_ = true;
  });
}

void TDownJob::ResolutionThread() {
  if (Attempt >= 3 || static_cast<std::size_t>(Attempt) >= Streams.size()) {
    CurrentStream.reset();
    Attempt = 1;
  }
  if (!CurrentStream) {
    PrepareMetadata();
    if (RemoveRequested) return FinishRemoval();
    if (Status != jsFailed) FetchStreams();
    if (RemoveRequested) return FinishRemoval();
    if (Status == jsFailed) return;
  } else if (PreviousStatus == jsFailed) {
    NextStream();
    if (RemoveRequested) return FinishRemoval();
  }
  if (PreviousStatus == jsPaused && !TrimBlanks(Info.TempFile).empty() &&
      !TrimBlanks(Info.FileName).empty())
    Notify(DN_RESUME, false);
  else
    Notify(DN_PROBE, false);
}

void TDownJob::NextStream() {
  for (std::size_t i = 0; i < Streams.size(); ++i) {
    if (CurrentStream && *CurrentStream == i) continue;
    if (static_cast<std::int32_t>(i + 1) >= Attempt) {
      CurrentStream = i;
      ++Attempt;
      return;
    }
  }
}

void TDownJob::PrepareMetadata() {
  if (Info.Url.empty()) return Fail(0, std::string(kNoVideoInfoText));
  if (Info.VideoId.empty()) Info.VideoId = ExtractVideoId(Info.Url);
  if (Info.VideoId.empty()) return Fail(0, std::string(kNoVideoInfoText));
  entryFailed_ = false;
  if (Info.Title.empty() || Info.ThumbnailUrl.empty() || Info.Duration < 1) {
    ErrorText.clear();
    FetchVideoEntry();
  }
  if (Info.Title.empty() || entryFailed_) {
    if (ErrorText.empty()) ErrorText = std::string(kNoVideoInfoText);
    Status = jsFailed;
    Notify(DN_STATUS, true);
    return;
  }
  if (!Info.ThumbnailUrl.empty() && Info.ThumbnailFile.empty())
    Info.ThumbnailFile = DownloadThumbnail(Info.ThumbnailUrl);
}

void TDownJob::StatusChanged(std::uint8_t status) {
  if (Destroying) return;
  Status = status;
  Busy = !(status == 2 || status == 3 || status == 4 || status == 5 || status == 7 || status == 8);
  if (status != jsCompleted) {
    if (OnStatusChange) OnStatusChange(*this);
  } else if (OnCompleted && !RemoveRequested) {
    OnCompleted(*this);
  }
}

void TDownJob::Remove() {
  RemoveRequested = true;
  if (!Busy) {
    DeleteTempFiles();
    Notify(DN_REMOVE, false);
  } else {
    Cancel();
  }
}

void TDownJob::Cancel() {
  if (!Busy) return;
  if (Status == jsAnalyzing) {
    InfoClient.Abort();
    ProbeClient.Abort();
  } else {
    Downloader.Abort();
  }
}

void TDownJob::FinishRemoval() {
  Busy = false;
  Destroying = true;
  DeleteTempFiles();
  Notify(DN_REMOVE, false);
}

void TDownJob::DeleteTempFiles() {
  if (Info.TempFile.empty()) return;
  const std::string files[] = {Info.TempFile + ".Status", Info.TempFile};
  for (const std::string& f : files) {
    if (keepDataFile_ && f == Info.TempFile) continue;
    if (FileExists(f) && !RemoveFile(f)) DeleteOnReboot(f);
  }
}

// ---------------------------------------------------------------- requests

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
    if (ErrorText.empty()) ErrorText = ErrorTextOf(r.status);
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
  entryFailed_ = (r.status != 200 && r.status != 0) || text.empty();
  if (entryFailed_) return;  // PrepareMetadata sets the text, then the status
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

// ---------------------------------------------------------------- transfer

void TDownJob::Probe() {
  if (!Current() || ProbeClient.AsyncBusy()) return;
  RangeCapable = false;
  net::HttpRequest request;
  request.url = Current()->Url;
  request.head = true;
  request.range = {{0, 1}};
  request.userAgent = std::string(kServiceUserAgent);
  ApplyProxy(request, ProxyInfo);
  ProbeClient.StartAsync(request, {[this](const std::string& line) { ProbeHeaderData(line); },
                                   [this](const std::string& url) { ProbeLocationChange(url); },
                                   [this](const net::HttpResponse& r) {
                                     ProbeRequestDone(r.failed ? r.status : 0, r);
                                   }});
}

void TDownJob::ProbeLocationChange(const std::string& newUrl) {
  if (TDownloadURLInfo* s = Current()) s->Url = newUrl;
}

void TDownJob::ProbeHeaderData(const std::string& line) {
  const std::string lower = ToLowerText(line);
  if (lower.find("video/x-flv") != std::string::npos ||
      lower.find("video/webm") != std::string::npos)
    Info.Extension = ".flv";
  else if (lower.find("video/mp4") != std::string::npos ||
           lower.find("video/3gpp") != std::string::npos)
    Info.Extension = ".mp4";
  const auto at = line.find("filename=");
  if (at == std::string::npos) return;
  std::string name = line.substr(at + 9);
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  // No folder or drive of the server's text reaches the target path.
  name = WindowsSafeName(LastPathComponent(name));
  if (const auto dot = name.rfind('.'); dot != std::string::npos && name.size() - dot == 4)
    Info.Extension = name.substr(dot);
  if (!name.empty() && (Info.FileName.empty() || ToLowerText(Info.Title) == "unknow"))
    Info.FileName = Info.Folder + name;
}

void TDownJob::ProbeRequestDone(int error, const net::HttpResponse& response) {
  if (Destroying) return;
  if (error != 0) {
    if (RemoveRequested) return FinishRemoval();
    if (error == net::errors::kCancelled || error == 204) {
      Status = jsPaused;
    } else {
      Status = jsFailed;
      ErrorCode = error;
      ErrorText = ErrorTextOf(error);
      if (ErrorText.empty()) ErrorText = response.reason;
    }
    Notify(DN_STATUS, true);
    return;
  }
  if (RemoveRequested) return FinishRemoval();
  if (Info.Folder.empty()) Info.Folder = ProgramFolder();
  if (Info.FileName.empty()) {
    Info.SafeTitle =
        Info.Title.empty() ? std::string() : WindowsSafeName(MakeSafeFileName(Info.Title));
    if (Info.SafeTitle.empty()) Info.SafeTitle = "youtube_video";
    if (Info.Extension.empty() && Current()) Info.Extension = Current()->Extension;
    Info.FileName = Info.Folder + Info.SafeTitle + Info.Extension;
  }
  RangeCapable = response.Header("Content-Length") == "2";
  Notify(DN_START, true);
}

void TDownJob::MakeUniqueFileName(std::string_view suffix) {
  // A name is taken by a finished file and also by another job's transfer into it (its
  // ".bkd"): jobs that start together must not write into one data file.
  const auto taken = [&](const std::string& path) {
    return FileExists(path + std::string(suffix)) || FileExists(path + ".bkd");
  };
  if (!taken(Info.FileName)) return;
  std::string base, ext;
  if (!Info.SafeTitle.empty()) {
    base = Info.SafeTitle;
    ext = Info.Extension;
  } else {
    base = FileNameOf(Info.FileName);
  }
  for (int n = 1;; ++n) {
    const std::string candidate = base + "(" + std::to_string(n) + ")" + ext;
    if (!taken(Info.Folder + candidate)) {
      Info.FileName = Info.Folder + candidate;
      return;
    }
  }
}

void TDownJob::StartDownload(std::int32_t partCount) {
  if (!Current()) return;
  if (partCount > 1) RangeCapable = true;
  if (Downloader.FileStream) Downloader.Discard();  // an older transfer must not finish this one
  ApplyProxy(Downloader.Proxy, ProxyInfo);
  Downloader.PartCount = partCount;
  MakeUniqueFileName("");
  std::string data = Info.FileName + ".bkd";
  if (FileExists(data)) RemoveFile(data);
  for (int n = 1; FileExists(data); ++n) data = Info.FileName + "(" + std::to_string(n) + ").bkd";
  Info.TempFile = data;
  Downloader.URL = Current()->Url;
  Downloader.StateFileName =
      RangeCapable ? std::string(TrimBlanks(Info.TempFile)) + ".Status" : std::string();
  auto file = std::make_unique<platform::WritableFile>();
  if (!file->Open(Info.TempFile, platform::WritableFile::Mode::Truncate)) {
    ErrorText = file->Error();
    Status = jsFailed;
    Notify(DN_STATUS, true);
    return;
  }
  Downloader.FileStream = std::move(file);
  if (!Downloader.Start()) {
    Downloader.FileStream.reset();
    Fail(0, std::string(kNoDownloadObjectText));
  }
}

void TDownJob::ResumeDownload() {
  ApplyProxy(Downloader.Proxy, ProxyInfo);
  if (Downloader.FileStream) Downloader.Discard();  // an older transfer must not finish this one
  Downloader.StateFileName = std::string(TrimBlanks(Info.TempFile)) + ".Status";
  if (Current()) Downloader.URL = Current()->Url;
  auto file = std::make_unique<platform::WritableFile>();
  if (!file->Open(Info.TempFile, platform::WritableFile::Mode::Keep)) {
    ErrorText = file->Error();
    Status = jsFailed;
    Notify(DN_STATUS, true);
    return;
  }
  Downloader.FileStream = std::move(file);
  const bool resume =
      FileExists(Downloader.StateFileName) && (Downloader.PartCount != 1 || RangeCapable);
  if (!(resume ? Downloader.Resume() : Downloader.Start())) {
    Downloader.FileStream.reset();
    Fail(0, std::string(kNoDownloadObjectText));
  }
}

void TDownJob::Stop() {
  if (Status == jsPaused || Status == jsStopping) return;
  const std::uint8_t old = Status.load();
  Status = jsStopping;
  Notify(DN_STATUS, true);
  if (Busy && ProbeClient.AsyncBusy()) ProbeClient.Abort();
  if (Busy && old == jsDownloading) {
    if (RangeCapable)
      Downloader.Pause();
    else
      Downloader.Abort();
    Downloader.ReleaseFileStream();
  }
  Info.Speed = 0;
}

void TDownJob::DownloaderShowStats() {
  if (Destroying || RemoveRequested) return;
  const net::DownloadStats s = Downloader.Stats();
  Info.Received = s.received;
  Info.ContentLength = s.contentLength;
  Info.ElapsedTime = s.elapsedDays;
  Info.PercentDone = s.percentDone;
  Info.Speed = s.speed;
  if (Status != jsDownloading) {
    Status = jsDownloading;
    Notify(DN_STATUS, true);
  }
  Notify(DN_NOTIFY_PROGRESS, true);
}

void TDownJob::DownloaderRequestDone(int code, const std::string& text) {
  Downloader.FileStream.reset();
  if (Destroying) return;
  Info.Speed = 0;
  if (code == 200) {
    const net::DownloadStats s = Downloader.Stats();
    Info.Received = s.received;
    Info.PercentDone = s.percentDone;
    if (FileExists(Info.FileName)) {  // appeared meanwhile: never replace another file
      std::string fileName = Info.FileName;
      for (int n = 1; FileExists(fileName); ++n)
        fileName = Info.FileName + "(" + std::to_string(n) + ")";
      Info.FileName = fileName;
    }
    if (!RenameFile(Info.TempFile, Info.FileName)) {
      // Keep the only copy of the data rather than report a file that is not there.
      keepDataFile_ = true;
      Fail(0, "The finished download could not be moved to \"" + Info.FileName +
                  "\"; its data stays in \"" + Info.TempFile + "\".");
      return;
    }
    Status = jsCompleted;
    Notify(DN_STATUS, true);
    return;
  }
  if (RemoveRequested) return FinishRemoval();
  // 503 and 204 mean "stopped" only when the user asked for it; a server's own 503 is a
  // failure like any other status.
  if ((code == 503 || code == 204) && Status == jsStopping) {
    Status = jsPaused;
  } else {
    Status = jsFailed;
    ErrorCode = code;
    ErrorText = text;
  }
  Notify(DN_STATUS, true);
}

}  // namespace qlm
