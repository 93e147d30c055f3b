// TJobStatus: the one-byte status of a download job; pages draw and act by it.
#pragma once

#include <cstdint>

namespace qlm {

enum TJobStatus : std::uint8_t {
  jsNew = 0,            // never set after construction; startable like jsWaiting
  jsAnalyzing = 1,      // metadata, video info and probe in progress
  jsPaused = 2,         // stopped by the user; can be started again
  jsCompleted = 3,      // the file is complete under its final name
  jsShownAsFailed = 4,  // not produced by the engine; drawn and handled like jsFailed
  jsFailed = 5,         // ErrorCode and ErrorText tell why
  jsDownloading = 6,    // stream bytes have arrived
  jsShownAsPaused = 7,  // not produced by the engine; drawn and handled like jsPaused
  jsWaiting = 8,        // waiting for a free place, or added without being started
  jsStopping = 9,       // the user asked to stop a running download; ends as jsPaused
};

// The durable steps of a download, each safe to be killed after: its data file created (the
// saved list names it already), every byte on disk (a state file says so) before the rename,
// the finished data renamed to its final name, the finish recorded in both lists, its state
// file deleted.
enum class TJobStep : std::uint8_t {
  DataFileCreated,
  DataComplete,
  Renamed,
  ListsWritten,
  StateDeleted
};

// The statuses from which BeginResolve starts a job.
constexpr bool IsStartable(TJobStatus s) {
  return s == jsNew || s == jsPaused || s == jsShownAsFailed || s == jsFailed || s == jsWaiting;
}
// Work is in flight in these statuses (a job in any other one can be freed at once).
constexpr bool IsBusyStatus(TJobStatus s) {
  return s == jsNew || s == jsAnalyzing || s == jsDownloading || s >= jsStopping;
}
// Counts against the limit of jobs that work at the same time.
constexpr bool IsActiveStatus(TJobStatus s) {
  return s == jsAnalyzing || s == jsDownloading;
}

}  // namespace qlm
