// Looks up the titles of watch addresses (the service's video entry) on a worker thread, one
// address after another, and hands each title found to `found` on the UI thread. Destroying
// it ends the worker (a request in flight is aborted); no title arrives afterwards.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/alive_token.h"
#include "net/http_client.h"
#include "shell/download_config.h"

namespace qlm {

class TitleLookup {
 public:
  using Found = std::function<void(const std::string& url, const std::string& title)>;
  explicit TitleLookup(Found found);
  ~TitleLookup();
  TitleLookup(const TitleLookup&) = delete;
  TitleLookup& operator=(const TitleLookup&) = delete;

  // UI thread.
  void Ask(const std::vector<std::string>& urls, const TProxyInfo& proxy);

 private:
  void Run();

  Found found_;
  platform::AliveToken alive_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, TProxyInfo>> queue_;
  bool stop_ = false;
  net::HttpClient client_;
  std::thread worker_;  // started by the first Ask
};

}  // namespace qlm
