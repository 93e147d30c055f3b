// The stream downloader: fetches an address into a file on a worker thread, reports its
// statistics once a second and its end on the UI thread, and can pause (writing a state file
// that lets a later Resume continue where it stopped) or abort.
//
// Every transfer ends in one `DownloadEnd`: completed (the whole stream is in the file),
// paused (state file written), aborted, or failed with the HTTP status or an error number
// (errors::) and a text. A server's own 503 or 204 is a failure like any other. A body
// shorter than announced is a failure, never a completion.
//
// With PartCount > 1 the stream is fetched as that many byte ranges in parallel when the
// server serves ranges (see ranged_transfer.h).
//
// The state file is self-checking (version, address, the stream's identity, total length, the
// server's validator, the offset or the parts' offsets, a checksum). While bytes arrive it is
// replaced atomically about every second, after the data it describes was flushed, so a
// crash at any moment leaves a state that the file's data bears out. A completed transfer
// flushes its data and writes a last state that says it is whole; its owner deletes the state
// file once the finished file is recorded. Resume continues only when the file, the state and the
// server still agree (the identity or the address; parts that cover the stream exactly once, each
// part's bytes inside the data file; then If-Range and Content-Range); otherwise it starts again
// from byte 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/http_client.h"
#include "base/transfer_units.h"
#include "net/ranged_transfer.h"
#include "platform/alive_token.h"
#include "platform/timer.h"
#include "platform/writable_file.h"

namespace qlm::net {

enum class DownloadEnd { Completed, Paused, Aborted, Failed };

struct DownloadStats {
  std::int64_t contentLength = -1;  // -1 until the server has said
  std::int64_t received = 0;
  ElapsedDays elapsed{0};
  TransferRate speed;  // over the last report interval
  double percentDone = 0;
  bool bodyArrived = false;  // this run has written stream bytes
};

// What a state file says.
struct DownloadState {
  std::string url;
  std::int64_t total = -1;
  std::string validator;         // ETag (or Last-Modified) of the stream
  std::int64_t offset = 0;       // one request from byte 0: how far it came
  std::vector<PartState> parts;  // several ranges: where each one stands
  std::string identity;          // what the stream is, whatever its (expiring) address
  std::string offsetTail;        // written: the bytes before `offset` (see PartState::tail)
  // Read: the checksums of the bytes before `offset` and before each part's `next` that the
  // data file must hold (a state of an earlier version, not `vouched`, has none).
  std::optional<std::uint32_t> offsetTailCheck;
  std::vector<std::uint32_t> tailChecks;
  bool vouched = false;
};
std::string FormatStateFile(const DownloadState& s);
// nullopt when broken: a bad checksum, or parts that overlap, leave a gap or miss the end.
std::optional<DownloadState> ParseStateFile(std::string_view text);
// Whether the data file at `path` holds what the state claims before each end, and then the
// bytes it holds there in each part's `tail` (and `offsetTail`) so that the transfer goes on
// vouching for them. A state of an earlier version only takes the bytes.
bool TakeTails(DownloadState& state, std::string_view path);

class MultipartHttpDownloader {
 public:
  MultipartHttpDownloader();
  ~MultipartHttpDownloader();  // aborts and waits; no event afterwards
  MultipartHttpDownloader(const MultipartHttpDownloader&) = delete;
  MultipartHttpDownloader& operator=(const MultipartHttpDownloader&) = delete;

  std::string URL;
  // Names the stream across runs (video and format), when its address changes between them.
  std::string StreamIdentity;
  // Ranges fetched in parallel when the server serves ranges (the program passes 1).
  int PartCount = 1;
  std::unique_ptr<platform::WritableFile> FileStream;
  std::string StateFileName;
  ProxySettings Proxy;
  // The speed limit this download shares with others (may be null: none); it must outlive
  // every transfer started with it.
  RateBudget* Budget = nullptr;
  std::string UserAgent{kDefaultUserAgent};
  std::uint32_t StatsIntervalMs = 1000;

  // code is 200 for Completed, the failure's code for Failed, 0 otherwise.
  std::function<void(DownloadEnd end, int code, const std::string& text)> OnRequestDone;
  std::function<void()> OnShowStats;

  // Starts from byte 0 into FileStream (UI thread). False when there is nothing to start.
  bool Start();
  // Continues from the state file (deleting it); starts afresh when it does not fit.
  bool Resume();
  void Pause();  // ends Paused, with a state file
  // Pauses a running transfer and waits until its state file is written; no event follows.
  // For the program's end, which keeps the data for the next run.
  void PauseAndWait();
  void Abort();  // ends Aborted
  bool Running() const { return running_; }
  DownloadStats Stats() const { return stats_; }
  // Drops the file stream; a running transfer is aborted and waited for first (its
  // completion still arrives).
  void ReleaseFileStream();
  // Aborts and forgets a transfer: no completion arrives for it; the file stream is dropped.
  void Discard();

 private:
  bool Launch(DownloadState resumeFrom);
  void Finish(unsigned generation, DownloadEnd end, int code, std::string text);
  void Tick();
  void StopWorker();

  platform::AliveToken alive_;
  std::thread worker_;
  bool running_ = false;
  unsigned generation_ = 0;  // completions of discarded transfers are dropped
  // What the transfer is asked to do: it ends its requests on anything but kRunOn.
  enum StopRequest : int { kRunOn = 0, kPause = 1, kAbort = 2 };
  std::atomic<int> stopRequest_{kRunOn};
  std::atomic<std::int64_t> received_{0};
  std::atomic<std::int64_t> total_{-1};
  std::atomic<bool> bodyArrived_{false};
  platform::Timer statsTimer_;
  std::int64_t lastReceived_ = 0;
  unsigned long long startedMs_ = 0, lastTickMs_ = 0;
  DownloadStats stats_;
};

}  // namespace qlm::net
