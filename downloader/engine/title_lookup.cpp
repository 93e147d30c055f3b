/*
 * Addresses queued by Ask pass under the mutex to one worker thread, which fetches outside the
 * lock and posts each title to the UI loop. An address without a valid id, a readable entry or a
 * title is dropped without notice.
 */
#include "engine/title_lookup.h"

#include "engine/job_resolution.h"
#include "engine/text_helpers.h"
#include "platform/ui_loop.h"

namespace qlm {

TitleLookup::TitleLookup(Found found) : found_(std::move(found)) {}

TitleLookup::~TitleLookup() {
  // Revoked first, so a task already posted but not yet run finds the token dead and skips the
  // callback.
  alive_.Revoke();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  client_.Abort();
  if (worker_.joinable()) worker_.join();
}

void TitleLookup::Ask(const std::vector<std::string>& urls, const TProxyInfo& proxy) {
  if (urls.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (const std::string& url : urls) queue_.emplace_back(url, proxy);
  }
  wake_.notify_one();
  if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
}

void TitleLookup::Run() {
  for (;;) {
    std::pair<std::string, TProxyInfo> next;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    TResolveWork work;
    work.Url = next.first;
    work.VideoId = ExtractVideoId(next.first);
    work.ProxyInfo = next.second;
    if (!IsValidVideoId(work.VideoId) || !FetchVideoEntry(work, client_) || work.Title.empty())
      continue;
    // The callback is copied into the task, which may run after this object is gone.
    platform::PostTask(
        [alive = alive_.Watched(), found = found_, url = work.Url, title = work.Title] {
          if (alive.Alive() && found) found(url, title);
        });
  }
}

}  // namespace qlm
