// The portable copy's own update: the release zip read (deflated entries, CRC checked), only
// the program's files staged, the swap at the next start with the old files put aside, and
// nothing applied from a damaged or half-staged release.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/file_system.h"
#include "platform/shell_services.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "platform/child_process.h"
#include "update/portable_trial.h"
#include "update/portable_update.h"
#include "update/zip_reader.h"

namespace qlm::update {
namespace {

std::string FixturePath(const std::string& name) {
  return test::BuildPath("tests/update/fixtures/" + name);
}

// Where an entry's packed data starts (after its local header's name and extra field).
std::size_t DataOffset(const std::string& zip, const ZipEntry& e) {
  const auto at = static_cast<std::size_t>(e.localHeader);
  // Zip numbers are little-endian. The cast to an unsigned byte comes first because a plain char
  // of 0x80 or more may be negative and would spill its sign into the high bits.
  const auto le16 = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<std::uint8_t>(zip[i]) |
                                    static_cast<std::uint8_t>(zip[i + 1]) << 8);
  };
  return at + 30 + le16(at + 26) + le16(at + 28);
}

TEST(ZipReaderTest, ReadsEveryEntryAndRefusesDamage) {
  // A fixture that can't be read becomes empty text, which ListZipEntries refuses, so the ASSERT
  // below stops the test.
  const std::string zip = ReadFileBytes(FixturePath("portable.zip"), 1 << 20).value_or("");
  const auto entries = ListZipEntries(zip);
  ASSERT_TRUE(entries);
  // Without this flag the test would pass if the loop skipped every entry.
  bool sawProgram = false;
  for (const ZipEntry& e : *entries) {
    if (e.name != "Quillmar/VelmoDownloader.exe") continue;
    sawProgram = true;
    EXPECT_EQ(e.method, 8) << "deflated";
    const auto bytes = ReadZipEntry(zip, e, 1 << 20);
    ASSERT_TRUE(bytes);
    // The content is a 12-byte phrase repeated 5000 times, 60000 bytes in all: under the limit of
    // 1 << 20, and far over the 1000 tried next.
    EXPECT_EQ(bytes->size(), 5000u * 12);
    EXPECT_EQ(bytes->substr(0, 12), "new program ");
    EXPECT_FALSE(ReadZipEntry(zip, e, 1000)) << "over the size allowed";
    std::string damaged = zip;
    // The length stays the same and the entry still describes the file, so only the packed data
    // can give the damage away.
    damaged[DataOffset(zip, e) + 5] ^= 0x10;
    EXPECT_FALSE(ReadZipEntry(damaged, e, 1 << 20)) << "one bit of its data changed";
  }
  EXPECT_TRUE(sawProgram);
  EXPECT_FALSE(ListZipEntries(""));
  // The zip's directory and its end record sit at the end of the file, so the first half has lost
  // them. The next case is long enough for an end record but holds none.
  EXPECT_FALSE(ListZipEntries(zip.substr(0, zip.size() / 2)));
  EXPECT_FALSE(ListZipEntries(std::string(100, 'P')));
}

// Stored (unpacked) zips made by hand, so that a table can say exactly what the central
// directory claims: entries and their local headers, then central records that may point
// at any local header with any name and size.
class ZipBuilder {
 public:
  // `claimed` (when given): the unpacked size both headers state, whatever the data is.
  std::size_t Add(const std::string& name, const std::string& data, std::int64_t claimed = -1) {
    const std::uint64_t size = claimed >= 0 ? static_cast<std::uint64_t>(claimed) : data.size();
    locals_.push_back({name, data, Crc(data), zip_.size(), size});
    Header("PK\x03\x04", 20, 0, 0, locals_.back().crc, data.size(), size, name);
    zip_ += data;
    return locals_.size() - 1;
  }
  // A central record for local entry `local`, with its own name and size when given.
  void Central(std::size_t local, const std::string& name = "", std::int64_t size = -1) {
    records_.push_back({local, name.empty() ? locals_[local].name : name, size});
  }
  std::string Finish() {
    const std::size_t start = zip_.size();
    for (const Record& r : records_) {
      const Local& l = locals_[r.local];
      const std::uint64_t packed = r.size >= 0 ? static_cast<std::uint64_t>(r.size) : l.data.size();
      const std::uint64_t size = r.size >= 0 ? packed : l.size;
      zip_ += "PK\x01\x02";
      Le(20, 2);
      Header("", 20, 0, 0, l.crc, packed, size, r.name, true);
      Le(0, 2);  // comment
      Le(0, 2);  // disk
      Le(0, 2);  // internal attributes
      Le(0, 4);  // external attributes
      Le(static_cast<std::uint32_t>(l.offset), 4);
      zip_ += r.name;
    }
    const std::size_t length = zip_.size() - start;
    zip_ += "PK\x05\x06";
    Le(0, 2);
    Le(0, 2);
    Le(records_.size(), 2);
    Le(records_.size(), 2);
    Le(static_cast<std::uint32_t>(length), 4);
    Le(static_cast<std::uint32_t>(start), 4);
    Le(0, 2);
    return zip_;
  }

 private:
  struct Local {
    std::string name, data;
    std::uint32_t crc;
    std::size_t offset;
    std::uint64_t size;
  };
  struct Record {
    std::size_t local;
    std::string name;
    std::int64_t size;
  };
  static std::uint32_t Crc(const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : data) {
      c ^= static_cast<std::uint8_t>(ch);
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  }
  void Le(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) zip_ += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  // The fields local and central headers share (central: without the name, which follows
  // its other fields).
  void Header(const char* magic, int version, int flags, int method, std::uint32_t crc,
              std::uint64_t packed, std::uint64_t size, const std::string& name,
              bool central = false) {
    zip_ += magic;
    Le(static_cast<std::uint64_t>(version), 2);
    Le(static_cast<std::uint64_t>(flags), 2);
    Le(static_cast<std::uint64_t>(method), 2);
    Le(0, 4);  // time and date
    Le(crc, 4);
    Le(packed, 4);
    Le(size, 4);
    Le(name.size(), 2);
    Le(0, 2);  // extra
    if (!central) zip_ += name;
  }

  std::string zip_;
  std::vector<Local> locals_;
  std::vector<Record> records_;
};

TEST(ZipReaderTest, AnArchiveThatCanBeReadTwoWaysIsRefused) {
  const std::string exe = "Quillmar/VelmoDownloader.exe", ini = "Quillmar/Languages/English.ini";
  const struct {
    const char* name;
    std::function<void(ZipBuilder&)> build;
    bool readable;
  } cases[] = {
      {"one entry each",
       [&](ZipBuilder& z) {
         z.Central(z.Add(exe, "program"));
         z.Central(z.Add(ini, "texts"));
       },
       true},
      {"one name twice",
       [&](ZipBuilder& z) {
         z.Central(z.Add(exe, "program"));
         z.Central(z.Add(exe, "another program"));
       },
       false},
      {"one name in two letter cases",
       [&](ZipBuilder& z) {
         z.Central(z.Add(ini, "texts"));
         z.Central(z.Add("Quillmar/Languages/english.ini", "other texts"));
       },
       false},
      {"records that share one entry's bytes",
       [&](ZipBuilder& z) {
         const std::size_t one = z.Add(exe, "program");
         z.Central(one);
         for (int i = 0; i < 23; ++i)
           z.Central(one, "Quillmar/Languages/L" + std::to_string(i) + ".ini");
       },
       false},
      {"a central size that the local header does not say",
       [&](ZipBuilder& z) { z.Central(z.Add(exe, "program"), "", 6); }, false},
      {"a name that the local header does not have",
       [&](ZipBuilder& z) { z.Central(z.Add(exe, "program"), "Quillmar/Glimtip.exe"); }, false},
  };
  for (const auto& c : cases) {
    ZipBuilder z;
    c.build(z);
    const std::string zip = z.Finish();
    const auto entries = ListZipEntries(zip);
    EXPECT_EQ(entries.has_value(), c.readable) << c.name;
    if (entries) {
      for (const ZipEntry& e : *entries) EXPECT_TRUE(ReadZipEntry(zip, e, 1 << 20)) << c.name;
    }
  }
}

TEST(ZipReaderTest, ClaimedSizesAreNotBelieved) {
  // Headers that agree on sizes no release has: two entries that claim 300 MB each are more
  // than any release unpacks to (refused from the list, before anything is unpacked); one
  // alone is listed, and its claim is refused when it is read.
  ZipBuilder two;
  two.Central(two.Add("Quillmar/VelmoDownloader.exe", "small", 300 << 20));
  two.Central(two.Add("Quillmar/Glimtip.exe", "small", 300 << 20));
  EXPECT_FALSE(ListZipEntries(two.Finish()));
  ZipBuilder one;
  one.Central(one.Add("Quillmar/VelmoDownloader.exe", "small", 300 << 20));
  const std::string zip = one.Finish();
  const auto entries = ListZipEntries(zip);
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0].size, 300u << 20);
  EXPECT_FALSE(ReadZipEntry(zip, (*entries)[0], kMaxUnpackedBytes));
}

TEST(PortableUpdateTest, TakesOnlyTheProgramsFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"Quillmar/VelmoDownloader.exe", "VelmoDownloader.exe"},
      {"Quillmar/Glimtip.exe", "Glimtip.exe"},
      {"Quillmar/Languages/German.ini", "Languages/German.ini"},
      {"Quillmar/config.ini", ""},
      {"Quillmar/DownloadList.ini", ""},
      {"Quillmar/../VelmoDownloader.exe", ""},
      {"Quillmar/Languages/../../evil.ini", ""},
      {"Quillmar/Languages/a/b.ini", ""},
      {"Quillmar/Languages/.ini", ""},
      {"/Quillmar/VelmoDownloader.exe", ""},
      {"VelmoDownloader.exe", ""},
      {"Quillmar\\VelmoDownloader.exe", ""},
      {"Quillmar/..\\VelmoDownloader.exe", ""},
      {"Quillmar/Languages/..\\..\\evil.ini", ""},
      {"Quillmar/Languages\\..\\..\\evil.ini", ""},
      {"Quillmar/Languages/English.ini.exe", ""},
      // Names Windows keeps for devices.
      {"Quillmar/Languages/CON.ini", ""},
      {"Quillmar/Languages/nul.ini", ""},
      {"Quillmar/Languages/Com1.ini", ""},
      {"Quillmar/Languages/LPT9.ini", ""},
      {"Quillmar/Languages/Console.ini", "Languages/Console.ini"},
      {"Quillmar/Languages/COM0.ini", "Languages/COM0.ini"},
  };
  for (const auto& [name, taken] : cases) EXPECT_EQ(PortableFileOf(name), taken) << name;
}

class PortableSwapTest : public testing::Test {
 protected:
  // Declared before app, because members are initialised in order and app is built from this path.
  test::TempDir dir;
  // Ends with a separator, so the tests can append names directly.
  std::string app = dir.Path() + PathSeparator();
  // Every file gets a text that tells it apart from the release's copy, so a later Read shows
  // which of the two is in place.
  void SetUp() override {
    ASSERT_TRUE(CreateFolders(app + "Languages"));
    ASSERT_TRUE(WriteFileAtomic(app + "VelmoDownloader.exe", "old program"));
    ASSERT_TRUE(WriteFileAtomic(app + "Glimtip.exe", "old glimtip"));
    ASSERT_TRUE(WriteFileAtomic(app + "Languages" + PathSeparator() + "English.ini", "old"));
    ASSERT_TRUE(WriteFileAtomic(app + "config.ini", "[Settings]\r\nQT=1\r\n"));
  }
  std::string Read(const std::string& relative) const {
    return ReadFileBytes(app + relative, 1 << 20).value_or("<none>");
  }
};

TEST_F(PortableSwapTest, AStagedReleaseGoesInPlaceAtTheNextStartAndTheOldFilesGoAfter) {
  ASSERT_TRUE(FolderWritable(app));
  ASSERT_TRUE(StagePortableUpdate(FixturePath("portable.zip"), app));
  EXPECT_TRUE(Read("VelmoDownloader.exe") == "old program") << "nothing changes before the start";

  ASSERT_EQ(ApplyStagedUpdate(app), SwapResult::Swapped);
  EXPECT_EQ(Read("VelmoDownloader.exe").substr(0, 12), "new program ");
  EXPECT_EQ(Read("Glimtip.exe"), "new glimtip");
  EXPECT_EQ(Read("Languages/English.ini"), "[Lang]\nnew English\n");
  EXPECT_EQ(Read("config.ini"), "[Settings]\r\nQT=1\r\n") << "the user's settings stay";
  EXPECT_FALSE(platform::FileExists(app + "notes.txt"));
  EXPECT_EQ(Read("VelmoDownloader.exe.old"), "old program");
  EXPECT_EQ(ApplyStagedUpdate(app), SwapResult::NothingStaged) << "applied once";

  EXPECT_FALSE(RemoveReplacedFiles(app)) << "on trial, the way back stays";
  EXPECT_TRUE(platform::FileExists(app + "VelmoDownloader.exe.old"));
  // The new program's first start, its window up.
  ASSERT_EQ(BeginStart(app), TrialStart::First);
  ConfirmSwap(app);
  EXPECT_EQ(BeginStart(app), TrialStart::None);
  EXPECT_TRUE(RemoveReplacedFiles(app));
  EXPECT_FALSE(platform::FileExists(app + "VelmoDownloader.exe.old"));
  EXPECT_FALSE(platform::FileExists(app + "Glimtip.exe.old"));
  EXPECT_FALSE(platform::FileExists(app + "Languages" + PathSeparator() + "English.ini.old"));
}

TEST_F(PortableSwapTest, ADamagedOrHalfStagedReleaseChangesNothing) {
  std::string zip = ReadFileBytes(FixturePath("portable.zip"), 1 << 20).value_or("");
  const auto entries = ListZipEntries(zip);
  ASSERT_TRUE(entries);
  // One flipped bit in a single entry has to refuse the whole release, even though the other
  // entries are intact. DataOffset reads just the header, so it still works on the changed text.
  for (const ZipEntry& e : *entries)
    if (e.name == "Quillmar/Glimtip.exe") zip[DataOffset(zip, e) + 2] ^= 0x01;
  ASSERT_TRUE(WriteFileAtomic(dir.File("damaged.zip"), zip));
  EXPECT_FALSE(StagePortableUpdate(dir.File("damaged.zip"), app));
  EXPECT_EQ(ApplyStagedUpdate(app), SwapResult::NothingStaged);
  EXPECT_EQ(Read("Glimtip.exe"), "old glimtip");

  // A run that ended while it staged: the files are there, the mark that they are all is not.
  ASSERT_TRUE(StagePortableUpdate(FixturePath("portable.zip"), app));
  const std::string staged = app + "Update" + PathSeparator() + "staged" + PathSeparator();
  // Taking away this one file gives the state of an interrupted staging, with all the unpacked
  // files still there.
  ASSERT_TRUE(platform::RemoveFile(staged + "ready"));
  EXPECT_EQ(ApplyStagedUpdate(app), SwapResult::NothingStaged);
  EXPECT_TRUE(Read("VelmoDownloader.exe") == "old program");
  // ApplyStagedUpdate itself removes the unmarked folder, so its files can't mix with those of a
  // later staging.
  EXPECT_FALSE(platform::DirectoryExists(staged)) << "the half is dropped";
}

// Every file of the program folder with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const char* sub : {"", "Languages"}) {
    const std::string in = folder + sub + (*sub ? std::string(1, PathSeparator()) : "");
    for (const std::string& name : platform::FileNamesEndingWith(in, ""))
      if (const auto bytes = ReadFileBytes(in + name, 1 << 20)) out[sub + ("/" + name)] = *bytes;
  }
  return out;
}

TEST_F(PortableSwapTest, ASwapCutShortAtAnyFileOrNeverConfirmedIsPutBackAsItWas) {
  // Each file of the swap in one of its three states (the old one in place; the old one aside
  // and the new one not yet in; the new one in), in every combination: where a kill during
  // the swap leaves it, and (all swapped) a new program that never confirmed.
  platform::RemoveFile(app + "Glimtip.exe");  // one file the release adds
  ASSERT_TRUE(WriteFileAtomic(app + "Languages" + PathSeparator() + "German.ini", "mine"));
  const auto before = Files(app);
  const std::string names[] = {"VelmoDownloader.exe", "Glimtip.exe",
                               std::string("Languages") + PathSeparator() + "English.ini"};
  for (int combination = 0; combination < 27; ++combination) {
    SCOPED_TRACE(combination);
    ASSERT_TRUE(StagePortableUpdate(FixturePath("portable.zip"), app));
    ASSERT_EQ(ApplyStagedUpdate(app), SwapResult::Swapped);
    for (int i = 0, c = combination; i < 3; ++i, c /= 3) {
      const std::string target = app + names[i];
      const bool added = names[i] == "Glimtip.exe";
      if (c % 3 == 0) {  // not reached
        added ? platform::RemoveFile(target) : platform::MoveFileReplacing(target + ".old", target);
      } else if (c % 3 == 1) {  // the old one aside, the new one not in
        platform::RemoveFile(target);
      }
    }
    if (combination == 26) {  // all in: the new program started once and never confirmed
      ASSERT_EQ(BeginStart(app), TrialStart::First);
      ASSERT_EQ(BeginStart(app), TrialStart::NeverConfirmed);
    }
    ASSERT_TRUE(RollBackSwap(app));
    EXPECT_EQ(Files(app), before);
    EXPECT_EQ(BeginStart(app), TrialStart::None);
  }
}

TEST_F(PortableSwapTest, AStagingCutShortAfterAnyFileIsNeverApplied) {
  // The program ends after each file of the staging in turn (its three files): the next start
  // finds no complete set, applies nothing and drops the half.
  const auto zip = ReadFileBytes(FixturePath("portable.zip"), 1 << 20);
  ASSERT_TRUE(zip);
  const auto before = Files(app);
  for (int cut = 1; cut <= 3; ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(StagePortableArchive(*zip, app, [cut](int written) { return written == cut; }));
    EXPECT_EQ(ApplyStagedUpdate(app), SwapResult::NothingStaged);
    EXPECT_EQ(Files(app), before);
    EXPECT_FALSE(platform::DirectoryExists(app + "Update" + PathSeparator() + "staged"));
  }
  EXPECT_TRUE(StagePortableArchive(*zip, app, [](int) { return false; })) << "uncut, it stages";
}

TEST_F(PortableSwapTest, ASwapThatFailsAtAnyFileLeavesTheProgramAsItWas) {
  // Something in the way at each file in turn (a folder where its old copy goes aside, or where
  // the file the release adds goes): the swap fails there and every file is as before.
  platform::RemoveFile(app + "Glimtip.exe");  // the file the release adds
  const std::string names[] = {"VelmoDownloader.exe", "Glimtip.exe",
                               std::string("Languages") + PathSeparator() + "English.ini"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto before = Files(app);
    ASSERT_TRUE(StagePortableUpdate(FixturePath("portable.zip"), app));
    const std::string obstacle = app + name + (name == "Glimtip.exe" ? "" : ".old");
    ASSERT_TRUE(CreateFolders(obstacle + PathSeparator() + "in the way"));
    EXPECT_EQ(ApplyStagedUpdate(app), SwapResult::Failed);
    EXPECT_EQ(Files(app), before);
    EXPECT_EQ(BeginStart(app), TrialStart::None) << "no trial of a swap that did not happen";
    EXPECT_FALSE(platform::DirectoryExists(app + "Update" + PathSeparator() + "staged"));
    platform::DeleteTreeSilently(obstacle);
  }
}

TEST_F(PortableSwapTest, TheNewProgramsFirstStartIsWatchedUntilItConfirmsEndsOrTakesTooLong) {
  // Real programs stand in for the new one: the shell removing the record is a start that
  // reached its window. (The Windows build's trial runs real programs in the end-to-end
  // update script.)
#ifdef _WIN32
  GTEST_SKIP() << "needs the POSIX shell";
#endif
  const std::string record = app + "Update" + PathSeparator() + "swapped";
  const struct {
    const char* name;
    std::string script;
    TrialResult result;
  } cases[] = {
      {"confirms and runs on", "rm '" + record + "'; sleep 3", TrialResult::Confirmed},
      {"ends before its window", "exit 1", TrialResult::Failed},
      {"ends well but never confirmed", "exit 0", TrialResult::Failed},
      {"hangs before its window", "sleep 30", TrialResult::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StagePortableUpdate(FixturePath("portable.zip"), app));
    ASSERT_EQ(ApplyStagedUpdate(app), SwapResult::Swapped);
    platform::ChildProcess child("/bin/sh", "-c \"" + c.script + "\"");
    ASSERT_TRUE(child.Started());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(WatchTrial(child, app, std::chrono::milliseconds(1500)), c.result);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    if (c.result == TrialResult::Failed) {
      EXPECT_TRUE(child.Ended(0)) << "a program that took too long is ended";
      ASSERT_TRUE(RollBackSwap(app));
      EXPECT_EQ(Read("VelmoDownloader.exe"), "old program");
    } else {
      EXPECT_FALSE(child.Ended(0)) << "a confirmed program runs on";
      child.Terminate();
      EXPECT_EQ(BeginStart(app), TrialStart::None);
      // Back to the old files for the next case.
      platform::MoveFileReplacing(app + "VelmoDownloader.exe.old", app + "VelmoDownloader.exe");
      platform::MoveFileReplacing(app + "Glimtip.exe.old", app + "Glimtip.exe");
    }
  }
  platform::ChildProcess missing(app + "no-such-program", "");
  EXPECT_FALSE(missing.Started());
}

}  // namespace
}  // namespace qlm::update
