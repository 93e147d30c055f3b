// The downloads taken together: how many run, wait, stand stopped or failed, and the bytes of
// the running ones whose size is known; and what the task-bar button shows for that.
#pragma once

#include <cstdint>
#include <string>
#include <span>

#include "engine/job_status.h"
#include "platform/top_window.h"

namespace qlm {

class TDownloadManager;

// One job as the sum reads it: its status, bytes on disk, and size (-1 unknown).
struct JobFigure {
  TJobStatus status = jsWaiting;
  std::int64_t received = 0;
  std::int64_t size = -1;
};

struct OverallProgress {
  int running = 0;  // resolving or downloading
  int waiting = 0;  // will start when a place frees
  int stopped = 0;  // stopped by the user (or stopping)
  int failed = 0;
  // Bytes done and sizes of the running jobs whose size is known (of the stopped ones while
  // nothing runs).
  std::int64_t done = 0;
  std::int64_t total = 0;
  // Nothing runs or waits: the queue has ended (stopped and failed jobs may be left).
  bool QueueEnded() const { return running == 0 && waiting == 0; }
  // A whole percentage of the known bytes; -1 when no size is known.
  int Percent() const;
  // The same to two decimals, as the rows write it ("49.56%"); "" when no size is known.
  std::string PercentText() const;
  friend bool operator==(const OverallProgress&, const OverallProgress&) = default;
};

OverallProgress MeasureOverall(std::span<const JobFigure> jobs);
// The manager's jobs that are not being removed; completed ones do not count.
OverallProgress MeasureOverall(const TDownloadManager& manager);

struct TaskbarFigure {
  platform::TaskbarProgress state = platform::TaskbarProgress::None;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  friend bool operator==(const TaskbarFigure&, const TaskbarFigure&) = default;
};

// Running with known sizes: their bytes; running with none known: indeterminate; nothing
// running: a failure left shows an error, stopped or waiting jobs a pause, else nothing.
TaskbarFigure TaskbarFigureOf(const OverallProgress& progress);

}  // namespace qlm
