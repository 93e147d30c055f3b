#include "engine/download_manager.h"

#include "engine/download_list.h"
#include "engine/notifications.h"

namespace qlm {

using namespace job_status;

TDownloadManager::TDownloadManager()
    : window_(std::make_unique<platform::MessageWindow>(
          "TYTDownloader", [this](std::uint32_t msg, std::uintptr_t w, std::intptr_t l) {
            return WindowProc(msg, w, l);
          })) {}

TDownloadManager::~TDownloadManager() {
  // Resolution threads write the jobs' data: end them before the list is read. Their last
  // notifications are ignored from here on.
  Destroying = true;
  for (const auto& job : jobs_) job->StopResolution();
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

TDownJob* TDownloadManager::FindBySerial(std::uint64_t serial) const {
  for (const auto& j : jobs_)
    if (j->Serial == serial) return j.get();
  return nullptr;
}

platform::MessageResult TDownloadManager::WindowProc(std::uint32_t msg, std::uintptr_t code,
                                                     std::intptr_t id) {
  if (msg != WM_DOWNLOADNOTIFY || Destroying || code > DN_START) return 0;
  TDownJob* job = FindBySerial(static_cast<std::uint64_t>(id));
  if (!job) return 0;  // removed meanwhile
  switch (code) {
    case DN_NOTIFY_CHANGED:
      if (OnJobChanged) OnJobChanged(*job);
      break;
    case DN_NOTIFY_COMPLETED:
      if (OnJobCompleted) OnJobCompleted(*job);
      StartNext();
      break;
    case DN_NOTIFY_PROGRESS:
    case DN_PROGRESS:
      if (OnJobProgress) OnJobProgress(*job);
      break;
    case DN_NOTIFY_STATUS:
      if (OnJobStatus) OnJobStatus(*job);
      break;
    case DN_PROBE:
      job->Probe();
      break;
    case DN_REMOVE:
      RemoveJob(*job);
      break;
    case DN_RESUME:
      job->ResumeDownload();
      break;
    case DN_STATUS:
      job->StatusChanged(job->Status.load());
      break;
    case DN_START:
      job->StartDownload(1);
      break;
    default:
      break;
  }
  return 1;
}

bool TDownloadManager::AddJob(TJobInfo info, bool startNow) {
  if (HasJob(info.Url)) return false;
  if (info.Folder.empty()) info.Folder = DefaultFolder;
  auto job = std::make_unique<TDownJob>(info, Quality);
  TDownJob& j = *job;
  jobs_.push_back(std::move(job));
  j.Index = static_cast<std::int32_t>(jobs_.size() - 1);
  j.NotifyWindow = Window();
  j.ProxyInfo = ProxyInfo;
  j.OnStatusChange = [](TDownJob& x) { x.Notify(DN_NOTIFY_STATUS, true); };
  j.OnCompleted = [](TDownJob& x) { x.Notify(DN_NOTIFY_COMPLETED, true); };
  if (startNow)
    StartOrQueue(j);
  else
    j.Status = jsWaiting;
  return true;
}

bool TDownloadManager::HasJob(std::string_view url) const {
  for (const auto& j : jobs_)
    if (!j->RemoveRequested && j->Info.Url == url) return true;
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
    if ((j->Status == jsAnalyzing || j->Status == jsDownloading) && !j->RemoveRequested) ++n;
  return n;
}

void TDownloadManager::StartOrQueue(TDownJob& job) {
  if (ActiveCount() < MaxActiveJobs)
    job.BeginResolve();
  else
    job.Status = jsWaiting;
}

void TDownloadManager::StartNext() {
  if (ActiveCount() >= MaxActiveJobs || Destroying) return;
  for (const auto& j : jobs_)
    if (j->Status == jsNew || j->Status == jsWaiting) {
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
      break;
    }
  for (std::size_t i = 0; i < jobs_.size(); ++i) jobs_[i]->Index = static_cast<std::int32_t>(i);
  owned.reset();
  StartNext();
}

void TDownloadManager::SaveDownloadList() {
  std::vector<const TDownJob*> jobs;
  for (const auto& j : jobs_) jobs.push_back(j.get());
  qlm::SaveDownloadList(DataFolder, jobs);
}

}  // namespace qlm
