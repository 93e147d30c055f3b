// A file held while it is used: read whole through its handle, and (on Windows) neither
// written, replaced nor deleted by anyone until it is released.
#include "platform/held_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/writable_file.h"
#include "support/temp_dir.h"

namespace qlm::platform {
namespace {

TEST(HeldFile, ReadsTheFileWholeThroughItsHandle) {
  test::TempDir dir;
  const std::string path = dir.File("setup.exe");
  const std::string bytes(300000, 'q');
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  HeldFile held(path);
  ASSERT_TRUE(held.IsOpen());
  EXPECT_EQ(held.Bytes(300000), bytes);
  EXPECT_EQ(held.Bytes(300000), bytes);  // from the start again
  EXPECT_FALSE(held.Bytes(299999));      // longer than allowed
  EXPECT_FALSE(HeldFile(dir.File("missing.exe")).IsOpen());
}

#ifdef _WIN32
TEST(HeldFile, WhileHeldNobodyChangesReplacesOrDeletesIt) {
  // Each way another program could swap the proven file before it runs.
  test::TempDir dir;
  const std::string path = dir.File("setup.exe"), other = dir.File("other.exe");
  ASSERT_TRUE(WriteWholeFile(path, "proven"));
  ASSERT_TRUE(WriteWholeFile(other, "replacement"));
  {
    HeldFile held(path);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_FALSE(MoveFileReplacing(other, path)) << "replaced while held";
    EXPECT_FALSE(RemoveFile(path)) << "deleted while held";
    WritableFile writer;
    EXPECT_FALSE(writer.Open(path, WritableFile::Mode::Keep)) << "opened for writing while held";
    EXPECT_FALSE(ReplaceFileWhole(path, "changed")) << "rewritten while held";
    EXPECT_EQ(held.Bytes(100), "proven");
  }
  // Released: it is an ordinary file again.
  EXPECT_TRUE(MoveFileReplacing(other, path));
  EXPECT_EQ(ReadWholeFile(path, 100), "replacement");
}
#endif

}  // namespace
}  // namespace qlm::platform
