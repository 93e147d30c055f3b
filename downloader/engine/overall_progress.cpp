/*
 * Boils the jobs' statuses and byte counts down to one OverallProgress, then to a percentage or a
 * task-bar figure. The manager overload turns its jobs into JobFigure records and hands them to
 * the span overload, which does the counting and needs no manager. Nothing is kept between calls,
 * so each result is a fresh snapshot.
 */
#include "engine/overall_progress.h"

#include <cstdio>
#include <vector>

#include "engine/download_manager.h"

namespace qlm {

// Truncates: 999 of 1000 bytes gives 99, and 100 appears only once done reaches total.
int OverallProgress::Percent() const {
  if (total <= 0) return -1;
  const std::int64_t capped = done < total ? done : total;
  return static_cast<int>(capped * 100 / total);
}

// Rounds where Percent truncates: 99996 of 100000 bytes reads "100.00%" here but gives 99 there.
std::string OverallProgress::PercentText() const {
  if (total <= 0) return {};
  const std::int64_t capped = done < total ? done : total;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%",
                static_cast<double>(capped) * 100.0 / static_cast<double>(total));
  return text;
}

OverallProgress MeasureOverall(std::span<const JobFigure> jobs) {
  OverallProgress p;
  std::int64_t stoppedDone = 0, stoppedTotal = 0;
  for (const JobFigure& job : jobs) {
    // A job of unknown size adds to neither sum, or done would grow without a matching total.
    const bool known = job.size > 0;
    if (IsActiveStatus(job.status)) {
      ++p.running;
      if (known) {
        p.done += job.received;
        p.total += job.size;
      }
    } else if (job.status == jsWaiting || job.status == jsNew) {
      ++p.waiting;
    } else if (job.status == jsPaused || job.status == jsShownAsPaused ||
               job.status == jsStopping) {
      ++p.stopped;
      if (known) {
        stoppedDone += job.received;
        stoppedTotal += job.size;
      }
    } else if (job.status == jsFailed || job.status == jsShownAsFailed) {
      ++p.failed;
    }
  }
  // One running job of unknown size is enough to keep the stopped sums out: total stays 0 and
  // Percent gives -1, even beside a stopped job at 50 of 100.
  if (p.running == 0) {
    p.done = stoppedDone;
    p.total = stoppedTotal;
  }
  return p;
}

OverallProgress MeasureOverall(const TDownloadManager& manager) {
  std::vector<JobFigure> figures;
  figures.reserve(static_cast<std::size_t>(manager.JobCount()));
  for (std::int32_t i = 0; i < manager.JobCount(); ++i) {
    const TDownJob* job = manager.GetJob(i);
    if (!job || job->RemoveRequested()) continue;
    figures.push_back({job->Status(), job->Info().Received, job->Info().ContentLength});
  }
  return MeasureOverall(figures);
}

TaskbarFigure TaskbarFigureOf(const OverallProgress& p) {
  using platform::TaskbarProgress;
  const auto bytes = [&](TaskbarProgress state) {
    // A state without known sizes shows a full bar in its colour.
    if (p.total <= 0) return TaskbarFigure{state, 1, 1};
    // A negative count would wrap to a huge number in the unsigned cast, hence the floor of 0.
    const std::int64_t done = p.done < p.total ? p.done : p.total;
    return TaskbarFigure{state, static_cast<std::uint64_t>(done < 0 ? 0 : done),
                         static_cast<std::uint64_t>(p.total)};
  };
  // The order of the tests is the priority: a running job hides failures, and a failure hides
  // stopped and waiting jobs.
  if (p.running > 0)
    return p.total > 0 ? bytes(TaskbarProgress::Normal)
                       : TaskbarFigure{TaskbarProgress::Indeterminate, 0, 0};
  if (p.failed > 0) return TaskbarFigure{TaskbarProgress::Error, 1, 1};
  if (p.stopped > 0 || p.waiting > 0) return bytes(TaskbarProgress::Paused);
  return {};
}

}  // namespace qlm
