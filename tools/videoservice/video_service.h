// The local video service: a real HTTP server on 127.0.0.1 that answers the program's
// requests from a catalogue, with switchable faults. It also acts as an HTTP proxy (absolute
// request targets) and as a SOCKS 5 proxy (to itself), so proxy settings can be tested.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "tcp_socket.h"

namespace qlm::videoservice {

struct LoggedRequest {
  std::string method;
  std::string path;                            // origin form, with the query
  std::map<std::string, std::string> headers;  // names in lower case
  bool viaHttpProxy = false;
  bool viaSocks = false;
  std::string socksUser;
  int status = 0;
  bool answered = false;  // the status line and headers went out (a slow answer waits first)
};

class VideoService {
 public:
  explicit VideoService(Catalogue catalogue);
  ~VideoService();  // stops
  VideoService(const VideoService&) = delete;
  VideoService& operator=(const VideoService&) = delete;

  bool Start(std::uint16_t port = 0);
  void Stop();
  std::uint16_t Port() const { return listener_.Port(); }
  std::string Authority() const { return "127.0.0.1:" + std::to_string(Port()); }

  // Credentials the proxy roles demand (empty: none).
  void RequireProxyCredentials(std::string user, std::string password);

  // Answers requests for `path` (without query) with this body instead of the catalogue's.
  void SetFixedAnswer(std::string path, std::string contentType, std::string body);

  // Answers "/files/<name>" with that file of `folder`, read at each request (names of letters,
  // digits, '.', '_' and '-' only), as a download site would; 404 when it is not there.
  void ServeFilesFrom(std::string folder);

  // Holds every search-feed answer this many milliseconds (0: none), as a slow server would.
  void SetSearchDelay(std::int64_t ms) { searchDelay_ = ms; }

  // Publishes a new version of every stream: other bytes and another ETag, same sizes.
  void ChangeStreams() { ++revision_; }
  std::uint32_t Revision() const { return revision_; }

  std::vector<LoggedRequest> Log() const;
  // Stream bytes handed to the sockets so far, by video id (what a client's rate is read from).
  std::map<std::string, std::int64_t> StreamBytesSent() const;
  void ClearLog();
  Catalogue& Videos() { return catalogue_; }

 private:
  struct Connection {
    Socket socket;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  void Serve(Connection& c);
  // A logged request's place: the log's clearing count and its index since.
  struct LogPlace {
    std::uint64_t clearings = 0;
    std::size_t index = 0;
  };
  LogPlace Record(LoggedRequest r);
  void MarkAnswered(LogPlace place);
  bool TakeStreamSlot(const std::string& id, int most);  // false when `most` are being served
  void ReleaseStreamSlot(const std::string& id);
  void CountSent(const std::string& video, std::int64_t bytes);
  std::optional<std::pair<std::string, std::string>> FixedAnswer(const std::string& path) const;
  // Expiring stream addresses: one is given with each video-info answer; a stream request
  // checks it (false: expired) and spends its allowance (what may be sent of `bytes`).
  std::uint64_t NewLease();
  bool LeaseValid(std::uint64_t lease, const Behaviour& b);
  std::int64_t SpendLease(std::uint64_t lease, std::int64_t bytes);

  Catalogue catalogue_;
  Listener listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::uint32_t> revision_{0};
  std::atomic<std::int64_t> searchDelay_{0};
  std::thread acceptThread_;
  mutable std::mutex mutex_;  // guards the members below
  std::list<std::unique_ptr<Connection>> connections_;
  std::vector<LoggedRequest> log_;
  std::uint64_t logClearings_ = 0;
  std::string proxyUser_, proxyPassword_;
  std::map<std::string, std::pair<std::string, std::string>> fixed_;  // path: type, body
  std::string filesFolder_;
  struct Lease {
    std::chrono::steady_clock::time_point given;
    std::int64_t allowance = -1;  // bytes it may still serve (-1: not asked for yet)
  };
  std::map<std::uint64_t, Lease> leases_;
  std::uint64_t lastLease_ = 0;
  std::map<std::string, int> streaming_;      // video id: stream answers being sent
  std::map<std::string, std::int64_t> sent_;  // video id: stream bytes sent
};

}  // namespace qlm::videoservice
