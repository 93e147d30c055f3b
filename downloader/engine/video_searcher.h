// TVideoSearcher: keyword search against the data API. The query, the reading of the feed
// and the thumbnail downloads run on a worker thread; every notification is a blocking send to
// the searcher's hidden window (class "TYTSearcher"), so the owner's events run on the UI
// thread while the worker waits. Results arrive one by one, each with its thumbnail.
//
// Every search that starts ends with exactly one OnSearchEnd, after any OnSearchError; a
// search cancelled by Stop gives no error event and ends in ssStopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/search_feed.h"
#include "net/http_client.h"
#include "platform/message_window.h"
#include "platform/thread_priority.h"
#include "shell/download_config.h"

namespace qlm {

inline constexpr std::uint32_t WM_SEARCHNOTIFY = platform::kUserMessage + 201;
enum : std::uintptr_t { SN_STARTED = 0, SN_FINISHED = 1, SN_ERROR = 2, SN_ITEM = 3 };

enum TSearchState : std::uint8_t { ssIdle = 0, ssSearching = 1, ssStopped = 2, ssError = 3 };

class TVideoSearcher {
 public:
  // Throws std::runtime_error("Error creating window class") when its window cannot be made.
  TVideoSearcher();
  // Stops a running search and waits for its worker (handling messages meanwhile); no event
  // runs once Destroying is set.
  ~TVideoSearcher();
  TVideoSearcher(const TVideoSearcher&) = delete;
  TVideoSearcher& operator=(const TVideoSearcher&) = delete;

  // Read when Search is called; the worker keeps its own copy.
  bool ClearBeforeSearch = true;
  TSearchData SearchData;
  TProxyInfo ProxyInfo;
  bool UseThread = true;
  platform::ThreadPriority ThreadPriority = platform::ThreadPriority::Lower;

  std::atomic<bool> Destroying{false};
  std::atomic<bool> Cancelled{false};
  std::atomic<TSearchState> State{ssIdle};
  // The last failure; written by the worker before it sends SN_ERROR.
  std::string ErrorText;
  std::int32_t ErrorCode = 0;

  std::function<void(TVideoSearcher&, const std::string& errorText, std::int32_t errorCode)>
      OnSearchError;
  std::function<void(TVideoSearcher&)> OnSearchStart;
  std::function<void(TVideoSearcher&)> OnSearchEnd;
  std::function<void(TVideoSearcher&, std::int32_t index)> OnItemFound;

  // Does nothing while a search runs (or its worker has not finished) or without a keyword.
  void Search();
  // Cancels: ends the request in flight and the reading before the next result. No wait.
  void Stop();
  // The result at `index`, or null. Results stay in place until the next clearing search.
  TSearchItem* GetItem(std::int32_t index) const;
  std::int32_t ItemCount() const;
  void ClearItems();
  platform::WindowId Window() const;

 private:
  struct Worker;
  struct Query {
    TSearchData data;
    TProxyInfo proxy;
    bool clear = true;
  };
  void RunQuery(const Query& query);
  bool Publishing() const { return State == ssSearching && !Cancelled; }
  void Notify(std::uintptr_t code);
  platform::MessageResult WindowProc(std::uint32_t msg, std::uintptr_t code);
  void ReapWorkers();

  net::HttpClient httpClient_;
  mutable std::mutex itemsMutex_;  // the list only; the records stay put
  std::vector<std::unique_ptr<TSearchItem>> items_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::unique_ptr<platform::MessageWindow> window_;
};

}  // namespace qlm
