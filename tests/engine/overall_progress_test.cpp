// The downloads summed up for the task-bar button: what runs, waits, stands and failed, and
// the state and bytes the button shows for each mix.
#include "engine/overall_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qlm::test {
namespace {

using platform::TaskbarProgress;

// Each row goes through both steps, the summing and the choice of what the button shows, so a
// failing row alone doesn't tell which of the two is wrong.
TEST(OverallProgressTest, TheButtonShowsWhatTheMixOfDownloadsCallsFor) {
  struct Case {
    std::string name;
    std::vector<JobFigure> jobs;
    TaskbarFigure expected;
  };
  // Rows are filled by position: a job is its status, bytes received and size, with -1 for a size
  // not known; the expected figure is state, done, total. The rows also fix the precedence:
  // running work hides failures and pauses, and a failure hides a pause. With a failure the paused
  // job's 40 of 100 is dropped for a full bar, 1 of 1.
  const std::vector<Case> cases = {
      {"none", {}, {TaskbarProgress::None, 0, 0}},
      {"only finished ones", {{jsCompleted, 500, 500}}, {TaskbarProgress::None, 0, 0}},
      {"one running, size known",
       {{jsDownloading, 250, 1000}},
       {TaskbarProgress::Normal, 250, 1000}},
      {"running ones add up; an unknown size adds nothing",
       {{jsDownloading, 250, 1000}, {jsAnalyzing, 0, -1}, {jsDownloading, 750, 1000}},
       {TaskbarProgress::Normal, 1000, 2000}},
      {"a running download of unknown size with bytes adds none of them",
       {{jsDownloading, 250, 1000}, {jsDownloading, 4000, -1}},
       {TaskbarProgress::Normal, 250, 1000}},
      {"only unknown sizes run",
       {{jsAnalyzing, 0, -1}, {jsDownloading, 4000, -1}},
       {TaskbarProgress::Indeterminate, 0, 0}},
      {"running beats a failure and a pause",
       {{jsFailed, 0, -1}, {jsPaused, 10, 100}, {jsDownloading, 30, 300}},
       {TaskbarProgress::Normal, 30, 300}},
      {"all stopped: their bytes, paused",
       {{jsPaused, 40, 100}, {jsShownAsPaused, 10, 100}},
       {TaskbarProgress::Paused, 50, 200}},
      {"stopped without a size: a full bar, paused",
       {{jsStopping, 40, -1}},
       {TaskbarProgress::Paused, 1, 1}},
      {"waiting with nothing running reads as paused",
       {{jsWaiting, 0, -1}},
       {TaskbarProgress::Paused, 1, 1}},
      {"a failure left with nothing running",
       {{jsPaused, 40, 100}, {jsShownAsFailed, 0, -1}},
       {TaskbarProgress::Error, 1, 1}},
      {"more received than the size says",
       {{jsDownloading, 1200, 1000}},
       {TaskbarProgress::Normal, 1000, 1000}},
  };
  for (const Case& c : cases) {
    // The checks below don't stop the loop, so one run can report several bad rows; this name
    // tells them apart.
    SCOPED_TRACE(c.name);
    const TaskbarFigure got = TaskbarFigureOf(MeasureOverall(c.jobs));
    EXPECT_EQ(got.state, c.expected.state);
    EXPECT_EQ(got.done, c.expected.done);
    EXPECT_EQ(got.total, c.expected.total);
  }
}

TEST(OverallProgressTest, CountsAndTheEndOfTheQueue) {
  // One job of each kind, so that a status counted in the wrong group shifts a number below. The
  // analyzing job counts as running although its size is unknown.
  const std::vector<JobFigure> jobs = {{jsDownloading, 50, 200}, {jsWaiting, 0, -1},
                                       {jsPaused, 0, 100},       {jsFailed, 0, -1},
                                       {jsCompleted, 9, 9},      {jsAnalyzing, 0, -1}};
  const OverallProgress p = MeasureOverall(jobs);
  EXPECT_EQ(p.running, 2);
  EXPECT_EQ(p.waiting, 1);
  EXPECT_EQ(p.stopped, 1);
  EXPECT_EQ(p.failed, 1);
  // Only the running job of known size counts: 50 of 200 is 25. Adding the paused job's 100 would
  // give 50 of 300.
  EXPECT_EQ(p.Percent(), 25);
  EXPECT_EQ(p.PercentText(), "25.00%");
  EXPECT_FALSE(p.QueueEnded());
  // Stopped and failed downloads do not keep the queue going; a waiting one does.
  EXPECT_TRUE(
      MeasureOverall(std::vector<JobFigure>{{jsPaused, 0, 1}, {jsFailed, 0, -1}}).QueueEnded());
  EXPECT_FALSE(MeasureOverall(std::vector<JobFigure>{{jsWaiting, 0, -1}}).QueueEnded());
  // Bytes without a known size give -1, which keeps "unknown" distinct from a real 0 percent.
  EXPECT_EQ(MeasureOverall(std::vector<JobFigure>{{jsDownloading, 10, -1}}).Percent(), -1);
}

}  // namespace
}  // namespace qlm::test
