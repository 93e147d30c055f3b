// Why a file could not be written, as the user reads it: the system's numbers sorted into the
// kinds a user can act on, the one text per kind, and a real open that fails.
#include "platform/file_failure.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/writable_file.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace qlm::platform {
namespace {

// Only one half of the table is compiled, since Windows error codes and errno values are different
// sets of numbers. A busy or locked file sorts into Other, as neither freeing space nor a folder
// change is known to help. The zero row belongs to both systems: no error must give None and not
// Other.
TEST(FileFailure, SystemNumbersAreSortedIntoWhatTheUserCanDo) {
  const struct {
    int code;
    FileFailure kind;
  } cases[] = {
#ifdef _WIN32
      {ERROR_PATH_NOT_FOUND, FileFailure::FolderMissing},
      {ERROR_ACCESS_DENIED, FileFailure::ReadOnly},
      {ERROR_WRITE_PROTECT, FileFailure::ReadOnly},
      {ERROR_DISK_FULL, FileFailure::DiskFull},
      {ERROR_HANDLE_DISK_FULL, FileFailure::DiskFull},
      {ERROR_SHARING_VIOLATION, FileFailure::Other},
#else
      {ENOENT, FileFailure::FolderMissing},
      {ENOTDIR, FileFailure::FolderMissing},
      {EACCES, FileFailure::ReadOnly},
      {EROFS, FileFailure::ReadOnly},
      {ENOSPC, FileFailure::DiskFull},
      {EBUSY, FileFailure::Other},
#endif
      {0, FileFailure::None},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFailureOf(c.code), c.kind) << c.code;
}

TEST(FileFailure, EachTextNamesTheFolderAndSaysWhatToDo) {
  // The system's own message is quoted only for Other. There its line end is cut off, and an empty
  // message becomes "the system refused".
  const struct {
    FileFailure kind;
    const char* system;
    const char* text;
  } cases[] = {
      {FileFailure::ReadOnly, "Access denied.",
       "Cannot write to D:\\Videos: the folder is read-only. Choose another folder."},
      {FileFailure::FolderMissing, "Path not found.",
       "Cannot write to D:\\Videos: the folder does not exist and cannot be made. Choose another "
       "folder."},
      {FileFailure::DiskFull, "",
       "Cannot write to D:\\Videos: the disk is full. Free some space, then try again."},
      {FileFailure::Other, "The file is locked.\r\n",
       "Cannot write to D:\\Videos: The file is locked."},
      {FileFailure::Other, "", "Cannot write to D:\\Videos: the system refused."},
  };
  for (const auto& c : cases) {
    // The folder is named without its trailing separator, so both spellings must give the same
    // sentence.
    EXPECT_EQ(WriteFailureText(c.kind, "D:\\Videos\\", c.system), c.text);
    EXPECT_EQ(WriteFailureText(c.kind, "D:\\Videos", c.system), c.text);
  }
}

TEST(FileFailure, AnOpenInAFolderThatIsNotThereSaysSo) {
  test::TempDir dir;
  WritableFile file;
  // The folder "gone" is never made in the fresh temporary folder. The open therefore fails on the
  // parent, not on the file's own name.
  const std::string path = dir.File("gone") + PathSeparator() + "video.mp4.bkd";
  ASSERT_FALSE(file.Open(path, WritableFile::Mode::Truncate));
  EXPECT_EQ(file.Failure(), FileFailure::FolderMissing);
  // The system's message must be kept too, because the text for Other is built from it.
  EXPECT_FALSE(file.Error().empty());
}

}  // namespace
}  // namespace qlm::platform
