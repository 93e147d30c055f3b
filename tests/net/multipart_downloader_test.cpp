// The stream downloader against the local video service: whole transfers, pause and resume,
// faults, the state file.
#include "net/multipart_downloader.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/ui_loop.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"

namespace qlm::net {
namespace {

class DownloaderTest : public test::ServiceTest {
 protected:
  platform::Application app;
  test::TempDir dir;
  MultipartHttpDownloader dl;
  int code = -1;
  std::string text;
  int statsReports = 0;

  void SetUp() override {
    ServiceTest::SetUp();
    dl.StatsIntervalMs = 50;
    dl.OnRequestDone = [this](int c, const std::string& t) {
      code = c;
      text = t;
    };
    dl.OnShowStats = [this] { ++statsReports; };
  }
  void Give(platform::WritableFile::Mode mode) {
    dl.FileStream = std::make_unique<platform::WritableFile>();
    ASSERT_TRUE(dl.FileStream->Open(dir.File("data.bkd"), mode));
  }
  void WaitDone() {
    code = -1;
    ASSERT_TRUE(platform::RunModalLoop([&] { return code != -1; }));
  }
  void WaitReceived(std::int64_t bytes) {
    platform::RunModalLoop([&] { return dl.Stats().received >= bytes || !dl.Running(); });
  }
  std::string Data() { return ReadFileBytes(dir.File("data.bkd"), 1 << 30).value_or(""); }
};

TEST_F(DownloaderTest, WholeStreamArrivesByteForByte) {
  dl.URL = StreamAddress("plain01", 22);
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("plain01", 22, 300000)) << Data().size();
  EXPECT_EQ(dl.Stats().received, 300000);
  EXPECT_DOUBLE_EQ(dl.Stats().percentDone, 100.0);
}

TEST_F(DownloaderTest, PauseWritesAStateFileAndResumeContinuesWithARange) {
  dl.URL = StreamAddress("steady01", 18);
  dl.StateFileName = dir.File("data.bkd.Status");
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitReceived(100000);
  dl.Pause();
  WaitDone();
  EXPECT_EQ(code, 204);
  EXPECT_GT(statsReports, 0);
  const auto state = ReadFileBytes(dl.StateFileName);
  ASSERT_TRUE(state);
  const auto parsed = ParseStateFile(*state);
  ASSERT_TRUE(parsed);
  EXPECT_GE(parsed->offset, 100000);
  EXPECT_LT(parsed->offset, 900000);
  EXPECT_EQ(parsed->total, 900000);

  service->ClearLog();
  Give(platform::WritableFile::Mode::Keep);
  ASSERT_TRUE(dl.Resume());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_FALSE(FileExists(dl.StateFileName));  // read once
  EXPECT_TRUE(Data() == Expected("steady01", 18, 900000)) << Data().size();
  const auto log = service->Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().headers.at("range"), "bytes=" + std::to_string(parsed->offset) + "-");
}

TEST_F(DownloaderTest, ResumeStartsOverWhenRangesOrTheStateDoNotFit) {
  // A server without ranges answers the resumed request whole: the file starts at 0.
  dl.URL = StreamAddress("norange2", 18);
  dl.StateFileName = dir.File("data.bkd.Status");
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitReceived(50000);
  dl.Pause();
  WaitDone();
  ASSERT_EQ(code, 204);
  Give(platform::WritableFile::Mode::Keep);
  ASSERT_TRUE(dl.Resume());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("norange2", 18, 600000)) << Data().size();

  // A damaged state file is not trusted: the transfer starts from byte 0.
  dl.URL = StreamAddress("plain01", 18);
  ASSERT_TRUE(WriteFileAtomic(dl.StateFileName, "QLMSTATE 1\nurl=x\noffset=5\ncheck=0\n"));
  Give(platform::WritableFile::Mode::Keep);
  service->ClearLog();
  ASSERT_TRUE(dl.Resume());
  WaitDone();
  EXPECT_EQ(code, 200);
  EXPECT_EQ(service->Log().back().headers.count("range"), 0u);
  EXPECT_TRUE(Data() == Expected("plain01", 18, 200000)) << Data().size();
}

TEST_F(DownloaderTest, FaultsAreFailuresWithTextsNeverSuccess) {
  const struct {
    std::string url;
    int code;
  } cases[] = {
      {StreamAddress("drop01", 18), errors::kConnectionReset},
      {StreamAddress("plain01", 18) + "&qlm_lengthdelta=10", errors::kConnectionReset},
      {StreamAddress("plain01", 18) + "&qlm_status=404", 404},
      {Url("/videoplayback?id=plain01&itag=18&signature=forged"), 403},
  };
  for (const auto& c : cases) {
    dl.URL = c.url;
    Give(platform::WritableFile::Mode::Truncate);
    ASSERT_TRUE(dl.Start());
    WaitDone();
    EXPECT_EQ(code, c.code) << c.url << ": " << text;
    EXPECT_FALSE(text.empty()) << c.url;
  }
}

TEST_F(DownloaderTest, AbortEndsWith503AndStartNeedsAFile) {
  dl.URL = StreamAddress("steady01", 18);
  EXPECT_FALSE(dl.Start());  // no file stream
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  EXPECT_FALSE(dl.Start());  // already running
  dl.Abort();
  WaitDone();
  EXPECT_EQ(code, 503);
  EXPECT_FALSE(dl.Running());
}

TEST(StateFile, RoundTripAndDamage) {
  const DownloadState s{"http://h/v?x=1", 600000, "\"etag-1\"", 4096};
  const std::string text = FormatStateFile(s);
  const auto back = ParseStateFile(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->url, s.url);
  EXPECT_EQ(back->total, s.total);
  EXPECT_EQ(back->validator, s.validator);
  EXPECT_EQ(back->offset, s.offset);
  std::string damaged = text;
  damaged[damaged.find("4096")] = '9';
  EXPECT_FALSE(ParseStateFile(damaged));
  EXPECT_FALSE(ParseStateFile(""));
  EXPECT_FALSE(ParseStateFile(text.substr(0, text.size() / 2)));
}

}  // namespace
}  // namespace qlm::net
