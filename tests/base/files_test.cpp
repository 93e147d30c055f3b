/*
 * Checks the file helpers against real files in a temporary folder: atomic writes, capped reads,
 * folder creation, renaming and deletion, and, without touching the disk, the splitting of paths.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace qlm {
namespace {

TEST(Files, WriteAtomicCreatesAndReplaces) {
  test::TempDir dir;
  const std::string path = dir.File("data.bin");
  // The first text is the longer one, so a write that failed to replace the whole file would leave
  // a tail and a size other than 6.
  ASSERT_TRUE(WriteFileAtomic(path, "first version, longer"));
  ASSERT_TRUE(WriteFileAtomic(path, "second"));
  EXPECT_EQ(*ReadFileBytes(path), "second");
  EXPECT_EQ(FileSize(path), 6);
  EXPECT_FALSE(FileExists(path + ".tmp"));
  // A folder in the way: the write fails and leaves nothing behind.
  ASSERT_TRUE(CreateFolders(dir.File("blocked")));
  EXPECT_FALSE(WriteFileAtomic(dir.File("blocked"), "x"));
  EXPECT_FALSE(FileExists(dir.File("blocked.tmp")));
}

TEST(Files, ReadRespectsTheSizeCap) {
  test::TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir.File("big"), std::string(1000, 'z')));
  // The cap is inclusive: 1000 bytes are refused at 999 and accepted at 1000.
  EXPECT_FALSE(ReadFileBytes(dir.File("big"), 999));
  EXPECT_EQ(ReadFileBytes(dir.File("big"), 1000)->size(), 1000u);
  EXPECT_FALSE(ReadFileBytes(dir.File("none")));
}

TEST(Files, FoldersFilesRenameDelete) {
  test::TempDir dir;
  const std::string nested = dir.File("a") + PathSeparator() + "b" + PathSeparator() + "c";
  ASSERT_TRUE(CreateFolders(nested));
  EXPECT_TRUE(DirectoryExists(nested));
  EXPECT_FALSE(FileExists(nested));
  EXPECT_FALSE(FileSize(nested));

  // The non-ASCII UTF-8 name checks that such paths survive writing and renaming.
  const std::string from = WithTrailingSeparator(nested) + "\xC3\xA9t\xC3\xA9.txt";
  const std::string to = dir.File("moved.txt");
  ASSERT_TRUE(WriteFileAtomic(from, "x"));
  // The target already exists, so the rename has to replace it.
  ASSERT_TRUE(WriteFileAtomic(to, "old"));
  ASSERT_TRUE(RenameFile(from, to));
  EXPECT_FALSE(FileExists(from));
  EXPECT_EQ(*ReadFileBytes(to), "x");
  EXPECT_TRUE(RemoveFile(to));
  EXPECT_FALSE(RemoveFile(to));
}

TEST(Files, PathParts) {
  const char sep = PathSeparator();
  EXPECT_EQ(WithTrailingSeparator("dir"), std::string("dir") + sep);
  // Either kind of slash counts as a trailing separator, whichever one the platform uses.
  EXPECT_EQ(WithTrailingSeparator("dir\\"), "dir\\");
  EXPECT_EQ(WithTrailingSeparator("dir/"), "dir/");
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {{"C:\\v\\clip.mp4", "C:\\v\\", "clip.mp4"},
               {"/tmp/x", "/tmp/", "x"},
               {"plain", "", "plain"},
               {"C:\\v\\", "C:\\v\\", ""}};
  // In each case folder and name joined give the path back, because the folder keeps its
  // separator.
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(FileNameOf(c.path), c.name);
  }
}

}  // namespace
}  // namespace qlm
