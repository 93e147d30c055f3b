// The stream downloader against the local video service: whole transfers, pause and resume,
// faults, the state file.
#include "net/multipart_downloader.h"

#include <gtest/gtest.h>

#include "base/checksum.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "base/files.h"
#include "platform/ui_loop.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"

namespace qlm::net {
namespace {

DownloadState State(std::string url, std::int64_t total, std::string validator, std::int64_t offset,
                    std::vector<PartState> parts, std::string identity) {
  DownloadState s;
  s.url = std::move(url);
  s.total = total;
  s.validator = std::move(validator);
  s.offset = offset;
  s.parts = std::move(parts);
  s.identity = std::move(identity);
  return s;
}

// The tails a transfer that wrote `data` records: the bytes before each end.
void TailsFrom(DownloadState& s, const std::string& data) {
  const auto before = [&](std::int64_t first, std::int64_t end) {
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(data.size()));
    const std::int64_t n = std::max<std::int64_t>(0, std::min(kTailBytes, end - first));
    return data.substr(static_cast<std::size_t>(end - n), static_cast<std::size_t>(n));
  };
  s.offsetTail = before(0, s.offset);
  for (PartState& p : s.parts) p.tail = before(p.first, p.next);
}

class DownloaderTest : public test::ServiceTest {
 protected:
  platform::Application app;
  test::TempDir dir;
  MultipartHttpDownloader dl;
  int code = -1;
  DownloadEnd end = DownloadEnd::Failed;
  std::string text;
  int statsReports = 0;

  void SetUp() override {
    ServiceTest::SetUp();
    dl.StatsIntervalMs = 50;
    dl.OnRequestDone = [this](DownloadEnd e, int c, const std::string& t) {
      end = e;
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
  // Starts `url` afresh (with a state file) and pauses it once `bytes` have arrived.
  void StartAndPauseAfter(const std::string& url, std::int64_t bytes) {
    dl.URL = url;
    dl.StateFileName = dir.File("data.bkd.Status");
    Give(platform::WritableFile::Mode::Truncate);
    ASSERT_TRUE(dl.Start());
    WaitReceived(bytes);
    dl.Pause();
    WaitDone();
  }
  std::string Data() { return ReadFileBytes(dir.File("data.bkd"), 1 << 30).value_or(""); }
};

TEST_F(DownloaderTest, WholeStreamArrivesByteForByte) {
  dl.URL = StreamAddress("plain01", 22);
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitDone();
  EXPECT_EQ(end, DownloadEnd::Completed);
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("plain01", 22, 300000)) << Data().size();
  EXPECT_EQ(dl.Stats().received, 300000);
  EXPECT_DOUBLE_EQ(dl.Stats().percentDone, 100.0);
}

TEST_F(DownloaderTest, PauseWritesAStateFileAndResumeContinuesWithARange) {
  StartAndPauseAfter(StreamAddress("steady01", 18), 100000);
  EXPECT_EQ(end, DownloadEnd::Paused);
  EXPECT_GT(statsReports, 0);
  EXPECT_TRUE(dl.Stats().bodyArrived);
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
  // A completed transfer leaves its state file to its owner, who deletes it once the
  // finished file is recorded.
  EXPECT_TRUE(FileExists(dl.StateFileName));
  EXPECT_TRUE(Data() == Expected("steady01", 18, 900000)) << Data().size();
  const auto log = service->Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().headers.at("range"), "bytes=" + std::to_string(parsed->offset) + "-");
}

TEST_F(DownloaderTest, ResumeStartsOverWhenRangesOrTheStateDoNotFit) {
  // A server without ranges answers the resumed request whole: the file starts at 0.
  StartAndPauseAfter(StreamAddress("norange2", 18), 50000);
  ASSERT_EQ(end, DownloadEnd::Paused);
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
      // The server's own 503 and 204 are failures, not a pause or an abort of ours.
      {StreamAddress("plain01", 18) + "&qlm_status=503", 503},
      {StreamAddress("plain01", 18) + "&qlm_status=204", 204},
      {Url("/videoplayback?id=plain01&itag=18&signature=forged"), 403},
  };
  for (const auto& c : cases) {
    dl.URL = c.url;
    Give(platform::WritableFile::Mode::Truncate);
    ASSERT_TRUE(dl.Start());
    WaitDone();
    EXPECT_EQ(end, DownloadEnd::Failed) << c.url;
    EXPECT_EQ(code, c.code) << c.url << ": " << text;
    EXPECT_FALSE(text.empty()) << c.url;
  }
}

TEST_F(DownloaderTest, AbortEndsAbortedAndStartNeedsAFile) {
  dl.URL = StreamAddress("steady01", 18);
  EXPECT_FALSE(dl.Start());  // no file stream
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  EXPECT_FALSE(dl.Start());  // already running
  dl.Abort();
  WaitDone();
  EXPECT_EQ(end, DownloadEnd::Aborted);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(dl.Running());
}

TEST_F(DownloaderTest, ResumeNeverSplicesAChangedStream) {
  // Paused, then the server publishes another version of the stream (other bytes, another
  // ETag). A careful server answers the resumed range whole (If-Range); a careless one sends
  // the range of the new version: its ETag gives it away and the download starts over.
  for (const bool careless : {false, true}) {
    SCOPED_TRACE(careless ? "server ignores If-Range" : "server honours If-Range");
    StartAndPauseAfter(StreamAddress("steady01", 18) + (careless ? "&qlm_ignoreifrange=1" : ""),
                       100000);
    ASSERT_EQ(end, DownloadEnd::Paused) << text;
    service->ChangeStreams();
    service->ClearLog();
    Give(platform::WritableFile::Mode::Keep);
    ASSERT_TRUE(dl.Resume());
    WaitDone();
    EXPECT_EQ(end, DownloadEnd::Completed) << text;
    EXPECT_TRUE(Data() == Expected("steady01", 18, 900000)) << Data().size();
    std::vector<int> statuses;
    for (const auto& r : service->Log())
      if (r.method == "GET") statuses.push_back(r.status);
    EXPECT_EQ(statuses, (careless ? std::vector<int>{206, 200} : std::vector<int>{200}));
  }
}

// Several ranges in parallel: a 3 MB stream served at once, and a 2 MB one served slowly
// (per request) so that a pause finds every part under way.
class PartsTest : public DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    videoservice::Video fast;
    fast.id = "parts01";
    fast.streams = {{18, "video/mp4", 3000000}};
    fast.seed = 4242;
    service->Videos().Add(fast);
    videoservice::Video slow = fast;
    slow.id = "parts02";
    slow.streams = {{18, "video/mp4", 2000000}};
    slow.behaviour.throttle = 400000;
    slow.seed = 777;
    service->Videos().Add(slow);
    dl.PartCount = 4;
    dl.StateFileName = dir.File("data.bkd.Status");
  }
  std::vector<std::string> StreamRanges() const {
    std::vector<std::string> out;
    for (const auto& r : service->Log())
      if (r.path.rfind("/videoplayback", 0) == 0)
        out.push_back(r.headers.count("range") ? r.headers.at("range") : "none");
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(PartsTest, FourRangesMakeTheWholeStream) {
  dl.URL = StreamAddress("parts01", 18);
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("parts01", 18, 3000000)) << Data().size();
  EXPECT_EQ(dl.Stats().received, 3000000);
  // The first request learns the length; the other three ask for their shares with If-Range
  // (and a part that ends early may take half of another one's rest: any further request
  // lies inside a share).
  const std::vector<std::string> ranges = StreamRanges();
  for (const char* share :
       {"bytes=0-", "bytes=750000-1499999", "bytes=1500000-2249999", "bytes=2250000-2999999"})
    EXPECT_EQ(std::count(ranges.begin(), ranges.end(), share), 1) << share;
  for (const auto& r : service->Log()) {
    if (r.headers.count("range") && r.headers.at("range") != "bytes=0-") {
      EXPECT_EQ(r.headers.count("if-range"), 1u);
    }
  }
}

TEST_F(PartsTest, PauseKeepsEveryPartAndResumeContinuesEach) {
  dl.URL = StreamAddress("parts02", 18);
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitReceived(600000);
  dl.Pause();
  WaitDone();
  ASSERT_EQ(end, DownloadEnd::Paused) << text;
  const auto parsed = ParseStateFile(ReadFileBytes(dl.StateFileName).value_or(""));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->parts.size(), 4u);
  EXPECT_EQ(parsed->total, 2000000);
  EXPECT_FALSE(parsed->validator.empty());
  std::vector<std::string> expectedRanges;
  for (const PartState& p : parsed->parts) {
    EXPECT_GT(p.next, p.first);  // all four were under way
    EXPECT_LE(p.next, p.last);
    expectedRanges.push_back("bytes=" + std::to_string(p.next) + "-" + std::to_string(p.last));
  }
  std::sort(expectedRanges.begin(), expectedRanges.end());

  service->ClearLog();
  Give(platform::WritableFile::Mode::Keep);
  ASSERT_TRUE(dl.Resume());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("parts02", 18, 2000000)) << Data().size();
  EXPECT_EQ(StreamRanges(), expectedRanges);
}

TEST_F(PartsTest, ChangedDataOrNoRangesMeanOneWholeRequest) {
  // The state names another copy of the data (its validator): the server answers whole and
  // the download starts over instead of splicing two files.
  dl.URL = StreamAddress("parts02", 18) + "&qlm_throttle=0";
  Give(platform::WritableFile::Mode::Truncate);
  DownloadState stale = State(dl.URL, 2000000, "\"an older copy\"", 0, {}, "");
  for (int i = 0; i < 4; ++i)
    stale.parts.push_back({i * 500000, i * 500000 + 499999, i * 500000 + 1000});
  ASSERT_TRUE(dl.FileStream->Write(std::string(1501000, 'x').data(), 1501000));
  TailsFrom(stale, std::string(1501000, 'x'));
  ASSERT_TRUE(WriteFileAtomic(dl.StateFileName, FormatStateFile(stale)));
  ASSERT_TRUE(dl.Resume());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("parts02", 18, 2000000)) << Data().size();

  // A server without ranges: one request for everything.
  service->ClearLog();
  dl.URL = StreamAddress("norange1", 18);
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("norange1", 18, 5000));
  EXPECT_EQ(StreamRanges(), std::vector<std::string>{"bytes=0-"});
}

TEST_F(PartsTest, APartCutShortIsAskedForAgainAndAPartThatNeverComesFails) {
  // Every request is cut after 200000 bytes: each part of 750000 comes in four requests,
  // each continuing where the last one broke.
  dl.URL = StreamAddress("parts01", 18) + "&qlm_drop=200000";
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("parts01", 18, 3000000));
  // Every request is cut before its first byte: the part that runs out of tries first (one
  // request and three more) fails the download.
  service->ClearLog();
  dl.URL = StreamAddress("parts01", 18) + "&qlm_drop=0";
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitDone();
  EXPECT_EQ(code, errors::kConnectionReset) << text;
  EXPECT_FALSE(text.empty());
  std::map<std::string, std::size_t> triesFrom;  // requests by the byte they start at
  std::size_t requests = 0;
  for (const std::string& r : StreamRanges()) {
    ++triesFrom[r.substr(0, r.find('-'))];
    ++requests;
  }
  std::size_t most = 0;
  for (const auto& [start, tries] : triesFrom) most = std::max(most, tries);
  EXPECT_EQ(most, 4u);
  EXPECT_LE(requests, 16u);
}

TEST_F(PartsTest, RefusedConnectionsOddSizesAndAPartAnsweredWholeStillGiveTheRightBytes) {
  const struct {
    const char* id;
    std::int64_t size;
    int maxConnections;
    bool rangeOnlyFromZero;
  } cases[] = {
      // The server takes two connections of a video at once, and refuses more with 503.
      {"refuse01", 3000000, 2, false},
      // One byte over four equal parts, and one under.
      {"odd01", 3000001, 0, false},
      {"odd02", 2999999, 0, false},
      // Only the first request's range is served; a later part gets the whole stream.
      {"whole01", 3000000, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    videoservice::Video v;
    v.id = c.id;
    v.streams = {{18, "video/mp4", c.size}};
    v.seed = static_cast<std::uint32_t>(c.size);
    v.behaviour.maxConnections = c.maxConnections;
    v.behaviour.rangeOnlyFromZero = c.rangeOnlyFromZero;
    v.behaviour.throttle = c.maxConnections ? 1500000 : 0;
    service->Videos().Add(v);
    service->ClearLog();
    dl.URL = StreamAddress(c.id, 18);
    Give(platform::WritableFile::Mode::Truncate);
    ASSERT_TRUE(dl.Start());
    WaitDone();
    EXPECT_EQ(code, 200) << text;
    EXPECT_TRUE(Data() == Expected(c.id, 18, c.size)) << Data().size();
    int refused = 0, whole = 0;
    for (const auto& r : service->Log()) {
      refused += r.status == 503 ? 1 : 0;
      whole += r.status == 200 && r.headers.count("range") ? 1 : 0;
    }
    EXPECT_EQ(refused > 0, c.maxConnections > 0);  // it did refuse, and we went on
    EXPECT_EQ(whole > 0, c.rangeOnlyFromZero);
  }
}

TEST_F(PartsTest, ASlowRangeIsStolenFromAndNoByteIsWrittenTwice) {
  // The last quarter is served at a crawl: the parts that end early take halves of it.
  videoservice::Video v;
  v.id = "steal01";
  v.streams = {{18, "video/mp4", 3000000}};
  v.seed = 5150;
  v.behaviour.slowFrom = 2250000;
  v.behaviour.slowThrottle = 250000;
  service->Videos().Add(v);
  dl.URL = StreamAddress("steal01", 18);
  Give(platform::WritableFile::Mode::Truncate);
  ASSERT_TRUE(dl.Start());
  WaitDone();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("steal01", 18, 3000000)) << Data().size();
  EXPECT_EQ(dl.Stats().received, 3000000);  // every byte written once
  int stolen = 0;
  for (const std::string& r : StreamRanges())
    if (r.starts_with("bytes=") && r != "bytes=0-" && r != "bytes=2250000-2999999" &&
        std::stoll(r.substr(6)) > 2250000)
      ++stolen;
  EXPECT_GT(stolen, 0);
}

TEST_F(PartsTest, AnswersAtTheEdgesOfAPartCompleteOrFailButNeverLie) {
  const struct {
    const char* id;
    bool breakAfterRange;
    std::int64_t totalDelta;
    int code;
  } cases[] = {
      // Each bounded part's connection breaks right after its last byte: the part is complete
      // and never asked for again (an impossible range, or the whole stream once more).
      {"edge01", true, 0, 200},
      // "bytes 0-2999999/2999000": a total smaller than what is sent. Nothing is written and
      // the download fails, never a file 1,000 bytes short called complete.
      {"edge02", false, -1000, errors::kInvalidServerResponse},
      // A total larger than the stream: the part past the real end is refused (416), and the
      // download fails with that refusal.
      {"edge03", false, 1000, 416},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    videoservice::Video v;
    v.id = c.id;
    v.streams = {{18, "video/mp4", 3000000}};
    v.seed = 99;
    v.behaviour.breakAfterRange = c.breakAfterRange;
    v.behaviour.totalDelta = c.totalDelta;
    service->Videos().Add(v);
    service->ClearLog();
    dl.URL = StreamAddress(c.id, 18);
    Give(platform::WritableFile::Mode::Truncate);
    ASSERT_TRUE(dl.Start());
    WaitDone();
    EXPECT_EQ(code, c.code) << text;
    if (c.code == 200) {
      EXPECT_TRUE(Data() == Expected(c.id, 18, 3000000)) << Data().size();
      // Every range asked for holds at least one byte, and no range is asked for twice.
      std::vector<std::string> ranges = StreamRanges();
      for (const std::string& r : ranges) {
        const auto dash = r.find('-');
        if (dash + 1 == r.size()) continue;
        EXPECT_LE(std::stoll(r.substr(6, dash - 6)), std::stoll(r.substr(dash + 1))) << r;
      }
      EXPECT_EQ(std::adjacent_find(ranges.begin(), ranges.end()), ranges.end());
    } else {
      EXPECT_EQ(end, DownloadEnd::Failed);
      EXPECT_FALSE(text.empty());
    }
    if (c.code == errors::kInvalidServerResponse) {
      EXPECT_NE(text.find("does not add up"), std::string::npos) << text;
      EXPECT_EQ(Data().size(), 0u);
    }
  }
}

// Resume against a state file and data written by hand: which states continue each part
// where it stood, and which start again from byte 0.
TEST_F(PartsTest, ResumeContinuesAConsistentSetAndStartsOverOtherwise) {
  const std::string expected = Expected("parts01", 18, 3000000);
  const std::int64_t q = 750000;
  const struct {
    const char* name;
    std::vector<PartState> parts;
    std::int64_t fileSize;
    bool continues;
    bool recordedOverZeros;  // the file holds zeros where the state recorded stream bytes
  } cases[] = {
      // Only the first part had bytes (the server allowed one connection): the others never
      // began and need nothing on disk.
      {"one part under way, three not begun",
       {{0, q - 1, 200000},
        {q, 2 * q - 1, q},
        {2 * q, 3 * q - 1, 2 * q},
        {3 * q, 4 * q - 1, 3 * q}},
       200000,
       true,
       false},
      {"every part under way",
       {{0, q - 1, 100000},
        {q, 2 * q - 1, q + 100},
        {2 * q, 3 * q - 1, 3 * q},
        {3 * q, 4 * q - 1, 3 * q + 5}},
       3 * q + 5,
       true,
       false},
      {"a part's bytes past the end of the data",
       {{0, q - 1, 200000},
        {q, 2 * q - 1, q + 300000},
        {2 * q, 3 * q - 1, 2 * q},
        {3 * q, 4 * q - 1, 3 * q}},
       200000,
       false,
       false},
      {"data longer than the stream",
       {{0, q - 1, 200000},
        {q, 2 * q - 1, q},
        {2 * q, 3 * q - 1, 2 * q},
        {3 * q, 4 * q - 1, 3 * q}},
       4 * q + 10,
       false,
       false},
      {"a gap between parts",
       {{0, q - 1, 200000},
        {q + 10, 2 * q - 1, q + 10},
        {2 * q, 3 * q - 1, 2 * q},
        {3 * q, 4 * q - 1, 3 * q}},
       200000,
       false,
       false},
      {"overlapping parts",
       {{0, q + 9, 200000},
        {q, 2 * q - 1, q},
        {2 * q, 3 * q - 1, 2 * q},
        {3 * q, 4 * q - 1, 3 * q}},
       200000,
       false,
       false},
      {"parts that stop short of the end",
       {{0, q - 1, 200000}, {q, 2 * q - 1, q}, {2 * q, 3 * q - 1, 2 * q}},
       200000,
       false,
       false},
      // A state whose parts end in a hole of the data file (or in other bytes): the file's
      // size covers every claim, but not the bytes the transfer wrote there.
      {"parts that end in a hole",
       {{0, q - 1, 200000},
        {q, 2 * q - 1, q + 300000},
        {2 * q, 3 * q - 1, 2 * q},
        {3 * q, 4 * q - 1, 3 * q}},
       3 * q,
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dl.URL = StreamAddress("parts01", 18);
    Give(platform::WritableFile::Mode::Truncate);
    // The stream's own bytes where the parts say they are, "x" everywhere else: bytes that
    // are not the stream's show up in the finished file when they are trusted.
    std::string data(static_cast<std::size_t>(c.fileSize), 'x');
    for (const PartState& p : c.parts)
      for (std::int64_t i = p.first; i < p.next && i < c.fileSize; ++i)
        data[static_cast<std::size_t>(i)] = expected[static_cast<std::size_t>(i)];
    ASSERT_TRUE(dl.FileStream->Write(data.data(), data.size()));
    service->ClearLog();
    DownloadState state = State(dl.URL, 3000000, "", 0, c.parts, "");
    // What the transfer recorded: the stream's bytes before each end (a file that holds
    // others there, or none, is not the file the state describes).
    TailsFrom(state, c.recordedOverZeros ? expected : data);
    if (c.recordedOverZeros) {
      const PartState& p = c.parts[1];  // one part's bytes are a hole
      std::fill(data.begin() + p.first, data.begin() + p.next, '\0');
      ASSERT_TRUE(dl.FileStream->SeekTo(0));
      ASSERT_TRUE(dl.FileStream->Write(data.data(), data.size()));
    }
    ASSERT_TRUE(WriteFileAtomic(dl.StateFileName, FormatStateFile(state)));
    ASSERT_TRUE(dl.Resume());
    WaitDone();
    EXPECT_EQ(code, 200) << text;
    EXPECT_TRUE(Data() == expected) << Data().size();
    const std::vector<std::string> ranges = StreamRanges();
    const bool fromZero = std::count(ranges.begin(), ranges.end(), "bytes=0-") > 0;
    EXPECT_EQ(fromZero, !c.continues);
    if (c.continues)
      for (const PartState& p : c.parts) {
        if (p.Done()) continue;
        EXPECT_EQ(std::count(ranges.begin(), ranges.end(),
                             "bytes=" + std::to_string(p.next) + "-" + std::to_string(p.last)),
                  1)
            << p.next;
      }
  }
}

// The speed limit over the real transfer: the bytes still arrive exactly, never faster than
// the limit allows, and a limit lifted mid-way lets the same connection run free.
TEST_F(PartsTest, ALimitedDownloadKeepsToItsRateAndALiftedLimitSpeedsTheSameConnection) {
  constexpr std::int64_t kLimit = 1000000;  // bytes a second
  RateBudget budget;
  budget.SetLimit(kLimit);
  dl.Budget = &budget;
  dl.URL = StreamAddress("parts01", 18);
  Give(platform::WritableFile::Mode::Truncate);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(dl.Start());
  WaitDone();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("parts01", 18, 3000000)) << Data().size();
  // A write is taken whole, so each of the four connections may be one write (64 KiB) ahead,
  // and the share one write more into debt.
  const double allowed = (3000000.0 - 5 * 65536) / kLimit;
  EXPECT_GE(seconds, allowed) << "3 MB in " << seconds << " s under a 1 MB/s limit";

  // One connection at 100 KB/s, lifted after 200 KB: the rest comes at once, on it.
  service->ClearLog();
  budget.SetLimit(100000);
  dl.PartCount = 1;
  dl.StateFileName.clear();
  Give(platform::WritableFile::Mode::Truncate);
  const auto second = std::chrono::steady_clock::now();
  ASSERT_TRUE(dl.Start());
  WaitReceived(200000);
  EXPECT_LT(dl.Stats().received, 1000000);  // still held back
  budget.SetLimit(0);
  WaitDone();
  const double total =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - second).count();
  EXPECT_EQ(code, 200) << text;
  EXPECT_TRUE(Data() == Expected("parts01", 18, 3000000)) << Data().size();
  // At the old limit the rest would have needed 28 s more.
  EXPECT_LT(total, 20.0);
  EXPECT_EQ(StreamRanges().size(), 1u) << "a new request after the limit was lifted";

  // A pause while every connection waits for the budget ends the transfer, paused.
  budget.SetLimit(50000);
  dl.PartCount = 4;
  StartAndPauseAfter(StreamAddress("parts01", 18), 100000);
  EXPECT_EQ(end, DownloadEnd::Paused) << text;
  EXPECT_LT(dl.Stats().received, 3000000);
}

TEST(StateFile, RoundTripAndDamage) {
  const DownloadState s = State("http://h/v?x=1", 600000, "\"etag-1\"", 4096, {}, "vid01/18");
  const std::string text = FormatStateFile(s);
  const auto back = ParseStateFile(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->url, s.url);
  EXPECT_EQ(back->total, s.total);
  EXPECT_EQ(back->validator, s.validator);
  EXPECT_EQ(back->offset, s.offset);
  EXPECT_EQ(back->identity, s.identity);
  EXPECT_TRUE(back->parts.empty());
  std::string damaged = text;
  damaged[damaged.find("4096")] = '9';
  EXPECT_FALSE(ParseStateFile(damaged));
  EXPECT_FALSE(ParseStateFile(""));
  EXPECT_FALSE(ParseStateFile(text.substr(0, text.size() / 2)));

  DownloadState multi = State("http://h/v", 1000, "", 0, {{0, 499, 120}, {500, 999, 1000}}, "");
  const auto parts = ParseStateFile(FormatStateFile(multi));
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->parts.size(), 2u);
  EXPECT_EQ(parts->parts[0].next, 120);
  EXPECT_EQ(parts->parts[1].last, 999);
  EXPECT_TRUE(parts->parts[1].Done());
  // A part said to be further than its end is not believed.
  multi.parts[0].next = 600;
  EXPECT_FALSE(ParseStateFile(FormatStateFile(multi)));

  // Parts must cover the stream exactly once; anything else is no state at all.
  const struct {
    const char* name;
    std::int64_t total;
    std::int64_t offset;
    std::vector<PartState> parts;
    bool valid;
  } cases[] = {
      {"two halves, in any order", 1000, 0, {{500, 999, 700}, {0, 499, 0}}, true},
      {"a gap", 1000, 0, {{0, 499, 10}, {501, 999, 501}}, false},
      {"an overlap", 1000, 0, {{0, 599, 10}, {500, 999, 500}}, false},
      {"short of the total", 1000, 0, {{0, 499, 10}, {500, 989, 500}}, false},
      {"past the total", 1000, 0, {{0, 499, 10}, {500, 1009, 500}}, false},
      {"not from byte 0", 1000, 0, {{10, 499, 10}, {500, 999, 500}}, false},
      {"an end below -1", 1000, 0, {{0, 499, 10}, {500, -5, 500}}, false},
      {"parts without a total", -1, 0, {{0, 499, 10}, {500, 999, 500}}, false},
      {"an offset past the total", 1000, 1001, {}, false},
      {"an offset at the total", 1000, 1000, {}, true},
      // No stream reaches the largest number (and the sum would overflow).
      {"a last byte at the largest number",
       INT64_MAX,
       0,
       {{0, 499, 10}, {500, INT64_MAX, 500}},
       false},
      {"a total at the largest number", INT64_MAX, 0, {{0, INT64_MAX - 1, 10}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DownloadState s2 = State("http://h/v", c.total, "", c.offset, c.parts, "");
    EXPECT_EQ(ParseStateFile(FormatStateFile(s2)).has_value(), c.valid);
  }

  // An earlier version's state (no tails) is still read, and says it vouches for nothing.
  const std::string v1 =
      "QLMSTATE 1\nurl=http://h/v\ntotal=1000\nvalidator=\noffset=0\n"
      "part=0,499,120\npart=500,999,1000\n";
  char check[32];
  std::snprintf(check, sizeof check, "check=%08X\n", Fnv1a32(v1));
  const auto old = ParseStateFile(v1 + check);
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->vouched);
  EXPECT_EQ(old->parts.size(), 2u);
  // This version's states vouch for the bytes before each end, and a part without one is no
  // state of this version.
  const auto now = ParseStateFile(
      FormatStateFile(State("http://h/v", 1000, "", 0, {{0, 499, 120}, {500, 999, 1000}}, "")));
  ASSERT_TRUE(now);
  EXPECT_TRUE(now->vouched);
  EXPECT_EQ(now->tailChecks.size(), 2u);
  std::string v2 = "QLMSTATE 2" + v1.substr(10);
  std::snprintf(check, sizeof check, "check=%08X\n", Fnv1a32(v2));
  EXPECT_FALSE(ParseStateFile(v2 + check));
}

}  // namespace
}  // namespace qlm::net
