// RAII owners of libcurl handles, and the one-time global initialisation.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace qlm::net {

// curl_global_init is not thread-safe: every handle is made through here.
void EnsureCurlInitialised();

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

EasyHandle MakeEasy();
MultiHandle MakeMulti();

}  // namespace qlm::net
