// The real engine on the headless loop against the local video service: jobs end to end,
// stop and continue, faults, the five-job limit, removal, the saved list.
#include "engine/download_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "base/files.h"
#include "base/text.h"
#include "engine/download_list.h"
#include "engine/file_naming.h"
#include "engine/probe_header.h"
#include "engine/thumbnail_cache.h"
#include "engine/manager_fixture.h"
#include "platform/ui_loop.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include "platform/headless/headless.h"
#endif

namespace qlm {
namespace {

using test::ManagerTest;
#ifndef _WIN32
namespace hl = platform::headless;
#endif

TEST_F(ManagerTest, OneDownloadEndToEnd) {
  // A stream that takes a second and a half, so that progress is reported on any clock.
  TDownJob& job = Add(Watch("steady01"));
  EXPECT_EQ(job.Status(), jsAnalyzing);
  const std::uint64_t serial = job.Serial();
  ASSERT_TRUE(WaitFor([&] { return !completed.empty() || job.Status() == jsFailed; }));
  EXPECT_EQ(job.Status(), jsCompleted) << job.ErrorText();
  EXPECT_EQ(completed, std::vector<std::uint64_t>{serial});
  EXPECT_EQ(StatusesOf(job), (std::vector<int>{jsAnalyzing, jsDownloading}));
  EXPECT_EQ(job.Info().Title, "Steady Stream");
  // The server names the file (Content-Disposition) and the job takes that name.
  EXPECT_EQ(job.Info().FileName, manager->DefaultFolder + "steady01.mp4");
  EXPECT_TRUE(ReadFileBytes(job.Info().FileName) == Expected("steady01", 18, 900000));
  EXPECT_FALSE(FileExists(job.Info().TempFile));
  EXPECT_FALSE(job.Info().ThumbnailFile.empty());
  EXPECT_EQ(job.Info().Duration, 60);
  EXPECT_EQ(job.Info().ContentLength, 900000);

  job.Remove();  // the page hands finished jobs back like this
  ASSERT_TRUE(WaitFor([&] { return manager->JobCount() == 0; }));
  EXPECT_TRUE(FileExists(manager->DefaultFolder + "steady01.mp4"));
}

TEST_F(ManagerTest, TheServersNameNeverMakesAProgramAndAClashKeepsTheExtension) {
  // A stream the server calls "evil01.exe" is saved as the video it is.
  TDownJob& evil = Add(Watch("evil01"));
  ASSERT_TRUE(WaitFor([&] { return Ended(evil); }));
  ASSERT_EQ(evil.Status(), jsCompleted) << evil.ErrorText();
  EXPECT_EQ(evil.Info().FileName, manager->DefaultFolder + "evil01.mp4");
  EXPECT_FALSE(FileExists(manager->DefaultFolder + "evil01.exe"));
  EXPECT_TRUE(ReadFileBytes(evil.Info().FileName) == Expected("evil01", 18, 4000));
  // Two streams both named "twin.mp4": the second gets the number before its extension.
  TDownJob& one = Add(Watch("twin01"));
  ASSERT_TRUE(WaitFor([&] { return Ended(one); }));
  TDownJob& two = Add(Watch("twin02"));
  ASSERT_TRUE(WaitFor([&] { return Ended(two); }));
  EXPECT_EQ(one.Info().FileName, manager->DefaultFolder + "twin.mp4");
  EXPECT_EQ(two.Info().FileName, manager->DefaultFolder + "twin(1).mp4");
  EXPECT_TRUE(ReadFileBytes(two.Info().FileName) == Expected("twin02", 18, 2000));
  // A server that never tells the length: the job finishes with the bytes that came.
  TDownJob& open = Add(Watch("nolength1"));
  ASSERT_TRUE(WaitFor([&] { return Ended(open); }));
  ASSERT_EQ(open.Status(), jsCompleted) << open.ErrorText();
  EXPECT_TRUE(ReadFileBytes(open.Info().FileName) == Expected("nolength1", 18, 70000));
}

TEST_F(ManagerTest, WithoutAServersNameTheTitleNamesTheFileAsWindowsAllowsIt) {
  const struct {
    const char* id;
    std::string title;
    std::string expected;
  } cases[] = {
      {"named01", "Plain Title", "Plain Title.mp4"},
      {"named02", "CON", "CON_.mp4"},  // a device name is never a file
      {"named03", "A/B: what? \"x\"|z*", "AB what xz.mp4"},
      {"named04", std::string(300, 'a'), std::string(120, 'a') + ".mp4"},
      {"named05", "...", "youtube_video.mp4"},  // nothing left of the title
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    videoservice::Video v;
    v.id = c.id;
    v.title = c.title;
    v.streams = {{18, "video/mp4", 3000}};
    v.behaviour.noFileName = true;
    service->Videos().Add(v);
    TDownJob& job = Add(Watch(c.id));
    ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
    ASSERT_EQ(job.Status(), jsCompleted) << job.ErrorText();
    EXPECT_EQ(job.Info().FileName, manager->DefaultFolder + c.expected);
    EXPECT_TRUE(ReadFileBytes(manager->DefaultFolder + c.expected) == Expected(c.id, 18, 3000));
  }
}

TEST_F(ManagerTest, ATargetNameTakenWhileTheTransferRunsIsNeverReplaced) {
  TDownJob& job = Add(Watch("steady01"));
  ASSERT_TRUE(WaitFor([&] { return job.Status() == jsDownloading || Ended(job); }));
  ASSERT_EQ(job.Status(), jsDownloading);
  const std::string taken = job.Info().FileName;
  ASSERT_TRUE(WriteFileAtomic(taken, "another program's file"));
  ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
  ASSERT_EQ(job.Status(), jsCompleted) << job.ErrorText();
  EXPECT_EQ(ReadFileBytes(taken), "another program's file");
  EXPECT_EQ(job.Info().FileName, NumberedName(taken, 1));
  EXPECT_TRUE(ReadFileBytes(job.Info().FileName) == Expected("steady01", 18, 900000));
}

TEST_F(ManagerTest, ChangesInsideTheQuietPeriodReachTheDiskWhileTheManagerRuns) {
  const std::string path = DownloadListPath(dir.Path());
  const auto listed = [&] {
    std::vector<std::string> ids;
    for (const SavedDownload& d : ReadDownloadList(dir.Path())) ids.push_back(d.videoId);
    return ids;
  };
  // A burst of adds is written together when the loop's turn ends.
  Add(Watch("plain01"), false);
  Add(Watch("sigfirst1"), false);
  EXPECT_FALSE(FileExists(path));  // not yet: the turn has not ended
#ifdef _WIN32
  RunFor(20);
#else
  hl::RunUntilIdle();  // the turn ends; the clock stands still
#endif
  EXPECT_EQ(listed(), (std::vector<std::string>{"plain01", "sigfirst1"}));
  // Two changes inside the quarter second that follows a write: on disk together after it,
  // without the manager ending.
  Add(Watch("steady01"), false);
  manager->RemoveJob(*manager->GetJob(0));
  EXPECT_EQ(listed(), (std::vector<std::string>{"plain01", "sigfirst1"}));
  const std::vector<std::string> after{"sigfirst1", "steady01"};
#ifdef _WIN32
  ASSERT_TRUE(WaitFor([&] { return listed() == after; }, 5));
#else
  hl::AdvanceClock(249);
  EXPECT_EQ(listed(), (std::vector<std::string>{"plain01", "sigfirst1"}));
  hl::AdvanceClock(1);
  EXPECT_EQ(listed(), after);
#endif
}

TEST_F(ManagerTest, AListThatCannotBeWrittenKeepsTheOldOne) {
  Add(Watch("plain01"), false);
  manager.reset();
  const std::string path = DownloadListPath(dir.Path());
  const auto before = ReadFileBytes(path);
  ASSERT_TRUE(before && !before->empty());
  // The temporary file cannot be made (a folder has its name): the write fails, the old
  // list stays whole.
  ASSERT_TRUE(CreateFolders(path + ".tmp"));
  manager = std::make_unique<TDownloadManager>();
  manager->DataFolder = WithTrailingSeparator(dir.Path());
  ASSERT_EQ(manager->RestoreSavedList([&](const SavedDownload& d) {
    bool start = false;
    manager->AddJob(JobInfoFromSaved(d, manager->DefaultFolder, start), false);
  }),
            1u);
  Add(Watch("sigfirst1"), false);  // a change: the write is tried again, and fails again
  manager.reset();
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(ManagerTest, LargeRangedStreamsUseSeveralConnectionsWithinTheTotal) {
  manager->ConnectionsPerDownload = 8;
  std::vector<TDownJob*> jobs;
  for (const char* id : {"wide01", "wide02", "wide03", "steady01", "widenorange"})
    jobs.push_back(&Add(Watch(id)));
  int most = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  ASSERT_TRUE(WaitFor([&] {
    int now = 0;
    for (const TDownJob* j : jobs) now += j->Status() == jsDownloading ? j->Connections() : 0;
    most = std::max(most, now);
    return std::all_of(jobs.begin(), jobs.end(), [&](const TDownJob* j) { return Ended(*j); }) ||
           std::chrono::steady_clock::now() > until;
  }));
  for (const TDownJob* j : jobs) ASSERT_EQ(j->Status(), jsCompleted) << j->ErrorText();
  EXPECT_TRUE(ReadFileBytes(jobs[0]->Info().FileName) == Expected("wide01", 18, 6000000));
  EXPECT_TRUE(ReadFileBytes(jobs[4]->Info().FileName) == Expected("widenorange", 18, 5000000));
  // Several connections for the large ranged streams, together never more than sixteen; one
  // for a stream under 4 MiB and for a server without ranges.
  EXPECT_GT(jobs[0]->Connections() + jobs[1]->Connections() + jobs[2]->Connections(), 3);
  EXPECT_LE(most, MaxTotalConnections);
  EXPECT_EQ(jobs[3]->Connections(), 1);
  EXPECT_EQ(jobs[4]->Connections(), 1);
}

TEST_F(ManagerTest, EntitiesInTitlesAreUndoneOnce) {
  TDownJob& job = Add(Watch("plain01"));
  ASSERT_TRUE(WaitFor([&] { return job.Status() == jsCompleted || job.Status() == jsFailed; }));
  EXPECT_EQ(job.Status(), jsCompleted) << job.ErrorText();
  EXPECT_EQ(job.Info().Title, "Tom &amp; Jerry");
  EXPECT_EQ(job.Info().Duration, 212);
  EXPECT_TRUE(ReadFileBytes(job.Info().FileName) == Expected("plain01", 22, 300000));
}

// Stopped midway and started again: a server with ranges continues from the saved offset
// (a state file kept, a ranged request from past zero), one without starts again from zero;
// either way the file is the service's stream.
TEST_F(ManagerTest, StopAndContinue) {
  const struct {
    const char* id;
    bool ranges;
    std::int64_t stopAfter, size;
  } cases[] = {{"steady01", true, 100000, 900000}, {"norange2", false, 50000, 600000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TDownJob& job = Add(Watch(c.id));
    ASSERT_TRUE(WaitFor([&] {
      return (job.Status() == jsDownloading && job.Info().Received > c.stopAfter) || Ended(job);
    }));
    ASSERT_EQ(job.Status(), jsDownloading);
    EXPECT_EQ(job.RangeCapable(), c.ranges);
    job.Stop();
    ASSERT_TRUE(WaitFor([&] { return job.Status() == jsPaused; }));
    EXPECT_EQ(FileExists(job.Info().TempFile + ".Status"), c.ranges);
    const std::int64_t offset = job.Info().Received;
    // The stopped row's figure is of the bytes it holds, not of the last report before.
    if (c.ranges) {
      EXPECT_DOUBLE_EQ(job.Info().PercentDone,
                       static_cast<double>(offset) * 100.0 / static_cast<double>(c.size));
    }
    service->ClearLog();
    manager->StartOrQueue(job);
    ASSERT_TRUE(WaitFor([&] { return Ended(job); }));
    ASSERT_EQ(job.Status(), jsCompleted) << job.ErrorText();
    bool ranged = false;
    for (const auto& r : service->Log())
      if (r.method == "GET" && r.headers.count("range") && r.headers.at("range") != "bytes=0-1")
        ranged = r.headers.at("range") != "bytes=0-" && offset > 0;
    EXPECT_EQ(ranged, c.ranges);
    EXPECT_TRUE(ReadFileBytes(job.Info().FileName) == Expected(c.id, 18, c.size));
  }
}

TEST_F(ManagerTest, FaultsEndInFailureWithCodeAndTextAndNoFinishedFile) {
  const struct {
    std::string url;
    int code;
    const char* text;  // nullptr: any non-empty text
  } cases[] = {
      {Watch("drop01"), net::errors::kConnectionReset, nullptr},
      {Watch("missing1"), 404, "Not Found"},
      {Watch("nosuchvideo"), 404, "Not Found"},
      {Watch("nostreams1"), 0, "Can not get video info."},
      {"http://" + service->Authority() + "/watch?x=1", 0, "Can not get video info."},
  };
  for (const auto& c : cases) {
    TDownJob& job = Add(c.url);
    ASSERT_TRUE(WaitFor([&] { return job.Status() == jsFailed || job.Status() == jsCompleted; }));
    EXPECT_EQ(job.Status(), jsFailed) << c.url;
    EXPECT_EQ(job.ErrorCode(), c.code) << c.url << ": " << job.ErrorText();
    if (c.text) {
      EXPECT_EQ(job.ErrorText(), c.text) << c.url;
    } else {
      EXPECT_FALSE(job.ErrorText().empty());
    }
    if (!job.Info().FileName.empty()) {
      EXPECT_FALSE(FileExists(job.Info().FileName)) << c.url;
    }
  }
  EXPECT_TRUE(completed.empty());
  // A redirected stream still arrives whole.
  TDownJob& hops = Add(Watch("hops01"));
  ASSERT_TRUE(WaitFor([&] { return hops.Status() == jsCompleted || hops.Status() == jsFailed; }));
  EXPECT_EQ(hops.Status(), jsCompleted) << hops.ErrorText();
}

TEST_F(ManagerTest, FiveAtATimeDuplicatesAndRemoval) {
  std::vector<TDownJob*> jobs;
  const std::vector<std::string> ids = CopiesOf("steady01", 6);
  for (int i = 1; i <= 6; ++i) {
    TJobInfo info;
    info.Url = Watch(ids[static_cast<std::size_t>(i - 1)]);
    info.FileName = dir.File("videos") + PathSeparator() + "clip" + std::to_string(i) + ".mp4";
    ASSERT_TRUE(manager->AddJob(info, true));
    jobs.push_back(manager->GetJob(manager->JobCount() - 1));
  }
  EXPECT_EQ(manager->ActiveCount(), 5);
  EXPECT_EQ(jobs[5]->Status(), jsWaiting);
  TJobInfo dup;
  dup.Url = Watch(ids[0]);
  EXPECT_FALSE(manager->AddJob(dup, true));
  dup.Url = Watch(ids[0], "&feature=related");  // another address of the same video
  EXPECT_FALSE(manager->AddJob(dup, true));
  dup.Url = Watch("STEADY01C1");  // another letter case is another video
  EXPECT_TRUE(manager->AddJob(dup, false));
  EXPECT_EQ(manager->GetJob(6)->Status(), jsWaiting);

  // Removing a transferring job frees a place: the first waiting job starts.
  ASSERT_TRUE(WaitFor(
      [&] { return jobs[0]->Status() == jsDownloading || jobs[0]->Status() == jsCompleted; }));
  ASSERT_EQ(jobs[0]->Status(), jsDownloading);
  const std::uint64_t removed = jobs[0]->Serial();
  jobs[0]->Remove();
  ASSERT_TRUE(WaitFor([&] { return manager->JobCount() == 6; }));
  for (int i = 0; i < manager->JobCount(); ++i) {
    EXPECT_EQ(manager->GetJob(i)->Index(), i);
    EXPECT_NE(manager->GetJob(i)->Serial(), removed);
  }
  EXPECT_NE(jobs[5]->Status(), jsWaiting);
  EXPECT_EQ(manager->GetJob(5)->Status(), jsWaiting);

  // Removing a waiting job is immediate.
  manager->GetJob(5)->Remove();
  ASSERT_TRUE(WaitFor([&] { return manager->JobCount() == 5; }));
  // The rest finish, every file whole.
  const auto allDone = [&] {
    for (int i = 0; i < manager->JobCount(); ++i)
      if (manager->GetJob(i)->Status() != jsCompleted && manager->GetJob(i)->Status() != jsFailed)
        return false;
    return true;
  };
  ASSERT_TRUE(WaitFor(allDone));
  EXPECT_EQ(completed.size(), 5u);
  std::vector<std::string> names;
  for (int i = 0; i < manager->JobCount(); ++i) {
    EXPECT_EQ(manager->GetJob(i)->Status(), jsCompleted) << manager->GetJob(i)->ErrorText();
    EXPECT_TRUE(ReadFileBytes(manager->GetJob(i)->Info().FileName) ==
                Expected(manager->GetJob(i)->Info().VideoId, 18, 900000));
    names.push_back(FileNameOf(manager->GetJob(i)->Info().FileName));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"clip2.mp4", "clip3.mp4", "clip4.mp4", "clip5.mp4",
                                             "clip6.mp4"}));
}

TEST_F(ManagerTest, SavedListRoundTripAndDestructionWhileBusy) {
  TDownJob& a = Add(Watch("plain01"));  // finished jobs are not written
  ASSERT_TRUE(WaitFor([&] { return a.Status() == jsCompleted || a.Status() == jsFailed; }));
  ASSERT_EQ(a.Status(), jsCompleted);
  TJobInfo b;
  b.Url = Watch("sigfirst1");
  b.Title = "\xE8\xA7\x86\xE9\xA2\x91 &amp; more";  // outside the ANSI code page
  ASSERT_TRUE(manager->AddJob(b, false));
  Add(Watch("steady01"));                                       // busy while the manager goes
  Add("http://" + service->Authority() + "/watch?x=1", false);  // no identifier: not written
  manager.reset();
  const std::string path = DownloadListPath(dir.Path());
  ASSERT_TRUE(FileExists(path));
  EXPECT_TRUE(ReadFileBytes(path)->starts_with("\xFF\xFE"));
  const auto saved = ReadDownloadList(dir.Path());
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].videoId, "sigfirst1");
  EXPECT_EQ(saved[0].title, b.Title);  // as it was shown, not cleaned a second time
  EXPECT_FALSE(saved[0].working);
  EXPECT_EQ(saved[1].videoId, "steady01");
  EXPECT_EQ(saved[1].url, Watch("steady01"));

  // A manager that ends before it has read the list leaves it as it is.
  const std::string before = *ReadFileBytes(path);
  manager = std::make_unique<TDownloadManager>();
  manager->DataFolder = dir.Path();
  manager.reset();
  EXPECT_EQ(ReadFileBytes(path), before);

  // With nothing to keep after reading it, the old list goes.
  manager = std::make_unique<TDownloadManager>();
  manager->DataFolder = dir.Path();
  EXPECT_EQ(manager->RestoreSavedList({}), 2u);
  manager.reset();
  EXPECT_FALSE(FileExists(path));
}

TEST_F(ManagerTest, DestroyingWhileJobsResolveTransferAndNotify) {
  // One transferring (stats and completions on their way), one waiting for a slow answer,
  // one queued behind them.
  TDownJob& transferring = Add(Watch("steady01"));
  ASSERT_TRUE(WaitFor([&] { return transferring.Status() == jsDownloading; }));
  Add(Watch("slowinfo1"));
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& r : service->Log())
      if (r.path.find("video_id=slowinfo1") != std::string::npos) return true;
    return false;
  }));
  Add(Watch("plain01"), false);
  bool destroying = false;
  int eventsWhileDestroying = 0;
  auto count = [&](TDownJob&) { eventsWhileDestroying += destroying; };
  manager->OnJobStatus = manager->OnJobProgress = manager->OnJobChanged = manager->OnJobCompleted =
      count;
  destroying = true;
  manager.reset();
  // The slow answer (a minute away) is not waited for: the service has not sent it yet. No
  // event reaches the owner, and what the workers posted before the end finds nothing freed
  // (the sanitizers watch this loop).
  bool slowAnswered = true;
  for (const auto& r : service->Log())
    if (r.path.find("video_id=slowinfo1") != std::string::npos) slowAnswered = r.answered;
  EXPECT_FALSE(slowAnswered);
  EXPECT_EQ(eventsWhileDestroying, 0);
  platform::PostTask([] {});
  int spins = 0;
  WaitFor([&] { return ++spins > 50; });
  const auto saved = ReadDownloadList(dir.Path());
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_TRUE(saved[0].working);  // it was transferring
}

TEST(JobNaming, FirstFreeNameTriesTheNameThenItsNumbers) {
  const struct {
    std::set<std::string> taken;
    int limit;
    std::string expected;
  } cases[] = {
      {{}, 3, "a"},
      {{"a"}, 3, "a1"},
      {{"a", "a1", "a2"}, 3, "a3"},
      {{"a", "a1", "a2", "a3"}, 3, ""},  // none free within the limit
  };
  for (const auto& c : cases) {
    int asked = 0;
    const std::string got = FirstFreeName(
        "a", [](int n) { return "a" + std::to_string(n); },
        [&](const std::string& name) {
          ++asked;
          return !c.taken.contains(name);
        },
        c.limit);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(asked, c.expected.empty() ? c.limit + 1 : static_cast<int>(c.taken.size()) + 1);
  }
}

TEST(JobNaming, UniqueNamesAndSafeNames) {
  test::TempDir dir;
  const std::string folder = WithTrailingSeparator(dir.Path());
  EXPECT_EQ(UniqueTargetName(folder + "Title.mp4", folder, "Title", ".mp4"), folder + "Title.mp4");
  WriteFileAtomic(folder + "Title.mp4", "x");
  EXPECT_EQ(UniqueTargetName(folder + "Title.mp4", folder, "Title", ".mp4"),
            folder + "Title(1).mp4");
  WriteFileAtomic(folder + "Title(1).mp4.bkd", "x");  // another transfer's data file
  EXPECT_EQ(UniqueTargetName(folder + "Title.mp4", folder, "Title", ".mp4"),
            folder + "Title(2).mp4");
  // A server's name, no safe title: the number goes before the extension, so the file stays
  // a video to the shell ("clip.mp4(1)" would not open in a player).
  WriteFileAtomic(folder + "clip.mp4", "x");
  EXPECT_EQ(UniqueTargetName(folder + "clip.mp4", folder, "", ""), folder + "clip(1).mp4");
  WriteFileAtomic(folder + "clip(1).mp4", "x");
  EXPECT_EQ(UniqueTargetName(folder + "clip.mp4", folder, "", ""), folder + "clip(2).mp4");
  WriteFileAtomic(folder + "noext", "x");
  EXPECT_EQ(UniqueTargetName(folder + "noext", folder, "", ""), folder + "noext(1)");
  EXPECT_EQ(NumberedName("a.b/clip.final.mp4", 3), "a.b/clip.final(3).mp4");
  EXPECT_EQ(NumberedName("a.b/clip", 1), "a.b/clip(1)");

  const struct {
    const char* in;
    const char* out;
  } names[] = {{"CON", "CON_"},
               {"nul.mp4", "nul_.mp4"},
               {"Com3.flv", "Com3_.flv"},
               {"clip. . ", "clip"},
               {"a\x01:b?.mp4", "ab.mp4"},
               {"Console.mp4", "Console.mp4"},
               {"COM\xC2\xB9.mp4", "COM\xC2\xB9_.mp4"},
               {"lpt\xC2\xB3", "lpt\xC2\xB3_"},
               {"CONIN$.flv", "CONIN$_.flv"},
               {"conout$", "conout$_"},
               {"COM0.mp4", "COM0.mp4"},
               // Blanks and dots after a device name still name the device.
               {"CON .mp4", "CON_ .mp4"},
               {"nul  .txt", "nul_  .txt"},
               {"COM1 .mp4", "COM1_ .mp4"},
               {"CONIN$ .x", "CONIN$_ .x"},
               {"aux. .flv", "aux_. .flv"},
               {"CONSOLE .mp4", "CONSOLE .mp4"},
               {"", ""}};
  for (const auto& n : names) EXPECT_EQ(WindowsSafeName(n.in), n.out) << n.in;
  EXPECT_EQ(WindowsSafeName(std::string(300, 'x') + ".mp4").size(), 120u);
  // 119 units and an emoji (two units) at the cut: the emoji goes whole, no half of it stays.
  const std::string cut = WindowsSafeName(std::string(119, 'a') +
                                          "\xF0\x9F\x98\x80"
                                          "bc");
  EXPECT_EQ(cut, std::string(119, 'a'));
  EXPECT_EQ(LastPathComponent("..\\..\\x.mp4"), "x.mp4");
  EXPECT_EQ(LastPathComponent("C:/a/b.flv"), "b.flv");
}

TEST(ProbeHeaders, ExtensionAndServerFileName) {
  TDownloadInfo info;
  info.Folder = "F/";
  ApplyProbeHeader("Content-Type: video/webm", info, ".flv");
  EXPECT_EQ(info.Extension, ".flv");
  ApplyProbeHeader("Content-Disposition: attachment; filename=\"..\\..\\clip.flv\"", info, ".flv");
  EXPECT_EQ(info.FileName, "F/clip.flv");
  EXPECT_EQ(info.Extension, ".flv");
  ApplyProbeHeader("X-Other: filename=film.webm", info, ".flv");  // five characters: not taken
  EXPECT_EQ(info.Extension, ".flv");
  EXPECT_EQ(info.FileName, "F/clip.flv");  // a named job keeps its name
  ApplyProbeHeader("Content-Type: video/3gpp", info, ".flv");
  EXPECT_EQ(info.Extension, ".mp4");
}

TEST(ProbeHeaders, AServerCannotNameAProgramOrADevice) {
  // A server's name keeps its extension only when it is a video's; anything else gives way to
  // the stream's own, so no program lands in the video folder one click from Open.
  const struct {
    const char* header;
    const char* fileName;
    const char* extension;  // what the job's Extension becomes ("" = unchanged)
  } cases[] = {
      {"filename=\"evil01.exe\"", "F/evil01.mp4", ""},
      {"filename=setup.SCR", "F/setup.mp4", ""},
      {"filename=\"run.bat\"", "F/run.mp4", ""},
      {"filename=\"link.lnk\"", "F/link.mp4", ""},
      {"filename=\"a.b.com\"", "F/a.b.mp4", ""},
      {"filename=\"noext\"", "F/noext.mp4", ""},
      {"filename=\".exe\"", "", ""},
      {"filename=\"CON .mp4\"", "F/CON_ .mp4", ".mp4"},
      {"filename=\"film.MKV\"", "F/film.MKV", ".MKV"},
      {"filename=\"film.webm\"", "F/film.webm", ""},
      {"filename=\"clip.3gp\"", "F/clip.3gp", ".3gp"},
  };
  for (const auto& c : cases) {
    TDownloadInfo info;
    info.Folder = "F/";
    ApplyProbeHeader(std::string("Content-Disposition: attachment; ") + c.header, info, ".mp4");
    EXPECT_EQ(info.FileName, c.fileName) << c.header;
    EXPECT_EQ(info.Extension, c.extension) << c.header;
  }
  for (const char* video : {".mp4", ".FLV", ".webm", ".3gp", ".mkv", ".m4v", ".mov", ".avi"})
    EXPECT_TRUE(IsVideoExtension(video)) << video;
  for (const char* other : {".exe", ".scr", ".bat", ".com", ".lnk", ".cmd", ".mp4 ", "", "mp4"})
    EXPECT_FALSE(IsVideoExtension(other)) << other;
}

}  // namespace
}  // namespace qlm
