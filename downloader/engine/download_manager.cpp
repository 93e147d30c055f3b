#include "engine/download_manager.h"

#include <algorithm>
#include <utility>

#include "engine/download_list.h"
#include "engine/notifications.h"
#include "engine/text_helpers.h"
#include "base/files.h"
#include "platform/ui_loop.h"

namespace qlm {

TDownloadManager::TDownloadManager()
    : window_(std::make_unique<platform::MessageWindow>(
          "TYTDownloader", [this](std::uint32_t msg, std::uintptr_t w, std::intptr_t l) {
            return WindowProc(msg, w, l);
          })) {}

TDownloadManager::~TDownloadManager() {
  // Resolution threads write the jobs' data: end them before the list is read. Their last
  // notifications are ignored from here on.
  Destroying = true;
  saveTimer_.Stop();
  for (const auto& job : jobs_) job->StopResolution();
  for (const auto& job : jobs_) job->KeepForNextRun();
  SaveDownloadList();
  while (!jobs_.empty()) {
    std::unique_ptr<TDownJob> job = std::move(jobs_.back());
    jobs_.pop_back();
    job.reset();
  }
  window_.reset();
}

platform::WindowId TDownloadManager::Window() const {
  return window_->Id();
}

TDownJob* TDownloadManager::FindJob(std::uint64_t serial) const {
  const auto it = bySerial_.find(serial);
  return it == bySerial_.end() ? nullptr : it->second;
}

platform::MessageResult TDownloadManager::WindowProc(std::uint32_t msg, std::uintptr_t code,
                                                     std::intptr_t id) {
  if (msg != WM_DOWNLOADNOTIFY || Destroying) return 0;
  TDownJob* job = FindJob(static_cast<std::uint64_t>(id));
  if (!job) return 0;  // removed meanwhile
  switch (code) {
    case DN_RESOLVED:
      job->ResolutionEnded();
      return 1;
    case DN_REMOVE:
      RemoveJob(*job);
      return 1;
    default:
      return 0;
  }
}

bool TDownloadManager::AddJob(TJobInfo info, bool startNow) {
  // An address longer than any names no video, and would make every saved list too long.
  if (info.Url.size() > kMaxAddressBytes || HasJob(info.Url)) return false;
  if (info.Folder.empty()) info.Folder = DefaultFolder;
  if (AskQuality) info.AskQuality = true;
  auto job = std::make_unique<TDownJob>(info, Quality);
  TDownJob& j = *job;
  jobs_.push_back(std::move(job));
  bySerial_[j.Serial()] = &j;
  ++videoCount_[VideoKey(j.Info().Url)];
  j.index_ = static_cast<std::int32_t>(jobs_.size() - 1);
  j.notifyWindow_ = Window();
  j.proxyInfo_ = ProxyInfo;
  j.downloader_.Budget = &SpeedLimit;
  j.onStatusChange_ = [this](TDownJob& x) {
    if (Destroying) return;
    ListChanged();
    const bool failed = x.Status() == jsFailed;
    if (OnJobStatus) OnJobStatus(x);
    // A failure frees its place for a waiting job (a stop does not: the user may be making
    // room on purpose).
    if (failed) StartNext();
  };
  j.connectionBudget_ = [this](const TDownJob& x) { return ConnectionBudget(x); };
  j.choiceNeeded_ = [this](TDownJob& x) {
    if (Destroying || !OnJobNeedsChoice) return false;
    OnJobNeedsChoice(x);
    return true;
  };
  j.onProgress_ = [this](TDownJob& x) {
    if (!Destroying && OnJobProgress) OnJobProgress(x);
  };
  j.onChanged_ = [this](TDownJob& x) {
    if (!Destroying && OnJobChanged) OnJobChanged(x);
  };
  j.onCompleted_ = [this](TDownJob& x) {
    if (Destroying) return;
    // The finished file first (a crash after it finds the row finished on disk), then the
    // saved list without the job; the job deletes its state file after this returns.
    if (OnJobCompleted) OnJobCompleted(x);
    WriteListNow();
    StartNext();
  };
  j.rowChanged_ = [this](TDownJob&) { WriteListNow(); };
  j.step_ = [this](TDownJob& x, TJobStep step) {
    if (OnJobStep) OnJobStep(x, step);
  };
  if (startNow)
    StartOrQueue(j);
  else if (j.Status() != jsPaused && j.Status() != jsFailed)  // as a restored job was left
    j.SetWaiting();
  ListChanged();
  return true;
}

std::string TDownloadManager::VideoKey(std::string_view url) {
  std::string id = ExtractVideoId(url);
  return id.empty() ? std::string(url) : id;
}

bool TDownloadManager::HasJob(std::string_view url) const {
  // Most addresses added are new: no job holds their video, which the count says at once.
  const std::string key = VideoKey(url);
  if (const auto it = videoCount_.find(key); it == videoCount_.end() || it->second == 0)
    return false;
  for (const auto& j : jobs_)
    if (!j->RemoveRequested() && VideoKey(j->Info().Url) == key) return true;
  return false;
}

TDownJob* TDownloadManager::GetJob(std::int32_t index) const {
  return index >= 0 && index < JobCount() ? jobs_[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int32_t TDownloadManager::JobCount() const {
  return static_cast<std::int32_t>(jobs_.size());
}

std::int32_t TDownloadManager::ActiveCount() const {
  std::int32_t n = 0;
  for (const auto& j : jobs_)
    if (IsActiveStatus(j->Status()) && !j->RemoveRequested()) ++n;
  return n;
}

void TDownloadManager::StartOrQueue(TDownJob& job) {
  // A job at work (or in a status no start leaves) stays as it is.
  if (!IsStartable(job.Status())) return;
  if (ActiveCount() < MaxActiveJobs)
    job.BeginResolve();
  else
    job.SetWaiting();
}

void TDownloadManager::StartNext() {
  if (ActiveCount() >= MaxActiveJobs || Destroying) return;
  for (const auto& j : jobs_)
    if (j->Status() == jsNew || j->Status() == jsWaiting) {
      j->BeginResolve();
      return;
    }
}

void TDownloadManager::RemoveJob(TDownJob& job) {
  std::unique_ptr<TDownJob> owned;
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
    if (it->get() == &job) {
      owned = std::move(*it);
      jobs_.erase(it);
      bySerial_.erase(job.Serial());
      if (const auto u = videoCount_.find(VideoKey(job.Info().Url));
          u != videoCount_.end() && --u->second <= 0)
        videoCount_.erase(u);
      break;
    }
  for (std::size_t i = 0; i < jobs_.size(); ++i) jobs_[i]->index_ = static_cast<std::int32_t>(i);
  owned.reset();
  ListChanged();
  StartNext();
}

int TDownloadManager::ConnectionBudget(const TDownJob& job) const {
  int used = 0, sharing = 1;  // the job that asks shares too
  for (const auto& j : jobs_) {
    if (j.get() == &job) continue;
    if (IsActiveStatus(j->Status())) {
      used += j->Connections();
      ++sharing;
    } else if (j->Status() == jsNew || j->Status() == jsWaiting) {
      ++sharing;  // it will start when a place frees
    }
  }
  // An even share of the total among the downloads that run at once (a download is as slow
  // as its share), and never more than is left.
  const int share = MaxTotalConnections / std::min(sharing, MaxActiveJobs);
  const int left = MaxTotalConnections - used;
  return std::clamp(std::min(share, left), 1, std::max(1, ConnectionsPerDownload));
}

void TDownloadManager::ListChanged() {
  if (Destroying || !listRead_) return;
  if (saveTimer_.Active()) {
    changedMeanwhile_ = true;
    return;
  }
  // The first change after a quiet moment is written when this turn of the loop ends, so the
  // adds of one burst are written together and at once; changes that follow within a
  // quarter second are written together when it has passed.
  if (std::exchange(writePosted_, true)) return;
  platform::PostTask([this, alive = alive_.Watched()] {
    if (!alive.Alive() || !std::exchange(writePosted_, false)) return;
    WriteListNow();
  });
}

void TDownloadManager::WriteListNow() {
  if (Destroying || !listRead_) return;
  writePosted_ = false;
  changedMeanwhile_ = false;
  SaveDownloadList();
  if (!saveTimer_.Active()) saveTimer_.Start(250, false, [this] { SaveIfChanged(); });
}

void TDownloadManager::SaveIfChanged() {
  if (!std::exchange(changedMeanwhile_, false)) return;
  SaveDownloadList();
  saveTimer_.Start(250, false, [this] { SaveIfChanged(); });
}

std::size_t TDownloadManager::RestoreSavedList(
    const std::function<void(const SavedDownload&)>& add,
    const std::function<void(const SavedDownload&)>& finished) {
  if (!listRead_) AdoptInterruptedListWrite(DataFolder);
  SavedList saved = ReadSavedList(DataFolder);
  // Never the silent loss of every download added from now on: a list that cannot be read
  // is kept aside and a new one started.
  const std::optional<std::string> aside =
      !saved.readable && !listRead_ ? SetListAside(DataFolder) : std::nullopt;
  if (aside) {
    saved.readable = true;
    if (OnSavedListSetAside) OnSavedListSetAside(*aside);
  }
  // What a crash left before the list named it: nothing can continue it. (Not while a list
  // is kept aside: what it names is unknown, and its data stays with it.)
  if (saved.readable && !AnyListKeptAside(DataFolder)) {
    std::vector<std::string> folders{DefaultFolder};
    for (const SavedDownload& d : saved.downloads) folders.push_back(FolderOf(d.fileName));
    // Downloads added before the list was read (a pasted address) are at work already.
    std::vector<std::string> inUse;
    for (const auto& j : jobs_)
      if (!j->Info().TempFile.empty()) inUse.push_back(j->Info().TempFile);
    for (const std::string& orphan : UnnamedDataFiles(saved, folders, inUse)) RemoveFile(orphan);
  }
  if (saved.readable) keptRows_ = saved.kept;
  std::size_t handed = 0;
  std::vector<std::string> finishedStates;
  for (SavedDownload& d : saved.downloads) {
    if (CompleteFinish(d)) {
      if (finished) finished(d);
      finishedStates.push_back(d.dataFile + ".Status");
      continue;
    }
    if (add) add(d);
    ++handed;
  }
  const bool firstRead = !listRead_ && saved.readable;
  listRead_ = listRead_ || saved.readable;
  // Written once as it now stands (finished rows gone), without starting a quiet period:
  // the adds that follow are written at once too.
  if (firstRead) {
    SaveDownloadList();
  } else {
    ListChanged();
  }
  // The finish's last step, not taken before the crash.
  for (const std::string& state : finishedStates) RemoveFile(state);
  return handed;
}

void TDownloadManager::SaveDownloadList() {
  if (!listRead_) return;
  std::vector<const TDownJob*> jobs;
  for (const auto& j : jobs_) jobs.push_back(j.get());
  qlm::SaveDownloadList(DataFolder, jobs, keptRows_);
}

}  // namespace qlm
