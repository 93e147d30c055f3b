// Downloads that survive the program's end: the data and state kept at exit, the saved list
// with what lets a job continue, and the next run continuing each transfer from where it
// stopped (or from byte 0 when anything does not fit), against the local video service.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "base/files.h"
#include "base/ini_file.h"
#include "engine/download_list.h"
#include "engine/manager_fixture.h"
#include "net/multipart_downloader.h"
#include "platform/timer.h"

namespace qlm {
namespace {

using test::ManagerTest;

class ResumeTest : public ManagerTest {
 protected:
  // Runs the loop until `done`, for at most `seconds` of real time.
  bool WaitUpTo(int seconds, const std::function<bool()>& done) {
    platform::Timer tick;
    tick.Start(20, true, [] {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    WaitFor([&] { return done() || std::chrono::steady_clock::now() >= until; });
    return done();
  }
  // The program ends and starts again: a new manager re-adds the saved downloads as the
  // main window does.
  void Restart() {
    manager.reset();
    manager = std::make_unique<TDownloadManager>();
    manager->DefaultFolder = WithTrailingSeparator(dir.File("videos"));
    manager->DataFolder = WithTrailingSeparator(dir.Path());
    manager->OnJobCompleted = [this](TDownJob& j) { completed.push_back(j.Serial()); };
    manager->RestoreSavedList([this](const SavedDownload& d) {
      bool start = false;
      const TJobInfo info = JobInfoFromSaved(d, manager->DefaultFolder, start);
      EXPECT_TRUE(manager->AddJob(info, start));
    });
  }
  TDownJob* Job(const std::string& id) {
    for (int i = 0; i < manager->JobCount(); ++i)
      if (manager->GetJob(i)->Info().VideoId == id) return manager->GetJob(i);
    return nullptr;
  }
  // The first byte asked for by every stream request for `id` since the log was cleared,
  // with the status it was answered with.
  std::vector<std::pair<std::int64_t, int>> Requests(const std::string& id) {
    std::vector<std::pair<std::int64_t, int>> out;
    for (const auto& r : service->Log()) {
      if (r.method != "GET" || r.path.find("/videoplayback?id=" + id + "&") != 0) continue;
      const auto range = r.headers.find("range");
      out.push_back({range == r.headers.end() ? 0 : std::stoll(range->second.substr(6)), r.status});
    }
    return out;
  }
  std::vector<std::int64_t> RangeStarts(const std::string& id) {
    std::vector<std::int64_t> out;
    for (const auto& [start, status] : Requests(id)) out.push_back(start);
    return out;
  }
  std::map<std::string, SavedDownload> Saved() {
    std::map<std::string, SavedDownload> out;
    for (SavedDownload& d : ReadDownloadList(dir.Path())) out[d.videoId] = std::move(d);
    return out;
  }
};

TEST_F(ResumeTest, AnExitKeepsEveryDownloadAndTheNextRunContinuesEach) {
  // One paused by the user, one transferring at the exit, one waiting.
  TDownJob& paused = Add(Watch("keep01"));
  ASSERT_TRUE(WaitUpTo(20, [&] { return paused.Info().Received >= 300000; }));
  paused.Stop();
  ASSERT_TRUE(WaitUpTo(20, [&] { return paused.Status() == jsPaused; }));
  TDownJob& running = Add(Watch("keep02"));
  ASSERT_TRUE(WaitUpTo(20, [&] { return running.Info().Received >= 200000; }));
  Add(Watch("plain01"), false);
  const std::string pausedData = paused.Info().TempFile, runningData = running.Info().TempFile;

  manager.reset();
  auto saved = Saved();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved["keep01"].status, "paused");
  EXPECT_EQ(saved["keep02"].status, "downloading");
  EXPECT_TRUE(saved["keep02"].working);  // the old key keeps its meaning
  EXPECT_EQ(saved["plain01"].status, "waiting");
  EXPECT_EQ(saved["keep01"].dataFile, pausedData);
  EXPECT_EQ(saved["keep02"].format, 18);
  EXPECT_EQ(saved["keep02"].size, 1000000);
  // The data and its state stay, and the list says how much is on disk.
  for (const std::string id : {"keep01", "keep02"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(FileExists(saved[id].dataFile));
    EXPECT_TRUE(FileExists(saved[id].dataFile + ".Status"));
    EXPECT_EQ(FileSize(saved[id].dataFile).value_or(-1), saved[id].received);
    EXPECT_GT(saved[id].received, 0);
  }

  service->ClearLog();
  Restart();
  ASSERT_EQ(manager->JobCount(), 3);
  // Shown at once as they were left: title, size and progress, no "???".
  TDownJob& back = *Job("keep01");
  EXPECT_EQ(back.Status(), jsPaused);
  EXPECT_EQ(back.Info().Title, "Keep One");
  EXPECT_EQ(back.Info().ContentLength, 1200000);
  EXPECT_EQ(back.Info().Received, saved["keep01"].received);
  EXPECT_GT(back.Info().PercentDone, 20.0);
  manager->StartOrQueue(back);
  ASSERT_TRUE(WaitUpTo(30, [&] { return completed.size() == 3 || manager->ActiveCount() == 0; }));
  for (const auto& [id, size] :
       {std::pair<std::string, int>{"keep01", 1200000}, {"keep02", 1000000}, {"plain01", 300000}}) {
    SCOPED_TRACE(id);
    const std::string file = manager->DefaultFolder + id + ".mp4";
    EXPECT_TRUE(ReadFileBytes(file) == Expected(id, id == "plain01" ? 22 : 18, size));
    EXPECT_FALSE(FileExists(file + ".bkd"));
    EXPECT_FALSE(FileExists(file + ".bkd.Status"));
  }
  // Each continued from where it stopped: nothing fetched twice.
  EXPECT_EQ(RangeStarts("keep01"), std::vector<std::int64_t>{saved["keep01"].received});
  EXPECT_EQ(RangeStarts("keep02"), std::vector<std::int64_t>{saved["keep02"].received});
}

TEST_F(ResumeTest, DataThatDoesNotFitStartsAgainFromZero) {
  struct Case {
    const char* name;
    std::function<void(const SavedDownload&)> damage;
  };
  const std::vector<Case> cases{
      {"a new version of the stream", [&](const SavedDownload&) { service->ChangeStreams(); }},
      {"the data file cut short",
       [&](const SavedDownload& d) {
         const std::string bytes = *ReadFileBytes(d.dataFile);
         ASSERT_TRUE(WriteFileAtomic(d.dataFile, bytes.substr(0, bytes.size() / 2)));
       }},
      {"a state that claims more than the data holds",
       [&](const SavedDownload& d) {
         const std::string bytes = *ReadFileBytes(d.dataFile);
         ASSERT_TRUE(WriteFileAtomic(d.dataFile, bytes.substr(0, bytes.size() - 1)));
       }},
      {"the state of another video",
       [&](const SavedDownload& d) {
         std::string state = *ReadFileBytes(d.dataFile + ".Status");
         net::DownloadState s = *net::ParseStateFile(state);
         s.identity = "keep01/18";
         ASSERT_TRUE(WriteFileAtomic(d.dataFile + ".Status", net::FormatStateFile(s)));
       }},
      {"a garbage state",
       [&](const SavedDownload& d) {
         ASSERT_TRUE(WriteFileAtomic(d.dataFile + ".Status", "QLMSTATE 1\nurl=x\ncheck=0\n"));
       }},
      {"the format no longer offered",
       [&](const SavedDownload&) {
         IniFile list;
         ASSERT_TRUE(list.Load(DownloadListPath(dir.Path())));
         list.WriteInteger("keep02", "Format", 43);  // not among the video's streams
         ASSERT_TRUE(list.Save(DownloadListPath(dir.Path())));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    completed.clear();
    TDownJob& job = Add(Watch("keep02"));
    ASSERT_TRUE(WaitUpTo(20, [&] { return job.Info().Received >= 200000; }));
    manager.reset();
    auto saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    c.damage(saved["keep02"]);
    service->ClearLog();
    Restart();
    ASSERT_EQ(manager->JobCount(), 1);
    ASSERT_TRUE(WaitUpTo(30, [&] { return completed.size() == 1 || Ended(*manager->GetJob(0)); }));
    TDownJob& again = *manager->GetJob(0);
    ASSERT_EQ(again.Status(), jsCompleted) << again.ErrorText();
    // Right bytes, whatever happened: never a file made of two versions.
    EXPECT_TRUE(ReadFileBytes(again.Info().FileName) == Expected("keep02", 18, 1000000));
    // The bytes that count came from byte 0: asked from 0, or the whole stream answered.
    const auto requests = Requests("keep02");
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().first == 0 || requests.back().second == 200)
        << requests.back().first << " " << requests.back().second;
    const std::string file = again.Info().FileName;
    again.Remove();
    ASSERT_TRUE(WaitUpTo(10, [&] { return manager->JobCount() == 0; }));
    RemoveFile(file);
  }
}

}  // namespace
}  // namespace qlm
