// The portable copy's own update: the release zip read (deflated entries, CRC checked), only
// the program's files staged, the swap at the next start with the old files put aside, and
// nothing applied from a damaged or half-staged release.
#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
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

TEST(PortableUpdateTest, TakesOnlyTheProgramsFiles) {
  // Pairs of a name in the zip and its path below the program's folder, where empty means not
  // taken. The refused names cover the user's own files, climbing out with "..", deeper folders, a
  // bare extension, a missing top folder, backslashes and a double extension.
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
      {"Quillmar/Languages/English.ini.exe", ""},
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
  // Staging unpacks the release to one side. The check after it proves that the program's own
  // files are still the old ones until ApplyStagedUpdate runs.
  ASSERT_TRUE(StagePortableUpdate(FixturePath("portable.zip"), app));
  EXPECT_TRUE(Read("VelmoDownloader.exe") == "old program") << "nothing changes before the start";

  ASSERT_EQ(ApplyStagedUpdate(app), SwapResult::Swapped);
  EXPECT_EQ(Read("VelmoDownloader.exe").substr(0, 12), "new program ");
  EXPECT_EQ(Read("Glimtip.exe"), "new glimtip");
  EXPECT_EQ(Read("Languages/English.ini"), "[Lang]\nnew English\n");
  EXPECT_EQ(Read("config.ini"), "[Settings]\r\nQT=1\r\n") << "the user's settings stay";
  EXPECT_FALSE(platform::FileExists(app + "notes.txt"));
  // The replaced file stays beside the new one with ".old" added to its name, until
  // RemoveReplacedFiles is called.
  EXPECT_EQ(Read("VelmoDownloader.exe.old"), "old program");
  // The first swap used up the staged files, so a second start finds none and doesn't swap again.
  EXPECT_EQ(ApplyStagedUpdate(app), SwapResult::NothingStaged) << "applied once";

  RemoveReplacedFiles(app);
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

}  // namespace
}  // namespace qlm::update
