/*
 * Runs a keyword query and turns its answer into a list of results, reporting each stage through
 * window messages. Search copies the settings into a Query, and RunQuery fetches, parses and
 * appends, on a worker or on the caller's thread when UseThread is off. Notify sends to the hidden
 * window, where WindowProc updates State and calls the events. SN_STARTED has to be handled before
 * any result, because Publishing requires ssSearching.
 */
#include "engine/video_searcher.h"

#include <system_error>

#include "engine/requests.h"
#include "engine/text_helpers.h"
#include "engine/thumbnail_cache.h"
#include "platform/error_text.h"
#include "platform/ui_loop.h"

namespace qlm {

struct TVideoSearcher::Worker {
  std::thread thread;
  std::atomic<bool> doneWithItems{false};  // set before its SN_FINISHED
  std::atomic<bool> ended{false};
};

TVideoSearcher::TVideoSearcher()
    : window_(std::make_unique<platform::MessageWindow>(
          "TYTSearcher", [this](std::uint32_t msg, std::uintptr_t w, std::intptr_t) {
            return WindowProc(msg, w);
          })) {}

TVideoSearcher::~TVideoSearcher() {
  Destroying = true;
  Stop();
  // A worker may be blocked in a send to this thread: keep handling messages (the window
  // ignores them now) until every worker has run to its end.
  auto allEnded = [this] {
    for (const auto& w : workers_)
      if (!w->ended) return false;
    return true;
  };
  if (!allEnded() && platform::IsUiThread()) platform::RunModalLoop(allEnded);
  for (auto& w : workers_) w->thread.join();
  ClearItems();
}

platform::WindowId TVideoSearcher::Window() const {
  return window_->Id();
}

// Setting ended is a worker's last statement, so these joins are short. A worker still inside its
// final send is kept for a later call.
void TVideoSearcher::ReapWorkers() {
  std::erase_if(workers_, [](std::unique_ptr<Worker>& w) {
    if (!w->ended) return false;
    w->thread.join();
    return true;
  });
}

void TVideoSearcher::Search() {
  if (State == ssSearching || SearchData.Keyword.empty()) return;
  ReapWorkers();
  // An earlier worker that has not sent its finish may still fill the list.
  for (const auto& w : workers_)
    if (!w->doneWithItems) return;
  Cancelled = false;
  Query query{SearchData, ProxyInfo, ClearBeforeSearch};
  if (!UseThread) {
    RunQuery(query);
    Notify(SN_FINISHED);
    return;
  }
  auto worker = std::make_unique<Worker>();
  // The thread keeps this raw pointer. It stays valid when the unique_ptr moves into workers_ or
  // that vector grows.
  Worker* w = worker.get();
  try {
    w->thread = std::thread([this, w, query = std::move(query), priority = ThreadPriority] {
      platform::SetCurrentThreadPriority(priority);
      RunQuery(query);
      w->doneWithItems = true;
      Notify(SN_FINISHED);
      w->ended = true;
    });
  } catch (const std::system_error&) {
    ErrorCode = 0;
    State = ssError;
    ErrorText = "Can not create work thread.";
    Notify(SN_ERROR);
    Notify(SN_FINISHED);
    return;
  }
  workers_.push_back(std::move(worker));
}

void TVideoSearcher::Stop() {
  Cancelled = true;
  httpClient_.Abort();
}

TSearchItem* TVideoSearcher::GetItem(std::int32_t index) const {
  std::lock_guard lock(itemsMutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

std::int32_t TVideoSearcher::ItemCount() const {
  std::lock_guard lock(itemsMutex_);
  return static_cast<std::int32_t>(items_.size());
}

void TVideoSearcher::ClearItems() {
  std::lock_guard lock(itemsMutex_);
  while (!items_.empty()) items_.pop_back();
}

void TVideoSearcher::Notify(std::uintptr_t code) {
  platform::SendMessageTo(window_->Id(), WM_SEARCHNOTIFY, code, 0);
}

void TVideoSearcher::RunQuery(const Query& query) {
  Notify(SN_STARTED);  // the owner drops pointers to old results in its start handler
  if (query.clear) ClearItems();

  net::HttpRequest request;
  request.url = SearchQueryUrl(query.data);
  request.maxBodyBytes = kMaxAnswerBytes;
  ApplyProxy(request, query.proxy);
  net::HttpResponse response;
  // Stop may have been called inside OnSearchStart, before there was a request to abort, so the
  // flag is tested again here.
  if (Cancelled) {
    response.failed = true;
  } else {
    response = httpClient_.Perform(request);
  }
  const int status = response.failed ? 0 : response.status;

  if (status == 200) {
    const std::string text = DecodeText(response.body);
    const FeedReadEnd end = ReadSearchFeed(text, [&](FeedGroups groups) {
      if (!Publishing()) return false;
      auto item = std::make_unique<TSearchItem>(BuildSearchItem(groups));
      // Fetched before the item is listed, so OnItemFound already sees the thumbnail's path.
      if (!item->ThumbnailUrl.empty())
        item->ThumbnailFile = DownloadThumbnail(item->ThumbnailUrl, query.proxy);
      {
        // The lock ends before Notify: the handler calls ItemCount, which takes the same mutex
        // while this thread waits for it.
        std::lock_guard lock(itemsMutex_);
        items_.push_back(std::move(item));
      }
      Notify(SN_ITEM);
      return true;
    });
    if (end != FeedReadEnd::Failed || Cancelled) return;
    // The matcher hit its limits: the rest of the answer cannot be trusted.
    ErrorCode = 0;
    ErrorText = "The answer of the video service could not be read.";
  } else {
    // The code is 0 when no response arrived. A cancelled request also comes this way, and
    // WindowProc then withholds the error event.
    ErrorCode = status;
    ErrorText = response.reason;
    if (ErrorText.empty()) ErrorText = InternetErrorText(status);
    if (ErrorText.empty()) ErrorText = platform::SystemErrorMessage(status);
  }
  State = ssError;
  Notify(SN_ERROR);
}

platform::MessageResult TVideoSearcher::WindowProc(std::uint32_t msg, std::uintptr_t code) {
  if (msg != WM_SEARCHNOTIFY || Destroying || code > SN_ITEM) return 0;
  switch (code) {
    case SN_STARTED:
      State = ssSearching;
      if (OnSearchStart) OnSearchStart(*this);
      break;
    case SN_FINISHED:
      // Cancellation outranks an error, so a stopped request that left ssError ends as ssStopped.
      if (Cancelled)
        State = ssStopped;
      else if (State != ssError)
        State = ssIdle;
      if (OnSearchEnd) OnSearchEnd(*this);
      break;
    case SN_ERROR:
      State = ssError;
      if (!Cancelled && OnSearchError) OnSearchError(*this, ErrorText, ErrorCode);
      break;
    case SN_ITEM:
      // With a worker, nothing is appended while it waits in the send, so the last index is the
      // new result: the third one gives 2.
      if (OnItemFound) OnItemFound(*this, ItemCount() - 1);
      break;
  }
  return 1;
}

}  // namespace qlm
