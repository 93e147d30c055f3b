// TDownloadManager: owns the jobs, lets at most five work at once, starts waiting ones when a
// place frees (after a completion, a removal or a failure), and passes the jobs' changes on
// to its owner as four events. Its hidden window receives what the jobs post: the end of a
// worker's resolution and the end of a removal. It writes the saved list whenever a job is
// added, removed, completes, fails, stops or starts, so a crash loses no queued download: the
// first change after a quiet moment is written at the end of the loop's turn (a burst of adds
// together), later ones at most once a quarter second. A job's data file is in the list
// before the file exists, and a finish is recorded at once: the owner records the finished
// file (OnJobCompleted), the saved list is written without the job, and only then does the
// job delete its state file. At its end running transfers are paused and their data kept for
// the next run. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/download_job.h"
#include "engine/download_list.h"
#include "net/rate_budget.h"
#include "platform/alive_token.h"
#include "platform/message_window.h"
#include "platform/timer.h"
#include "shell/download_config.h"

namespace qlm {

inline constexpr int MaxActiveJobs = 5;
// Connections all active downloads may use together.
inline constexpr int MaxTotalConnections = 16;

class TDownloadManager {
 public:
  // Throws std::runtime_error("Error creating window class") when its window cannot be made.
  TDownloadManager();
  // Pauses running transfers (keeping their data), saves the download list (once it was
  // read), frees the jobs last to first.
  ~TDownloadManager();
  TDownloadManager(const TDownloadManager&) = delete;
  TDownloadManager& operator=(const TDownloadManager&) = delete;

  TProxyInfo ProxyInfo;
  // One speed limit over every connection of every running download (bytes a second, 0 for
  // none); changed at any time, it holds from then on without new connections.
  net::RateBudget SpeedLimit;
  bool Destroying = false;
  std::uint8_t Quality = 0;
  // Every new download asks the user for its stream, name and folder (OnJobNeedsChoice).
  bool AskQuality = false;
  // Connections a download may use (its server serving ranges, 4 MiB and more); the active
  // downloads share MaxTotalConnections.
  int ConnectionsPerDownload = 1;
  std::string DefaultFolder;
  std::string DataFolder;
  std::function<void(TDownJob&)> OnJobStatus;    // any status but jsCompleted
  std::function<void(TDownJob&)> OnJobProgress;  // each statistics report of a transfer
  std::function<void(TDownJob&)> OnJobChanged;   // title, duration or thumbnail learned
  // A job's streams are known and it waits for the user: the owner answers with the job's
  // Choose or DeclineChoice (now or later). Unbound, the preference's choice stands.
  std::function<void(TDownJob&)> OnJobNeedsChoice;
  // The file is complete under its final name; the owner records it before returning (the
  // saved list is written without the job right after).
  std::function<void(TDownJob&)> OnJobCompleted;
  // The saved list could not be read and was renamed to this path (a new one is started).
  std::function<void(const std::string&)> OnSavedListSetAside;
  // Each durable step of a job, as it is passed (for tests that stop the program there).
  std::function<void(TDownJob&, TJobStep)> OnJobStep;

  platform::WindowId Window() const;
  bool AddJob(TJobInfo info, bool startNow);
  // A job (not being removed) already holds the video this address names.
  bool HasJob(std::string_view url) const;
  TDownJob* GetJob(std::int32_t index) const;
  TDownJob* FindJob(std::uint64_t serial) const;  // null when it is gone
  std::int32_t JobCount() const;
  std::int32_t ActiveCount() const;
  // Starts a startable job (IsStartable) now, or makes it wait when five are active.
  void StartOrQueue(TDownJob& job);
  void StartNext();
  void RemoveJob(TDownJob& job);
  // Reads "DownloadList.ini" in DataFolder (see download_list.h) and hands each download to
  // `add` (which adds it again), then writes the list once. Until it has been read (or found
  // missing) the list is never written, so an early end cannot erase it, nor can the first of
  // many downloads added back. First a whole "DownloadList.ini.tmp" that a cut write left is
  // adopted (a torn one removed), and a list that cannot be read is set aside
  // (OnSavedListSetAside); one that cannot even be moved is never overwritten.
  // A download that finished while its lists were written (FinishedOnDisk) goes to
  // `finished` instead (the owner records the file) and is never fetched again; rows that
  // cannot be used today are kept and written back as they were; data files no row names
  // are deleted from the folders the list uses. Returns how many downloads were handed on.
  std::size_t RestoreSavedList(const std::function<void(const SavedDownload&)>& add,
                               const std::function<void(const SavedDownload&)>& finished = {});
  bool SavedListRead() const { return listRead_; }
  // Writes "DownloadList.ini" in DataFolder, once it has been read.
  void SaveDownloadList();

 private:
  platform::MessageResult WindowProc(std::uint32_t msg, std::uintptr_t code, std::intptr_t id);

  std::vector<std::unique_ptr<TDownJob>> jobs_;
  // Lookups that a list of thousands asks for on every paint and every add.
  std::unordered_map<std::uint64_t, TDownJob*> bySerial_;
  // The video an address names (its identifier, exactly; the address when it has none).
  static std::string VideoKey(std::string_view url);
  std::unordered_map<std::string, int> videoCount_;  // jobs held per video
  std::unique_ptr<platform::MessageWindow> window_;
  bool listRead_ = false;
  std::vector<KeptRow> keptRows_;  // rows of the saved list this run cannot use
  platform::Timer saveTimer_;      // a quarter second after a write of the list
  bool changedMeanwhile_ = false;
  bool writePosted_ = false;  // a write at the end of this turn is on its way
  platform::AliveToken alive_;
  void ListChanged();
  void WriteListNow();  // written at once, whatever the quiet period
  int ConnectionBudget(const TDownJob& job) const;
  void SaveIfChanged();
};

}  // namespace qlm
