// Jobs as the pages see them: the read-only face during resolution, retries and removal, and
// the faults black-box testing found (a resume that spliced a changed stream, retries that
// left partial files and renamed the target, a queue that stalled after failures, a size of 0
// before it was known, "downloading" before any byte).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/download_list.h"
#include "engine/job_resolution.h"
#include "engine/manager_fixture.h"
#include "platform/timer.h"

namespace qlm {
namespace {

using test::ManagerTest;

// Names of the files in a folder ("" when it does not exist).
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    names.insert(e.path().filename().string());
  return names;
}

TEST_F(ManagerTest, ResumeAfterTheStreamChangedNeverSplices) {
  // steady01's server honours If-Range; careless1's sends the new version's range anyway.
  for (const std::string id : {"steady01", "careless1"}) {
    SCOPED_TRACE(id);
    TDownJob& job = Add(Watch(id));
    ASSERT_TRUE(WaitFor([&] {
      return (job.Status() == jsDownloading && job.Info().Received > 100000) || Ended(job);
    }));
    ASSERT_EQ(job.Status(), jsDownloading);
    job.Stop();
    ASSERT_TRUE(WaitFor([&] { return job.Status() == jsPaused; }));
    service->ChangeStreams();
    manager->StartOrQueue(job);
    ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
    ASSERT_EQ(job.Status(), jsCompleted) << job.ErrorText();
    EXPECT_TRUE(ReadFileBytes(job.Info().FileName) == Expected(id, 18, 900000));
  }
}

TEST_F(ManagerTest, RetriesReuseTheTargetAndLeaveNoPartialFiles) {
  // drop01's stream breaks after 1000 bytes, every time.
  const std::string videos = manager->DefaultFolder;
  TDownJob& job = Add(Watch("drop01"));
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
    ASSERT_EQ(job.Status(), jsFailed);
    EXPECT_EQ(job.Info().FileName, videos + "drop01.mp4");
    // What the failed job says it received is what its data file holds.
    EXPECT_EQ(job.Info().Received, 1000);
    EXPECT_EQ(ReadFileBytes(job.Info().TempFile).value_or("").size(), 1000u);
    EXPECT_EQ(FilesIn(videos), (std::set<std::string>{"drop01.mp4.bkd"}));
    manager->StartOrQueue(job);
  }
  ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
  job.Remove();
  ASSERT_TRUE(WaitFor([&] { return manager->JobCount() == 0; }));
  EXPECT_EQ(FilesIn(videos), std::set<std::string>{});

  // Failed and retried, then the program ends: nothing partial stays either.
  TDownJob& again = Add(Watch("drop01"));
  ASSERT_TRUE(WaitFor([&] { return Ended(again); }));
  manager->StartOrQueue(again);
  ASSERT_TRUE(WaitFor([&] { return Ended(again); }));
  manager.reset();
  EXPECT_EQ(FilesIn(videos), std::set<std::string>{});
}

TEST_F(ManagerTest, FailuresStartWaitingJobs) {
  // Five downloads that fail and one waiting behind them: it starts and finishes.
  std::vector<TDownJob*> failing;
  for (const std::string& id : CopiesOf("drop01", 5)) failing.push_back(&Add(Watch(id)));
  TDownJob& waiting = Add(Watch("plain01"));
  EXPECT_EQ(waiting.Status(), jsWaiting);
  ASSERT_TRUE(WaitFor([&] { return Ended(waiting); }));
  EXPECT_EQ(waiting.Status(), jsCompleted) << waiting.ErrorText();
  for (TDownJob* j : failing) EXPECT_EQ(j->Status(), jsFailed);
}

TEST_F(ManagerTest, AStoppedJobKeepsItsPlaceFree) {
  std::vector<TDownJob*> slow;
  for (const std::string& id : CopiesOf("slow01", 5)) slow.push_back(&Add(Watch(id)));
  TDownJob& waiting = Add(Watch("plain01"));
  ASSERT_TRUE(WaitFor([&] { return slow[0]->Status() == jsDownloading || Ended(*slow[0]); }));
  ASSERT_EQ(slow[0]->Status(), jsDownloading);
  slow[0]->Stop();
  ASSERT_TRUE(WaitFor([&] { return slow[0]->Status() == jsPaused; }));
  RunFor(300);
  EXPECT_EQ(manager->ActiveCount(), 4);
  EXPECT_EQ(waiting.Status(), jsWaiting);
}

TEST_F(ManagerTest, StartingARunningJobChangesNothing) {
  TDownJob& job = Add(Watch("slowinfo1"));  // its video-info answer takes a minute
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& r : service->Log())
      if (r.path.find("get_video_info") != std::string::npos) return true;
    return false;
  }));
  const std::size_t events = statuses.size();
  job.BeginResolve();
  manager->StartOrQueue(job);
  EXPECT_EQ(job.Status(), jsAnalyzing);
  EXPECT_EQ(statuses.size(), events);
  job.Remove();  // aborts the slow request
  ASSERT_TRUE(WaitFor([&] { return manager->JobCount() == 0; }));
  int infoRequests = 0;
  for (const auto& r : service->Log())
    infoRequests += r.path.find("get_video_info") != std::string::npos;
  EXPECT_EQ(infoRequests, 1);
}

TEST_F(ManagerTest, SizeIsUnknownUntilToldAndDownloadingMeansBytes) {
  // late01 answers its stream 1.5 s after the request: statistics come before any byte.
  TDownJob& job = Add(Watch("late01"));
  EXPECT_EQ(job.Info().ContentLength, -1);
  std::vector<std::int64_t> receivedAtDownloading;
  manager->OnJobStatus = [&](TDownJob& j) {
    if (j.Status() == jsDownloading) receivedAtDownloading.push_back(j.Info().Received);
  };
  ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
  ASSERT_EQ(job.Status(), jsCompleted) << job.ErrorText();
  ASSERT_EQ(receivedAtDownloading.size(), 1u);
  EXPECT_GT(receivedAtDownloading[0], 0);
  EXPECT_EQ(job.Info().ContentLength, 600000);
}

// The transfer is under way before its first bytes make the job "downloading": a removal or a
// stop in that second ends the transfer too (late01 answers its stream 1.5 s after the request).
TEST_F(ManagerTest, RemovedOrStoppedBeforeTheFirstBytesTheTransferEndsToo) {
  const auto streamAsked = [this] {
    for (const auto& r : service->Log())
      if (r.method == "GET" && r.path.starts_with("/videoplayback?id=late01")) return true;
    return false;
  };
  TDownJob& removed = Add(Watch("late01"));
  ASSERT_TRUE(WaitFor(streamAsked));
  ASSERT_EQ(removed.Status(), jsAnalyzing);
  const std::string file = removed.Info().FileName;
  ASSERT_FALSE(file.empty());
  removed.Remove();
  ASSERT_TRUE(WaitFor([&] { return manager->JobCount() == 0; }));
  RunFor(2500);  // the stream would have come and ended by now
  EXPECT_FALSE(FileExists(file)) << "a removed download left its file";
  EXPECT_TRUE(completed.empty());

  service->ClearLog();
  TDownJob& stopped = Add(Watch("late01"));
  ASSERT_TRUE(WaitFor(streamAsked));
  ASSERT_EQ(stopped.Status(), jsAnalyzing);
  stopped.Stop();
  ASSERT_TRUE(WaitFor([&] { return stopped.Status() != jsStopping; }));
  RunFor(2500);
  EXPECT_EQ(stopped.Status(), jsPaused);
  EXPECT_FALSE(FileExists(stopped.Info().FileName)) << "a stopped download went on to the end";
}

TEST_F(ManagerTest, APageReadingJobsEvery100MsDuringResolutionRetryAndRemoval) {
  // What a downloading page reads, read the way it reads it: on the UI thread, from a timer,
  // while the workers run (ThreadSanitizer watches this test).
  std::size_t reads = 0;
  std::set<std::string> titles;
  platform::Timer page;
  page.Start(100, true, [&] {
    for (int i = 0; i < manager->JobCount(); ++i) {
      const TDownJob& j = *manager->GetJob(i);
      const TDownloadInfo& info = j.Info();
      reads += info.Title.size() + info.FileName.size() + info.ThumbnailFile.size() +
               j.ErrorText().size() + static_cast<std::size_t>(info.Duration) +
               static_cast<std::size_t>(j.Status()) + (j.Current() ? j.Current()->Url.size() : 0);
      if (!info.Title.empty()) titles.insert(info.Title);
    }
  });
  TDownJob& steady = Add(Watch("steady01"));
  TDownJob& failing = Add(Watch("drop01"));
  TDownJob& slow = Add(Watch("slowinfo1"));
  ASSERT_TRUE(WaitFor([&] { return Ended(failing); }));
  manager->StartOrQueue(failing);
  ASSERT_TRUE(WaitFor([&] { return Ended(failing); }));
  const std::uint64_t slowSerial = slow.Serial();
  slow.Remove();
  ASSERT_TRUE(WaitFor([&] { return manager->FindJob(slowSerial) == nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return Ended(steady); }));
  EXPECT_EQ(steady.Status(), jsCompleted) << steady.ErrorText();
  EXPECT_GT(reads, 0u);
  EXPECT_TRUE(titles.count("Steady Stream"));
  EXPECT_TRUE(titles.count("Drop"));
}

TEST_F(ManagerTest, AFolderThatCannotBeWrittenIsNamedInTheFailure) {
  // The folder chosen lies under a file: it cannot be made, and the failure says which
  // folder and what to do rather than the system's bare "Not a directory".
  ASSERT_TRUE(WriteFileAtomic(dir.File("afile"), "x"));
  const std::string folder = dir.File("afile") + PathSeparator() + "videos";
  TJobInfo info;
  info.Url = Watch("plain01");
  info.Folder = folder + PathSeparator();  // as the settings give it
  ASSERT_TRUE(manager->AddJob(info, true));
  TDownJob& job = *manager->GetJob(manager->JobCount() - 1);
  ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
  EXPECT_EQ(job.Status(), jsFailed);
  EXPECT_EQ(job.ErrorText(), "Cannot write to " + folder +
                                 ": the folder does not exist and cannot be made. Choose "
                                 "another folder.");
}

TEST_F(ManagerTest, AnAddressThatSmugglesLinesIsNeitherFetchedNorSaved) {
  // A search result's address that tries to add a section to "DownloadList.ini", so that
  // the next start downloads another video.
  const std::string smuggler = Watch("abc\r\n[zz]\r\nUrl=" + Watch("norange1") + "\r\nWorking=1");
  TDownJob& bad = Add(smuggler);
  ASSERT_TRUE(WaitFor([&] { return Ended(bad); }));
  EXPECT_EQ(bad.Status(), jsFailed);
  EXPECT_EQ(bad.ErrorText(), kNoVideoInfoText);  // lines name no video
  for (const auto& r : service->Log()) EXPECT_EQ(r.path.find("abc"), std::string::npos);
  // Another such address (another "video"), left waiting.
  TDownJob& waiting =
      Add(Watch("xyz\r\n[zz]\r\nUrl=" + Watch("norange1") + "\r\nWorking=1"), false);
  EXPECT_EQ(waiting.Status(), jsWaiting);
  Add(Watch("plain01"), false);
  manager.reset();
  const auto saved = ReadDownloadList(dir.Path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].videoId, "plain01");
}

}  // namespace
}  // namespace qlm
