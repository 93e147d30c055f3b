// Downloads that survive the program's end: the data and state kept at exit, the saved list
// with what lets a job continue, and the next run continuing each transfer from where it
// stopped (or from byte 0 when anything does not fit), against the local video service.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "engine/download_list.h"
#include "engine/text_helpers.h"
#include "engine/manager_fixture.h"
#include "net/multipart_downloader.h"
#include "platform/timer.h"
#include "support/test_paths.h"

namespace qlm {
namespace {

using test::ManagerTest;

class ResumeTest : public ManagerTest {
 protected:
  bool WaitUpTo(int seconds, const std::function<bool()>& done) { return WaitFor(done, seconds); }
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
    std::string id = "keep02";
    std::int64_t size = 1000000;
  };
  const auto changed = [&](const SavedDownload&) { service->ChangeStreams(); };
  const std::vector<Case> cases{
      {"a new version of the stream", changed},
      // It answers the old range with the new version's bytes (and their ETag).
      {"a new version from a server that ignores If-Range", changed, "careless1", 900000},
      // It answers a range from another byte than asked: never spliced at the wrong place.
      {"a range answered from another byte", [](const SavedDownload&) {}, "shifted1", 900000},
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
    TDownJob& job = Add(Watch(c.id));
    ASSERT_TRUE(WaitUpTo(20, [&] { return job.Info().Received >= 200000; }));
    manager.reset();
    auto saved = Saved();
    ASSERT_EQ(saved.size(), 1u);
    c.damage(saved[c.id]);
    service->ClearLog();
    Restart();
    ASSERT_EQ(manager->JobCount(), 1);
    ASSERT_TRUE(WaitUpTo(30, [&] { return completed.size() == 1 || Ended(*manager->GetJob(0)); }));
    TDownJob& again = *manager->GetJob(0);
    ASSERT_EQ(again.Status(), jsCompleted) << again.ErrorText();
    // Right bytes, whatever happened: never a file made of two versions.
    EXPECT_TRUE(ReadFileBytes(again.Info().FileName) == Expected(c.id, 18, c.size));
    // The bytes that count came from byte 0: asked from 0, or the whole stream answered.
    const auto requests = Requests(c.id);
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().first == 0 || requests.back().second == 200)
        << requests.back().first << " " << requests.back().second;
    const std::string file = again.Info().FileName;
    again.Remove();
    ASSERT_TRUE(WaitUpTo(10, [&] { return manager->JobCount() == 0; }));
    RemoveFile(file);
  }
}

TEST_F(ResumeTest, ARestoreFinishesWhatIsOnDiskAndFetchesOnlyWhatIsNot) {
  // keep02 (1,000,000 bytes) as a run that died at its finish may have left it.
  enum Data { Present, Absent, Unnamed, Whole };
  const struct {
    const char* name;
    std::int64_t finalSize;  // -1: no final file
    Data data;
    bool finished;
    const char* fetchedAs;  // the file the fetch ends in; "" when nothing is fetched
  } cases[] = {
      {"renamed, lists not written", 1000000, Absent, true, ""},
      {"another file of another size has the name", 500, Absent, false, "keep02(1).mp4"},
      {"nothing on disk yet", -1, Absent, false, "keep02.mp4"},
      {"the data still there: the name's file is another one", 1000000, Present, false,
       "keep02(1).mp4"},
      {"a data file the list does not name", 1000000, Unnamed, false, "keep02(1).mp4"},
      // The row said the data was whole before the rename the crash kept from happening.
      {"whole data, not renamed", -1, Whole, true, ""},
      {"whole data, another file took the name", 500, Whole, true, ""},
  };
  const std::string folder = WithTrailingSeparator(dir.File("videos"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager.reset();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(CreateFolders(folder));
    const std::string target = folder + "keep02.mp4";
    const std::string right = Expected("keep02", 18, 1000000);
    if (c.finalSize >= 0) {
      const std::string other(static_cast<std::size_t>(c.finalSize), 'x');
      ASSERT_TRUE(WriteFileAtomic(target, c.finalSize == 1000000 ? right : other));
    }
    if (c.data != Absent) {
      ASSERT_TRUE(WriteFileAtomic(target + ".bkd", c.data == Whole ? right : ""));
    }
    IniFile list(TextEncoding::Utf16LE);
    list.WriteString("keep02", "URL", Watch("keep02"));
    list.WriteString("keep02", "File", target);
    list.WriteString("keep02", "VideoID", "keep02");
    list.WriteString("keep02", "Status", "downloading");
    if (c.data != Unnamed) list.WriteString("keep02", "DataFile", target + ".bkd");
    list.WriteInteger("keep02", "Format", 18);
    list.WriteString("keep02", "Extension", ".mp4");
    list.WriteInteger("keep02", "Size", 1000000);
    if (c.data == Whole) list.WriteString("keep02", "Whole", "1");
    ASSERT_TRUE(list.Save(DownloadListPath(dir.Path())));
    service->ClearLog();
    completed.clear();
    manager = std::make_unique<TDownloadManager>();
    manager->DefaultFolder = folder;
    manager->DataFolder = WithTrailingSeparator(dir.Path());
    manager->OnJobCompleted = [this](TDownJob& j) { completed.push_back(j.Serial()); };
    std::vector<std::string> finished;
    manager->RestoreSavedList(
        [this](const SavedDownload& d) {
          bool start = false;
          const TJobInfo info = JobInfoFromSaved(d, manager->DefaultFolder, start);
          EXPECT_TRUE(manager->AddJob(info, start));
        },
        [&](const SavedDownload& d) { finished.push_back(d.fileName); });
    // Finished under the name the row gave, or the first free one when another file has it.
    const std::string finishedAs =
        c.data == Whole && c.finalSize >= 0 ? folder + "keep02(1).mp4" : target;
    EXPECT_EQ(finished,
              c.finished ? std::vector<std::string>{finishedAs} : std::vector<std::string>{});
    if (c.finished) {
      EXPECT_TRUE(ReadFileBytes(finishedAs) == right);
    }
    if (c.data == Unnamed) {
      EXPECT_FALSE(FileExists(target + ".bkd"));  // nothing continues it
    }
    if (c.finished) {
      EXPECT_EQ(manager->JobCount(), 0);
      RunFor(300);
      EXPECT_TRUE(Requests("keep02").empty());
      EXPECT_FALSE(FileExists(DownloadListPath(dir.Path())));
    } else {
      ASSERT_EQ(manager->JobCount(), 1);
      ASSERT_TRUE(WaitUpTo(30, [&] { return Ended(*manager->GetJob(0)); }));
      EXPECT_EQ(manager->GetJob(0)->Status(), jsCompleted) << manager->GetJob(0)->ErrorText();
      EXPECT_TRUE(ReadFileBytes(folder + c.fetchedAs) == right);
    }
    if (c.finalSize >= 0) {
      EXPECT_EQ(FileSize(target), c.finalSize);  // never replaced
    }
    EXPECT_FALSE(FileExists(target + ".bkd"));
    EXPECT_FALSE(FileExists(target + ".bkd.Status"));
  }
}

TEST_F(ResumeTest, RowsThisRunCannotUseAreKeptAndDataNoRowNamesGoes) {
  manager.reset();
  const std::string folder = WithTrailingSeparator(dir.File("videos"));
  ASSERT_TRUE(CreateFolders(folder));
  // A row of another service host (config.ini was changed), with its data on disk.
  IniFile list(TextEncoding::Utf16LE);
  const std::pair<const char*, std::string> other[] = {
      {"URL", "http://elsewhere.example/watch?v=other01"},
      {"File", folder + "other01.mp4"},
      {"Title", "Elsewhere"},
      {"VideoID", "other01"},
      {"Status", "paused"},
      {"DataFile", folder + "other01.mp4.bkd"},
      {"Received", "4"},
  };
  for (const auto& [key, value] : other) list.WriteString("other01", key, value);
  list.WriteString("plain01", "URL", Watch("plain01"));
  list.WriteString("plain01", "VideoID", "plain01");
  list.WriteString("plain01", "Status", "paused");
  ASSERT_TRUE(list.Save(DownloadListPath(dir.Path())));
  ASSERT_TRUE(WriteFileAtomic(folder + "other01.mp4.bkd", "data"));
  // What a crash before the list named them left: no row names these.
  for (const char* stray : {"lost01.mp4.bkd", "lost01.mp4.bkd.Status", "lost02.flv.bkd.Status"})
    ASSERT_TRUE(WriteFileAtomic(folder + stray, "x"));
  ASSERT_TRUE(WriteFileAtomic(folder + "mine.mp4", "a file of the user's"));

  Restart();
  ASSERT_EQ(manager->JobCount(), 1);
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"other01.mp4.bkd", "mine.mp4"}));
  // The one usable row is removed: the list is written, and still holds the other row.
  manager->RemoveJob(*manager->GetJob(0));
  RunFor(300);
  manager.reset();
  IniFile back;
  ASSERT_TRUE(back.Load(DownloadListPath(dir.Path())));
  EXPECT_EQ(back.SectionNames(), std::vector<std::string>{"other01"});
  for (const auto& [key, value] : other)
    EXPECT_EQ(back.ReadString("other01", key, ""), value) << key;
}

TEST_F(ResumeTest, StopOnAnEndedJobChangesNothingAndAFailureIsSavedWithItsReason) {
  TDownJob& done = Add(Watch("plain01"));
  TDownJob& failed = Add(Watch("missing1"));
  ASSERT_TRUE(WaitUpTo(30, [&] { return Ended(done) && Ended(failed); }));
  ASSERT_EQ(done.Status(), jsCompleted);
  ASSERT_EQ(failed.Status(), jsFailed);
  const std::int32_t code = failed.ErrorCode();
  const std::string text = failed.ErrorText();
  EXPECT_FALSE(text.empty());
  done.Stop();
  failed.Stop();
  EXPECT_EQ(done.Status(), jsCompleted);
  EXPECT_EQ(failed.Status(), jsFailed);
  manager.reset();
  // The completed download does not come back; the failed one comes back failed, as it was.
  auto saved = Saved();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved["missing1"].status, "failed");
  EXPECT_EQ(saved["missing1"].errorCode, code);
  EXPECT_EQ(saved["missing1"].errorText, text);
  Restart();
  ASSERT_EQ(manager->JobCount(), 1);
  EXPECT_EQ(manager->GetJob(0)->Status(), jsFailed);
  EXPECT_EQ(manager->GetJob(0)->ErrorCode(), code);
  EXPECT_EQ(manager->GetJob(0)->ErrorText(), text);
}

// Rows added without starting (paused or failed, as the user left them).
TJobInfo Left(const std::string& url, TJobStatus status, const std::string& title = "",
              const std::string& errorText = "") {
  TJobInfo info;
  info.Url = url;
  info.Title = title;
  info.LeftStatus = status;
  info.ErrorCode = status == jsFailed ? 503 : 0;
  info.ErrorText = errorText;
  return info;
}

TEST_F(ResumeTest, AKeptRowAndAJobOfItsNameAreBothKeptWithTheirData) {
  manager.reset();
  const std::string folder = WithTrailingSeparator(dir.File("videos"));
  ASSERT_TRUE(CreateFolders(folder));
  // Another host's row, section "slow01", with its data; this host's slow01 is added later.
  IniFile list(TextEncoding::Utf16LE);
  list.WriteString("slow01", "URL", "http://elsewhere.example/watch?v=slow01");
  list.WriteString("slow01", "File", folder + "elsewhere.mp4");
  list.WriteString("slow01", "DataFile", folder + "elsewhere.mp4.bkd");
  ASSERT_TRUE(list.Save(DownloadListPath(dir.Path())));
  ASSERT_TRUE(WriteFileAtomic(folder + "elsewhere.mp4.bkd", "data"));
  Restart();
  ASSERT_TRUE(manager->AddJob(Left(Watch("slow01"), jsPaused), false));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    Restart();
    EXPECT_EQ(manager->JobCount(), 1);
    EXPECT_TRUE(FileExists(folder + "elsewhere.mp4.bkd"));
  }
  manager.reset();
  IniFile back;
  ASSERT_TRUE(back.Load(DownloadListPath(dir.Path())));
  std::set<std::string> urls;
  for (const std::string& section : back.SectionNames())
    urls.insert(back.ReadString(section, "URL", ""));
  EXPECT_EQ(urls,
            (std::set<std::string>{"http://elsewhere.example/watch?v=slow01", Watch("slow01")}));
}

TEST_F(ResumeTest, TwoRowsOfOneVideoBecomeTheOneWhoseDataIsOnDisk) {
  manager.reset();
  const std::string folder = WithTrailingSeparator(dir.File("videos"));
  ASSERT_TRUE(CreateFolders(folder));
  // An older list: slow01 twice, only the second with its data (the reader keeps that one).
  IniFile list(TextEncoding::Utf16LE);
  list.WriteString("a", "URL", Watch("slow01"));
  list.WriteString("a", "Status", "paused");
  list.WriteString("b", "URL", Watch("slow01") + "&feature=related");
  list.WriteString("b", "File", folder + "slow01.mp4");
  list.WriteString("b", "DataFile", folder + "slow01.mp4.bkd");
  list.WriteInteger("b", "Received", 5);
  list.WriteString("b", "Status", "paused");
  ASSERT_TRUE(list.Save(DownloadListPath(dir.Path())));
  ASSERT_TRUE(WriteFileAtomic(folder + "slow01.mp4.bkd", "12345"));
  const auto rows = ReadDownloadList(dir.Path());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].url, Watch("slow01") + "&feature=related");
  EXPECT_EQ(rows[0].dataFile, folder + "slow01.mp4.bkd");
  Restart();
  ASSERT_EQ(manager->JobCount(), 1);
  EXPECT_EQ(manager->GetJob(0)->Info().Url, Watch("slow01") + "&feature=related");
}

TEST_F(ResumeTest, OneVideoIsOneRowAndIdsThatDifferInCaseAreTwoVideos) {
  ASSERT_TRUE(manager->AddJob(Left(Watch("plain01"), jsPaused, "lower"), false));
  // The same video by another address is the same download.
  EXPECT_FALSE(manager->AddJob(Left(Watch("plain01") + "&feature=related", jsPaused), false));
  EXPECT_TRUE(manager->HasJob(Watch("plain01") + "&feature=related"));
  for (const char* copied : {"#t=42", "/", "&t=1m2s", "%20"}) {
    EXPECT_FALSE(manager->AddJob(Left(Watch("plain01") + copied, jsPaused), false)) << copied;
  }
  ASSERT_TRUE(manager->AddJob(Left(Watch("PLAIN01"), jsPaused, "upper"), false));
  ASSERT_TRUE(manager->AddJob(Left(Watch("Plain01"), jsFailed, "mixed", "gone"), false));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Restart();
    ASSERT_EQ(manager->JobCount(), 3);
    const std::pair<const char*, const char*> rows[] = {
        {"plain01", "lower"}, {"PLAIN01", "upper"}, {"Plain01", "mixed"}};
    for (const auto& [id, title] : rows) {
      const TDownJob* job = Job(id);
      ASSERT_NE(job, nullptr) << id;
      EXPECT_EQ(job->Info().Url, Watch(id));
      EXPECT_EQ(job->Info().Title, title);
    }
    EXPECT_EQ(Job("Plain01")->Status(), jsFailed);
    EXPECT_EQ(Job("Plain01")->ErrorText(), "gone");
    EXPECT_EQ(Job("plain01")->Status(), jsPaused);
  }
}

TEST_F(ResumeTest, AStreamAddressThatExpiresMidWayIsAskedForAgainAndTheBytesKept) {
  // The service's stream addresses expire: expiry01's a second after they were given (a pause
  // outlives it, and the resume is refused), expiry02's once they served 40 % of the stream
  // (its four connections closed, then refused). Each job asks for fresh addresses and goes
  // on with the same stream where it was, on every connection.
  const struct {
    const char* id;
    bool pauseOverTheExpiry;
  } cases[] = {{"expiry01", true}, {"expiry02", false}};
  manager->ConnectionsPerDownload = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    service->ClearLog();
    TDownJob& job = Add(Watch(c.id));
    ASSERT_TRUE(WaitUpTo(10, [&] { return job.Current() != nullptr; }));
    const int format = job.Format();
    std::int64_t size = 0;  // of the stream the quality preference chose
    for (const auto& st : service->Videos().Find(c.id)->streams)
      if (st.itag == format) size = st.size;
    if (c.pauseOverTheExpiry) {
      ASSERT_TRUE(WaitUpTo(10, [&] { return job.Info().Received > 100000; }));
      job.Stop();
      ASSERT_TRUE(WaitUpTo(10, [&] { return job.Status() == jsPaused; }));
      RunFor(1200);
      job.BeginResolve();
    }
    ASSERT_TRUE(WaitUpTo(60, [&] { return Ended(job); }));
    ASSERT_EQ(job.Status(), jsCompleted) << job.ErrorText();
    EXPECT_EQ(job.Format(), format);  // the same stream, not the next one
    EXPECT_TRUE(ReadFileBytes(job.Info().FileName) == Expected(c.id, format, size));
    // Refused, then fresh addresses asked for; and no byte asked for twice: no two answered
    // requests start at one byte.
    int infos = 0, refused = 0;
    for (const auto& r : service->Log()) {
      infos += r.path.find("/get_video_info?&video_id=" + std::string(c.id) + "&") == 0 ? 1 : 0;
      refused += r.status == 403 ? 1 : 0;
    }
    EXPECT_GE(infos, 2);
    EXPECT_GE(refused, 1);
    std::vector<std::int64_t> served;
    for (const auto& [start, status] : Requests(c.id))
      if (status == 200 || status == 206) served.push_back(start);
    std::sort(served.begin(), served.end());
    EXPECT_EQ(std::adjacent_find(served.begin(), served.end()), served.end())
        << "a byte asked for twice";
    const std::string file = job.Info().FileName;
    job.Remove();
    ASSERT_TRUE(WaitUpTo(10, [&] { return manager->JobCount() == 0; }));
    RemoveFile(file);
  }
}

TEST_F(ResumeTest, AListWriteCutBeforeItsRenameIsAdoptedATornOneRemoved) {
  // The lists a kill between the temporary file's write and its rename leaves: made by the
  // program's own writes, then put where the cut write left them.
  const std::string list = DownloadListPath(dir.Path()), tmp = list + ".tmp";
  ASSERT_TRUE(manager->AddJob(Left(Watch("plain01"), jsPaused), false));
  manager.reset();
  const auto older = ReadFileBytes(list);
  ASSERT_TRUE(older);
  Restart();
  ASSERT_TRUE(manager->AddJob(Left(Watch("slow01"), jsPaused), false));
  ASSERT_TRUE(manager->AddJob(Left(Watch("slow02"), jsPaused), false));
  manager.reset();
  const auto newer = ReadFileBytes(list);
  ASSERT_TRUE(newer && newer->size() > 40);
  const struct {
    const char* name;
    std::optional<std::string> list;
    std::string tmp;
    std::set<std::string> restored;
  } cases[] = {
      {"the first write of all", std::nullopt, *newer, {"plain01", "slow01", "slow02"}},
      {"a write over an older list", *older, *newer, {"plain01", "slow01", "slow02"}},
      {"torn, over an older list", *older, newer->substr(0, newer->size() - 20), {"plain01"}},
      {"torn, no list", std::nullopt, newer->substr(0, newer->size() / 2), {}},
      {"an empty file", *older, "", {"plain01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveFile(list);
    if (c.list) {
      ASSERT_TRUE(WriteFileAtomic(list, *c.list));
    }
    ASSERT_TRUE(WriteFileAtomic(tmp, c.tmp));
    Restart();
    std::set<std::string> restored;
    for (int i = 0; i < manager->JobCount(); ++i)
      restored.insert(manager->GetJob(i)->Info().VideoId);
    EXPECT_EQ(restored, c.restored);
    EXPECT_FALSE(FileExists(tmp));
    manager.reset();
  }
}

TEST_F(ResumeTest, AListThatCannotBeReadIsKeptAsideAndANewOneStarted) {
  // Over the reader's bound: once no start could read it, and no download added later was
  // ever saved.
  const std::string list = DownloadListPath(dir.Path());
  manager.reset();  // its end writes the (empty) list
  ASSERT_TRUE(WriteFileAtomic(list, "[x]\r\nURL=" + Watch("plain01") + "\r\n"));
  std::filesystem::resize_file(list, static_cast<std::uintmax_t>(kMaxTextFileBytes) + 1);
  // Data the unreadable list may name: nobody can tell it is a stray, so it stays (start
  // after start, while the list kept aside is there).
  const std::string folder = WithTrailingSeparator(dir.File("videos"));
  ASSERT_TRUE(CreateFolders(folder));
  ASSERT_TRUE(WriteFileAtomic(folder + "named.mp4.bkd", "partial data"));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    manager.reset();
    manager = std::make_unique<TDownloadManager>();
    manager->DataFolder = WithTrailingSeparator(dir.Path());
    manager->DefaultFolder = folder;
    std::vector<std::string> setAside;
    manager->OnSavedListSetAside = [&](const std::string& path) { setAside.push_back(path); };
    manager->RestoreSavedList([this](const SavedDownload& d) {
      bool startNow = false;
      EXPECT_TRUE(manager->AddJob(JobInfoFromSaved(d, dir.Path(), startNow), false));
    });
    // Said once, at the start that found it; the next start has nothing to say.
    const std::string aside = WithTrailingSeparator(dir.Path()) + "DownloadList (unreadable).ini";
    EXPECT_EQ(setAside, start == 0 ? std::vector<std::string>{aside} : std::vector<std::string>{});
    EXPECT_EQ(FileSize(aside), kMaxTextFileBytes + 1);
    ASSERT_TRUE(manager->AddJob(Left(Watch(start == 0 ? "plain01" : "slow01"), jsPaused), false));
  }
  manager.reset();
  std::set<std::string> saved;
  for (const SavedDownload& d : ReadDownloadList(dir.Path())) saved.insert(d.videoId);
  EXPECT_EQ(saved, (std::set<std::string>{"plain01", "slow01"}));
  EXPECT_TRUE(FileExists(folder + "named.mp4.bkd"));
}

TEST_F(ResumeTest, TitlesAndErrorTextsReadBackTheSameStartAfterStartAndBounded) {
  // As the service's title was cleaned once: what is shown keeps its entity-like text.
  const std::string shown = "Tom &amp; Jerry &lt;3 &#39;live&#39;";
  std::string longTitle, longError;
  while (longTitle.size() < 64 * 1024) longTitle += "Fjord \xc3\xa9t\xc3\xa9 ";
  while (longError.size() < 64 * 1024) longError += "The connection closed after 1 of ";
  ASSERT_TRUE(manager->AddJob(Left(Watch("plain01"), jsPaused, shown), false));
  ASSERT_TRUE(manager->AddJob(Left(Watch("plain02"), jsFailed, longTitle, longError), false));
  const std::string boundedTitle = Job("plain02")->Info().Title;
  const std::string boundedError = Job("plain02")->ErrorText();
  EXPECT_LE(boundedTitle.size(), kMaxTitleBytes);
  EXPECT_LE(boundedError.size(), kMaxErrorTextBytes);
  EXPECT_TRUE(boundedTitle.starts_with(longTitle.substr(0, 100)));
  EXPECT_EQ(RepairUtf8(boundedTitle), boundedTitle);  // never cut inside a character
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    Restart();
    ASSERT_EQ(manager->JobCount(), 2);
    EXPECT_EQ(Job("plain01")->Info().Title, shown);
    EXPECT_EQ(Job("plain02")->Info().Title, boundedTitle);
    EXPECT_EQ(Job("plain02")->ErrorText(), boundedError);
  }
  // A list of an earlier version holds the title as the service sent it: cleaned once when
  // read, then kept as it is.
  manager.reset();
  IniFile old(TextEncoding::Utf16LE);
  old.WriteString("plain03", "URL", Watch("plain03"));
  old.WriteString("plain03", "VideoID", "plain03");
  old.WriteString("plain03", "Title", "Tom &amp;amp; Jerry");
  old.WriteString("plain03", "Status", "paused");
  ASSERT_TRUE(old.Save(DownloadListPath(dir.Path())));
  for (int run = 0; run < 3; ++run) {
    Restart();
    ASSERT_EQ(manager->JobCount(), 1);
    EXPECT_EQ(manager->GetJob(0)->Info().Title, "Tom &amp; Jerry") << run;
  }
}

TEST_F(ResumeTest, AThousandRowsWithHugeTitlesAreWrittenSmallAndReadBackWhole) {
  const std::string huge(64 * 1024, 'x');
  for (int i = 0; i < 1000; ++i)
    ASSERT_TRUE(manager->AddJob(
        Left(Watch("many" + std::to_string(i)), i % 2 ? jsFailed : jsPaused, huge, huge), false));
  manager.reset();
  const auto bytes = ReadFileBytes(DownloadListPath(dir.Path()));
  ASSERT_TRUE(bytes);
  // UTF-16: two bytes a character; a title and an error text of at most their bounds a row.
  EXPECT_LT(bytes->size(), 1000 * 2 * (kMaxTitleBytes + kMaxErrorTextBytes + 1024));
  const auto saved = Saved();
  ASSERT_EQ(saved.size(), 1000u);
  for (const auto& [id, d] : saved) {
    EXPECT_EQ(d.title, BoundedText(huge, kMaxTitleBytes)) << id;
    if (d.status == "failed") {
      EXPECT_EQ(d.errorText, BoundedText(huge, kMaxErrorTextBytes)) << id;
    }
  }
}

TEST_F(ResumeTest, AServerThatAllowsTwoConnectionsLosesNothingToAStop) {
  // Four parts planned, two served at a time: the other two never begin before the stop.
  videoservice::Video v;
  v.id = "pair01";
  v.title = "Pair";
  v.streams = {{18, "video/mp4", 8000000}};
  v.behaviour.maxConnections = 2;
  v.behaviour.throttle = 1500000;
  service->Videos().Add(v);
  manager->ConnectionsPerDownload = 4;
  TDownJob& job = Add(Watch("pair01"));
  ASSERT_TRUE(WaitUpTo(30, [&] { return job.Info().Received >= 1500000 || Ended(job); }));
  job.Stop();
  ASSERT_TRUE(WaitUpTo(20, [&] { return job.Status() == jsPaused; }));
  const auto state =
      net::ParseStateFile(ReadFileBytes(job.Info().TempFile + ".Status").value_or(""));
  ASSERT_TRUE(state);
  ASSERT_EQ(state->parts.size(), 4u);
  std::int64_t kept = 0;
  for (const net::PartState& p : state->parts) kept += p.next - p.first;
  service->ClearLog();
  manager->StartOrQueue(job);
  ASSERT_TRUE(WaitUpTo(60, [&] { return Ended(job); }));
  ASSERT_EQ(job.Status(), jsCompleted) << job.ErrorText();
  EXPECT_TRUE(ReadFileBytes(job.Info().FileName) == Expected("pair01", 18, 8000000));
  // Every part continued where it stood: nothing asked from byte 0 again.
  int fromZero = 0;
  for (const auto& [start, status] : Requests("pair01")) fromZero += start == 0 ? 1 : 0;
  EXPECT_EQ(fromZero, 0);
  std::printf("two connections allowed, stopped with %lld bytes kept: %d requests from byte 0\n",
              static_cast<long long>(kept), fromZero);
}

#ifndef _WIN32
// Starts the crash test's child (the engine alone) with its output on a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;
  ~Child() {
    if (out >= 0) ::close(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

std::unique_ptr<Child> StartChild(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string program = test::BuildPath("tests/engine/crash_child");
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto child = std::make_unique<Child>();
  const int rc = posix_spawn(&child->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  child->out = fds[0];
  if (rc != 0) child->pid = -1;
  return child;
}

// The files of a folder, by name.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    out.insert(e.path().filename().string());
  return out;
}

// Reads the child's output until `word` or its end.
bool ReadUntil(int fd, const std::string& word) {
  std::string seen;
  char c = 0;
  while (::read(fd, &c, 1) == 1) {
    seen += c;
    if (seen.find(word) != std::string::npos) return true;
  }
  return false;
}

// Everything the child writes until its end.
std::string ReadAll(int fd) {
  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    seen.append(buffer, static_cast<std::size_t>(n));
  return seen;
}

// The files a child's output says it listed.
std::vector<std::string> Listed(const std::string& output) {
  std::vector<std::string> out;
  for (std::string_view line : SplitLines(output))
    if (line.starts_with("listed ")) out.emplace_back(line.substr(7));
  return out;
}

// Waits (in real time, for at most `seconds`) for the child to end; its exit code or -1.
int WaitForExit(Child& child, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (::waitpid(child.pid, &status, WNOHANG) == child.pid) {
      child.pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

TEST_F(ResumeTest, AKillAtAnyMomentLosesNeitherTheQueueNorTheBytes) {
  // The real engine in a process of its own, killed with SIGKILL at a random moment of three
  // transfers, then started again: every file ends byte-exact under its own name, once.
  const std::vector<std::pair<std::string, int>> videos{
      {"crash01", 2000000}, {"crash02", 1700000}, {"crash03", 1900000}};
  std::random_device device;
  int resumed = 0;
  std::vector<std::int64_t> refetched;
  for (int trial = 0; trial < 20; ++trial) {
    const unsigned seed = device();
    std::mt19937 random(seed);
    // From the adds on: the first second is as dangerous as any other.
    const int killAfterMs = std::uniform_int_distribution<int>(0, 2000)(random);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", seed " + std::to_string(seed) +
                 ", killed after " + std::to_string(killAfterMs) + " ms");
    std::printf("crash trial %d: seed %u, kill after %d ms\n", trial, seed, killAfterMs);
    const std::string data = dir.File("crash" + std::to_string(trial)) + PathSeparator();
    const std::string folder = data + "videos" + PathSeparator();
    ASSERT_TRUE(CreateFolders(folder));
    {
      auto first =
          StartChild({service->Authority(), data, folder, "--add", "crash01,crash02,crash03"});
      ASSERT_TRUE(first && first->pid > 0);
      ASSERT_TRUE(ReadUntil(first->out, "queued"));
      std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
    }  // killed
    // The queue survived the kill: every download not finished is in the list.
    std::size_t unfinished = 0;
    for (const auto& [id, size] : videos) unfinished += FileExists(folder + id + ".mp4") ? 0 : 1;
    EXPECT_GE(ReadDownloadList(data).size(), unfinished);
    std::map<std::string, std::int64_t> onDisk;
    for (const auto& [id, size] : videos)
      onDisk[id] = FileSize(folder + id + ".mp4.bkd").value_or(0);
    service->ClearLog();
    auto second = StartChild({service->Authority(), data, folder});
    ASSERT_TRUE(second && second->pid > 0);
    ASSERT_EQ(WaitForExit(*second, 60), 0);
    for (const auto& [id, size] : videos) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(ReadFileBytes(folder + id + ".mp4") ==
                  Expected(id, id == "crash03" ? 22 : 18, size));
      EXPECT_FALSE(FileExists(folder + id + "(1).mp4"));  // nothing fetched twice as a copy
      EXPECT_FALSE(FileExists(folder + id + ".mp4.bkd"));
      EXPECT_FALSE(FileExists(folder + id + ".mp4.bkd.Status"));
      // What the kill cost: the bytes on disk that were fetched again.
      const auto requests = Requests(id);
      if (onDisk[id] == 0 || requests.empty()) continue;
      const std::int64_t from = requests.front().first;
      resumed += from > 0 ? 1 : 0;
      refetched.push_back(onDisk[id] - from);
    }
    if (HasFailure()) {
      std::printf("trial %d (seed %u, killed after %d ms); the second start asked:\n", trial, seed,
                  killAfterMs);
      for (const auto& request : service->Log()) std::printf("  %s\n", request.path.c_str());
      break;
    }
  }
  // Some kills came after a state was written: those continued instead of starting again.
  EXPECT_GT(resumed, 0);
  std::sort(refetched.begin(), refetched.end());
  if (!refetched.empty())
    std::printf(
        "bytes fetched again after a kill: median %lld, most %lld (%zu transfers, %d "
        "continued)\n",
        static_cast<long long>(refetched[refetched.size() / 2]),
        static_cast<long long>(refetched.back()), refetched.size(), resumed);
}

TEST_F(ResumeTest, AKillAtEachDangerousInstantLosesNothingAndFetchesNothingTwice) {
  // The engine kills itself at each named instant of a download's life, then starts again:
  // exactly one byte-exact file per video, no leftovers, the queue intact, and the only bytes
  // fetched again are those no state file recorded yet.
  const std::vector<std::pair<std::string, int>> videos{
      {"crash01", 2000000}, {"crash02", 1700000}, {"crash03", 1900000}};
  const char* instants[] = {"adds+50ms",          "data-file-created", "first-state-written",
                            "data-complete",      "after-rename",      "after-lists-written",
                            "after-state-deleted"};
  for (const std::string instant : instants) {
    SCOPED_TRACE(instant);
    const std::string data = dir.File("at-" + instant) + PathSeparator();
    const std::string folder = data + "videos" + PathSeparator();
    ASSERT_TRUE(CreateFolders(folder));
    {
      auto first = StartChild({service->Authority(), data, folder, "--add",
                               "crash01,crash02,crash03", "--kill-at", instant});
      ASSERT_TRUE(first && first->pid > 0);
      ASSERT_TRUE(ReadUntil(first->out, "killed"));
      EXPECT_EQ(WaitForExit(*first, 30), -1);  // killed, not ended
    }
    // The queue survived: every video is finished on disk or named in the list.
    const auto saved = ReadDownloadList(data);
    std::map<std::string, net::DownloadState> recorded;  // what each state file said
    for (const auto& [id, size] : videos) {
      const bool listed = std::any_of(saved.begin(), saved.end(),
                                      [&](const SavedDownload& d) { return d.videoId == id; });
      EXPECT_TRUE(listed || FileExists(folder + id + ".mp4")) << id;
      if (const auto state = ReadFileBytes(folder + id + ".mp4.bkd.Status"))
        if (const auto parsed = net::ParseStateFile(*state)) recorded[id] = *parsed;
    }
    // Finished, or every byte in the data file: nothing of it is fetched again.
    std::set<std::string> finishedBefore;
    for (const auto& [id, size] : videos)
      if (FileExists(folder + id + ".mp4") || FileSize(folder + id + ".mp4.bkd") == size)
        finishedBefore.insert(id);
    // The one killed at its finish is complete; another may be complete by then too (the
    // promise is that what is complete at the kill is never fetched again, checked below).
    if (instant.starts_with("after-") || instant == "data-complete") {
      EXPECT_GE(finishedBefore.size(), 1u);
    }
    service->ClearLog();
    auto second = StartChild({service->Authority(), data, folder});
    ASSERT_TRUE(second && second->pid > 0);
    ASSERT_EQ(WaitForExit(*second, 60), 0);
    std::set<std::string> expectedFiles;
    for (const auto& [id, size] : videos) {
      SCOPED_TRACE(id);
      expectedFiles.insert(id + ".mp4");
      EXPECT_TRUE(ReadFileBytes(folder + id + ".mp4") ==
                  Expected(id, id == "crash03" ? 22 : 18, size));
      const auto requests = Requests(id);
      // A finished file is never fetched again.
      if (finishedBefore.count(id)) {
        EXPECT_TRUE(requests.empty());
      }
      // A recorded state continues where it said.
      if (recorded.count(id) && !requests.empty()) {
        const net::DownloadState& st = recorded[id];
        const std::int64_t from = st.parts.empty() ? st.offset : st.parts.front().next;
        EXPECT_EQ(requests.front().first, from);
      }
    }
    EXPECT_EQ(FilesIn(folder), expectedFiles);  // no copy, no data or state file left
    EXPECT_TRUE(ReadDownloadList(data).empty());
    if (HasFailure()) {
      std::printf("killed at %s; the second start asked the service:\n", instant.c_str());
      for (const auto& request : service->Log()) std::printf("  %s\n", request.path.c_str());
      break;
    }
  }
}

TEST_F(ResumeTest, AKillAtTheFinishOfAnyDownloadListsItOnceAndFetchesNothingAgain) {
  // The finishes whose saved row a one-second report never completes: a download shorter than
  // the report, one without a Content-Length, one from a server without ranges (no state file
  // proves it whole), and one whose name another file took while it ran.
  const struct {
    const char* id;
    int size;
    bool clash;  // a file of that name appears while it downloads
  } videos[] = {
      {"short01", 40000, false},
      {"nolength1", 70000, false},
      {"norange1", 5000, false},
      {"clash01", 600000, true},
  };
  const char* instants[] = {"data-complete", "after-rename", "after-lists-written"};
  for (const auto& v : videos)
    for (const std::string instant : instants) {
      const std::string id = v.id;
      SCOPED_TRACE(id + " killed at " + instant);
      const std::string data = dir.File(id + "-" + instant) + PathSeparator();
      const std::string folder = data + "videos" + PathSeparator();
      ASSERT_TRUE(CreateFolders(folder));
      const std::string clash = "another program's file";
      std::string firstOutput;
      {
        auto first =
            StartChild({service->Authority(), data, folder, "--add", id, "--kill-at", instant});
        ASSERT_TRUE(first && first->pid > 0);
        if (v.clash) {
          ASSERT_TRUE(WaitUpTo(10, [&] { return FileExists(folder + id + ".mp4.bkd"); }));
          ASSERT_TRUE(WriteFileAtomic(folder + id + ".mp4", clash));
        }
        firstOutput = ReadAll(first->out);
        ASSERT_NE(firstOutput.find("killed"), std::string::npos) << firstOutput;
      }
      service->ClearLog();
      auto second = StartChild({service->Authority(), data, folder});
      ASSERT_TRUE(second && second->pid > 0);
      const std::string secondOutput = ReadAll(second->out);
      ASSERT_EQ(WaitForExit(*second, 60), 0) << secondOutput;
      const std::string file = folder + id + (v.clash ? "(1).mp4" : ".mp4");
      // Listed once over both runs, under the name it has; nothing of it fetched again.
      std::vector<std::string> listed = Listed(firstOutput);
      for (std::string& f : Listed(secondOutput)) listed.push_back(std::move(f));
      EXPECT_EQ(listed, std::vector<std::string>{file});
      EXPECT_TRUE(Requests(id).empty());
      EXPECT_TRUE(ReadFileBytes(file) == Expected(id, 18, v.size));
      std::set<std::string> expectedFiles{FileNameOf(file)};
      if (v.clash) {
        expectedFiles.insert(id + ".mp4");
        EXPECT_EQ(ReadFileBytes(folder + id + ".mp4"), clash);
      }
      EXPECT_EQ(FilesIn(folder), expectedFiles);
      EXPECT_TRUE(ReadDownloadList(data).empty());
      if (HasFailure()) return;
    }
}
#endif

}  // namespace
}  // namespace qlm
