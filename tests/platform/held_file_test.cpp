// A file held while it is used: read whole through its handle, and (on Windows) neither
// written, replaced nor deleted by anyone until it is released.
#include "platform/held_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/child_process.h"
#include "platform/file_system.h"
#include "platform/shell_services.h"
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

TEST(HeldFile, ASecondProgramCannotSwapItWhileHeld) {
  // Another process of the same user, as the attacker is: the system's shell copies, moves and
  // deletes over the held file, and only once it is released do they work.
  test::TempDir dir;
  const std::string path = dir.File("setup.exe"), other = dir.File("other.exe");
  const auto shell = ExpandEnvironmentText("%SystemRoot%\\system32\\cmd.exe");
  ASSERT_TRUE(shell && FileExists(*shell));
  const auto run = [&](const std::string& command) {
    ChildProcess child(*shell, "/c " + command);
    ASSERT_TRUE(child.Started()) << command;
    ASSERT_TRUE(child.Ended(30000)) << command;
  };
  const std::string attempts[] = {
      "copy /y \"" + other + "\" \"" + path + "\"",
      "move /y \"" + other + "\" \"" + path + "\"",
      "del /f /q \"" + path + "\"",
      "echo changed> \"" + path + "\"",
  };
  for (const std::string& attempt : attempts) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(WriteWholeFile(path, "proven"));
    ASSERT_TRUE(WriteWholeFile(other, "replacement"));
    {
      HeldFile held(path);
      ASSERT_TRUE(held.IsOpen());
      run(attempt);
      EXPECT_EQ(held.Bytes(100), "proven") << "through the handle";
      EXPECT_EQ(ReadWholeFile(path, 100), "proven") << "by its name";
    }
    run(attempt);
    EXPECT_NE(ReadWholeFile(path, 100).value_or(""), "proven") << "released, it works";
  }
}
#endif

}  // namespace
}  // namespace qlm::platform
