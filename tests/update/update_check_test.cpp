// The whole check and the file's download against the local service, which plays the update
// site (http://updates.test/, reached through it as the proxy): fail-closed at every step.
#include <gtest/gtest.h>

#include <atomic>

#include "base/files.h"
#include "platform/file_system.h"
#include "platform/system_crypto.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "update/update_check.h"
#include "update/update_download.h"

namespace qlm::update {
namespace {

// A fixture that can't be read gives empty text and no failure of its own. It shows up later as a
// wrong outcome.
std::string Fixture(const std::string& name) {
  return ReadFileBytes(test::BuildPath("tests/update/fixtures/" + name)).value_or("");
}

class UpdateCheckTest : public test::ServiceTest {
 protected:
  // Serves `feed` (a fixture) as the feed, with `signature` (a fixture; empty: none).
  void Publish(const std::string& feed, const std::string& signature) {
    // With an empty signature name nothing is registered for /feed.txt.sig, so the client meets a
    // missing file and not an empty one.
    service->SetFixedAnswer("/feed.txt", "text/plain", Fixture(feed));
    if (!signature.empty())
      service->SetFixedAnswer("/feed.txt.sig", "application/octet-stream", Fixture(signature));
  }
  // Call this after the service has started, because it reads the port at that moment. The running
  // version is dereferenced unchecked, so it has to be one that ParseVersion accepts.
  UpdateCheckSetup Setup(const char* running = "1.0.0") const {
    UpdateCheckSetup s;
    s.feedUrl = "http://updates.test/feed.txt";
    s.proxy.kind = net::ProxySettings::Kind::Http;
    s.proxy.host = "127.0.0.1";
    s.proxy.port = std::to_string(service->Port());
    s.running = *ParseVersion(running);
    s.keys = BuiltInUpdateKeys();
    return s;
  }
  // The client lives for one call, so no connection is carried over to a service that has been
  // restarted since.
  UpdateCheckResult Check(const UpdateCheckSetup& s) {
    net::HttpClient client;
    return CheckForUpdate(client, s);
  }
  int Requests(const std::string& path) const {
    int n = 0;
    for (const auto& r : service->Log()) n += r.path == path;
    return n;
  }
};

TEST_F(UpdateCheckTest, ASignedNewerFeedIsOfferedAndNothingElseIs) {
  struct Case {
    const char* feed;
    const char* signature;
    const char* running;
    CheckOutcome outcome;
  } cases[] = {
      {"newer.txt", "newer.txt.sig", "1.0.0", CheckOutcome::Available},
      {"newer.txt", "newer.txt.sig", "9.0", CheckOutcome::UpToDate},       // equal
      {"older.txt", "older.txt.sig", "1.0.0", CheckOutcome::UpToDate},     // no downgrade
      {"newer.txt", "older.txt.sig", "1.0.0", CheckOutcome::NotVerified},  // another feed's
      {"newer.txt", "newer.txt.other-sig", "1.0.0", CheckOutcome::NotVerified},
      {"newer.txt", "", "1.0.0", CheckOutcome::NotVerified},                 // no signature
      {"payload.bin", "newer.txt.sig", "1.0.0", CheckOutcome::Failed},       // over the cap
      {"expired.txt", "expired.txt.sig", "1.0.0", CheckOutcome::OutOfDate},  // served again
      // An older or equal version is no reason to skip the signature.
      {"older.txt", "", "1.0.0", CheckOutcome::NotVerified},
      {"older.txt", "newer.txt.sig", "1.0.0", CheckOutcome::NotVerified},
      {"newer.txt", "", "9.0", CheckOutcome::NotVerified},
  };
  for (const auto& c : cases) {
    service.reset();
    SetUp();
    Publish(c.feed, c.signature);
    const UpdateCheckResult r = Check(Setup(c.running));
    EXPECT_EQ(static_cast<int>(r.outcome), static_cast<int>(c.outcome))
        << c.feed << " / " << c.signature << " / " << c.running << ": " << r.reason;
    if (c.outcome == CheckOutcome::Available) {
      EXPECT_EQ(r.feed.version.ToString(), "9.0.0");
      EXPECT_EQ(r.feed.note, "Faster downloads.\nFixes.");
    }
  }
}

TEST_F(UpdateCheckTest, AFeedThatCannotBeFetchedSaysWhy) {
  UpdateCheckSetup s = Setup();
  const UpdateCheckResult missing = Check(s);  // nothing published: 404
  EXPECT_EQ(missing.outcome, CheckOutcome::Failed);
  // The reason has to carry the HTTP status, so a missing feed can be told from other failures.
  EXPECT_NE(missing.reason.find("404"), std::string::npos) << missing.reason;

  s.feedUrl = "file:///C:/Windows/feed.txt";
  const UpdateCheckResult notWeb = Check(s);
  EXPECT_EQ(notWeb.outcome, CheckOutcome::Failed);
  EXPECT_FALSE(notWeb.reason.empty());

  // Starts from a good setup again. With the file: address still in place the check would fail for
  // that reason and prove nothing about the port.
  s = Setup();
  s.proxy.port = "1";  // nobody listens
  const UpdateCheckResult unreachable = Check(s);
  EXPECT_EQ(unreachable.outcome, CheckOutcome::Failed);
  EXPECT_FALSE(unreachable.reason.empty());
}

TEST_F(UpdateCheckTest, ACheckHasADeadline) {
  // A feed server that holds its answer: the check gives up by its deadline, saying so, not
  // when the server pleases.
  Publish("newer.txt", "newer.txt.sig");
  UpdateCheckSetup s = Setup();
  s.feedUrl = "http://updates.test/feed.txt?qlm_delay=8000";
  s.deadlineSeconds = 2;
  const UpdateCheckResult r = Check(s);
  EXPECT_EQ(r.outcome, CheckOutcome::Failed);
  EXPECT_FALSE(r.reason.empty());
  // It ended while the server still held its answer.
  bool askedAndUnanswered = false;
  for (const auto& q : service->Log())
    askedAndUnanswered |= q.path.starts_with("/feed.txt?") && !q.answered;
  EXPECT_TRUE(askedAndUnanswered);
}

class UpdateDownloadTest : public UpdateCheckTest {
 protected:
  test::TempDir dir;
  // Goes the whole way from a signed feed to the file. The signature's name comes from the feed's,
  // so badhash.txt needs a valid badhash.txt.sig to get past the check and reach the download.
  UpdateDownloadResult Fetch(const char* feed, std::string path) {
    Publish(feed, std::string(feed) + ".sig");
    const UpdateCheckResult checked = Check(Setup());
    // EXPECT and not ASSERT, because gtest's ASSERT macros can't be used in a function that
    // returns a value.
    EXPECT_EQ(checked.outcome, CheckOutcome::Available) << checked.reason;
    UpdateDownloadSetup d;
    // The address, size and hash are taken from the checked feed, not from the test.
    d.file = checked.feed.installer;
    d.path = std::move(path);
    d.proxy = Setup().proxy;
    return DownloadUpdateFile(d);
  }
};

TEST_F(UpdateDownloadTest, TheNamedFileArrivesWhole) {
  service->SetFixedAnswer("/files/setup.exe", "application/octet-stream", Fixture("payload.bin"));
  const std::string path = dir.File(UpdateFileName(UpdateKind::Installer, *ParseVersion("9")));
  // The name has 24 characters, and "9" is written out as 9.0.0. Just the end is compared, since
  // the temporary folder differs from run to run.
  EXPECT_EQ(path.substr(path.size() - 24), "Quillmar-Setup-9.0.0.exe");
  const UpdateDownloadResult r = Fetch("newer.txt", path);
  ASSERT_EQ(r.outcome, DownloadOutcome::Ready) << r.reason;
  EXPECT_EQ(ReadFileBytes(path), Fixture("payload.bin"));
  // The download collects its data under this name, and success has to leave only the final file.
  EXPECT_FALSE(platform::FileExists(path + ".part"));
}

TEST_F(UpdateDownloadTest, AFileOfTheRightSizeButOtherBytesAtItsPlaceIsFetchedAgain) {
  service->SetFixedAnswer("/files/setup.exe", "application/octet-stream", Fixture("payload.bin"));
  const std::string path = dir.File("Quillmar-Setup-9.0.0.exe");
  std::string stale = Fixture("payload.bin");
  stale[stale.size() - 1] ^= 0x20;  // past the hash's first buffer
  ASSERT_TRUE(platform::WriteWholeFile(path, stale));
  const UpdateDownloadResult r = Fetch("newer.txt", path);
  ASSERT_EQ(r.outcome, DownloadOutcome::Ready) << r.reason;
  EXPECT_TRUE(ReadFileBytes(path, 4 << 20) == Fixture("payload.bin"));
  int asked = 0;
  for (const auto& request : service->Log()) asked += request.path == "/files/setup.exe";
  EXPECT_EQ(asked, 1) << "the stale file was not taken for the named one";
}

TEST_F(UpdateDownloadTest, APieceLeftFromBeforeIsContinuedOrStartedAgain) {
  // The service answers every request whole: the piece is not continued but fetched anew.
  service->SetFixedAnswer("/files/setup.exe", "application/octet-stream", Fixture("payload.bin"));
  const std::string path = dir.File("Quillmar-Setup-9.0.0.exe");
  // The piece is the payload's true beginning. If the whole answer were appended to it, the file
  // would be 5000 bytes too long and the comparison below would fail.
  ASSERT_TRUE(platform::WriteWholeFile(path + ".part", Fixture("payload.bin").substr(0, 5000)));
  const UpdateDownloadResult r = Fetch("newer.txt", path);
  ASSERT_EQ(r.outcome, DownloadOutcome::Ready) << r.reason;
  EXPECT_EQ(ReadFileBytes(path), Fixture("payload.bin"));
}

TEST_F(UpdateDownloadTest, AFileThatIsNotTheNamedOneIsDeleted) {
  // Both feeds pass the signature check, so the mismatch is found in the downloaded file itself.
  for (const char* feed : {"badhash.txt", "badsize.txt"}) {
    std::string other = Fixture("payload.bin");
    if (std::string(feed) == "badsize.txt") other += "x";  // the feed's size, other bytes
    // The service runs on through both rounds, so this replaces the first round's answer at the
    // same path.
    service->SetFixedAnswer("/files/setup.exe", "application/octet-stream", other);
    const std::string path = dir.File("Quillmar-Setup-9.0.0.exe");
    const UpdateDownloadResult r = Fetch(feed, path);
    EXPECT_EQ(r.outcome, DownloadOutcome::Mismatch) << feed << ": " << r.reason;
    // Neither the file nor its partial copy may remain, or a later run could start the wrong file
    // or continue from it.
    EXPECT_FALSE(platform::FileExists(path)) << feed;
    EXPECT_FALSE(platform::FileExists(path + ".part")) << feed;
  }
}

TEST_F(UpdateDownloadTest, ADownloadStopsAtTheSignedSize) {
  // A mirror that answers with the whole file and more (or with far more): it fails, nothing
  // past the signed size is ever written, and no piece is kept; the exact file arrives.
  const std::string payload = Fixture("payload.bin");
  const struct {
    const char* name;
    std::string body;
    DownloadOutcome outcome;
  } cases[] = {
      {"one byte more", payload + "x", DownloadOutcome::Failed},
      {"twenty megabytes more", payload + std::string(20 << 20, 'x'), DownloadOutcome::Failed},
      {"exactly the file", payload, DownloadOutcome::Ready},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service->SetFixedAnswer("/files/setup.exe", "application/octet-stream", c.body);
    const std::string path = dir.File("Quillmar-Setup-9.0.0.exe");
    platform::RemoveFile(path);
    std::atomic<std::int64_t> received{0};
    Publish("newer.txt", "newer.txt.sig");
    const UpdateCheckResult checked = Check(Setup());
    ASSERT_EQ(checked.outcome, CheckOutcome::Available) << checked.reason;
    UpdateDownloadSetup d;
    d.file = checked.feed.installer;
    d.path = path;
    d.proxy = Setup().proxy;
    d.received = &received;
    const UpdateDownloadResult r = DownloadUpdateFile(d);
    EXPECT_EQ(r.outcome, c.outcome) << r.reason;
    EXPECT_LE(received.load(), checked.feed.installer.size);  // the progress stops at 100 %
    EXPECT_FALSE(platform::FileExists(path + ".part"));
    EXPECT_EQ(platform::FileExists(path), c.outcome == DownloadOutcome::Ready);
    if (c.outcome == DownloadOutcome::Failed) {
      EXPECT_NE(r.reason.find("more than"), std::string::npos) << r.reason;
    }
  }
}

TEST_F(UpdateDownloadTest, EveryShapeOfAnswerStopsAtTheSignedSize) {
  // The named file as a stream of the local service, so that the server can answer in every
  // shape: 200 that never ends, 200 without a length, 206 whose total is another size, a
  // piece continued; only the exact answer is taken, and nothing is kept past the size.
  const std::string stream = Expected("plain01", 18, 200000);
  const std::string endless = "http://updates.test/files/endless.bin?qlm_endless=1";
  ASSERT_TRUE(CreateFolders(dir.File("served")));
  ASSERT_TRUE(WriteFileAtomic(dir.File("served") + "/endless.bin", stream.substr(0, 1000)));
  service->ServeFilesFrom(dir.File("served"));
  const std::string plain = StreamAddress("plain01", 18);
  const std::string noLength = Expected("nolength1", 18, 70000);
  const struct {
    const char* name;
    std::string url;
    std::string signedBytes;  // what the feed names (its size and hash)
    std::int64_t piece;       // bytes of it already there from an earlier try
    DownloadOutcome outcome;
  } cases[] = {
      {"exact, whole", plain, stream, 0, DownloadOutcome::Ready},
      {"exact, a piece continued", plain, stream, 5000, DownloadOutcome::Ready},
      {"200 that never ends", endless, stream.substr(0, 1000), 0, DownloadOutcome::Failed},
      {"200 without a length, longer", StreamAddress("nolength1", 18), noLength.substr(0, 60000), 0,
       DownloadOutcome::Failed},
      {"206 with another total", plain + "&qlm_totaldelta=7", stream, 5000,
       DownloadOutcome::Failed},
      {"404, nothing to keep", "http://updates.test/files/none.bin", stream.substr(0, 1000), 0,
       DownloadOutcome::Failed},
      {"200 longer than signed, a piece there", plain, stream.substr(0, 150000), 5000,
       DownloadOutcome::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("Quillmar-Setup-9.0.0.exe");
    platform::RemoveFile(path);
    platform::RemoveFile(path + ".part");
    if (c.piece > 0) {
      ASSERT_TRUE(platform::WriteWholeFile(
          path + ".part", c.signedBytes.substr(0, static_cast<std::size_t>(c.piece))));
    }
    std::atomic<std::int64_t> received{0};
    UpdateDownloadSetup d;
    d.file.url = c.url;
    d.file.size = static_cast<std::int64_t>(c.signedBytes.size());
    d.file.sha256 = *platform::Sha256Of(c.signedBytes);
    d.path = path;
    d.proxy = Setup().proxy;
    d.received = &received;
    const UpdateDownloadResult r = DownloadUpdateFile(d);
    EXPECT_EQ(r.outcome, c.outcome) << r.reason;
    EXPECT_LE(received.load(), d.file.size) << "the progress never passes 100 %";
    EXPECT_LE(platform::FileSize(path + ".part").value_or(0), d.file.size);
    if (c.outcome == DownloadOutcome::Ready) {
      EXPECT_TRUE(ReadFileBytes(path, 1 << 20) == c.signedBytes) << "the signed bytes";
    } else {
      EXPECT_FALSE(platform::FileExists(path));
      EXPECT_FALSE(platform::FileExists(path + ".part")) << "a piece that cannot be right";
    }
  }
}

TEST(UpdateFiles, OnceAVersionRunsTheFilesThatBroughtItGo) {
  test::TempDir dir;
  const std::string folder = WithTrailingSeparator(dir.Path());
  const std::pair<const char*, bool> files[] = {
      {"Quillmar-Setup-1.2.0.exe", true},        // the version that runs now
      {"Quillmar-Setup-1.1.5.exe", true},        // older
      {"Quillmar-1.2.0-portable.zip", true},     //
      {"Quillmar-Setup-1.1.0.exe.part", true},   // an older piece
      {"Quillmar-Setup-1.3.0.exe", false},       // newer: still to come
      {"Quillmar-Setup-1.3.0.exe.part", false},  // its piece, to continue
      {"Quillmar-Setup-1.2.exe", false},         // not our spelling
      {"Other-Setup-1.0.0.exe", false},          // not ours
      {"notes.txt", false},
  };
  for (const auto& [name, gone] : files) ASSERT_TRUE(WriteFileAtomic(folder + name, "x"));
  RemoveUsedUpdateFiles(folder, *ParseVersion("1.2.0"));
  for (const auto& [name, gone] : files)
    EXPECT_EQ(platform::FileExists(folder + name), !gone) << name;
}

}  // namespace
}  // namespace qlm::update
