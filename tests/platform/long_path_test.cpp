// Paths past 260 characters: the long form the file calls are given, and a real file at the
// end of a long folder chain written, read, listed, moved and removed through the platform's
// file calls (Wine takes a long path in either form; there the second test shows that every
// call takes the long form, Windows without it fails).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/system_files.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide.h"

namespace qlm::platform {
namespace {

using win32::kShortPathLimit;
using win32::WidePath;

std::string TempFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  std::string folder = win32::Narrow({buffer, n});
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

TEST(LongPath, TheFormTheFileCallsGet) {
  const std::string part(60, 'a');
  const std::string deep = "C:\\" + part + "\\" + part + "\\" + part + "\\" + part + "\\v.mp4";
  ASSERT_GE(deep.size(), kShortPathLimit);
  const struct {
    const char* name;
    std::string path;
    std::wstring expected;
  } cases[] = {
      {"short: as it is", "C:\\videos\\a.mp4", L"C:\\videos\\a.mp4"},
      {"short, forward slashes: as it is", "C:/videos/a.mp4", L"C:/videos/a.mp4"},
      {"long drive path", deep, L"\\\\?\\" + win32::Wide(deep)},
      {"long with slashes and a dot: resolved first",
       "C:/" + part + "/./" + part + "/" + part + "/" + part + "/v.mp4",
       L"\\\\?\\C:\\" + win32::Wide(part + "\\" + part + "\\" + part + "\\" + part) + L"\\v.mp4"},
      {"long share", "\\\\server\\share\\" + part + "\\" + part + "\\" + part + "\\" + part,
       L"\\\\?\\UNC\\server\\share\\" +
           win32::Wide(part + "\\" + part + "\\" + part + "\\" + part)},
      {"already long form", "\\\\?\\" + deep, L"\\\\?\\" + win32::Wide(deep)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WidePath(c.path), c.expected);
  }
}

TEST(LongPath, AFileBeyondTheOldLimitWorksThroughEveryCall) {
  std::string folder = TempFolder() + "\\qlm_long_" + std::to_string(GetCurrentProcessId());
  const std::string top = folder;
  while (folder.size() < 300) folder += "\\" + std::string(40, 'f');
  const std::string file = folder + "\\video.mp4", moved = folder + "\\video (1).mp4";
  ASSERT_GT(file.size(), 300u);
  ASSERT_TRUE(CreateDirectories(folder));
  EXPECT_TRUE(DirectoryExists(folder));
  ASSERT_TRUE(WriteWholeFile(file, "12345"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(PathExists(file));
  EXPECT_EQ(FileSize(file), 5);
  EXPECT_EQ(FindEntrySize(file), 5);
  EXPECT_EQ(ReadWholeFile(file, 100), "12345");
  EXPECT_EQ(ListFolder(folder, ".mp4"), std::vector<std::string>{"video.mp4"});
  EXPECT_TRUE(MoveFileReplacing(file, moved));
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(RemoveFile(moved));
  EXPECT_FALSE(PathExists(moved));
  // Leave nothing behind: the chain of folders, deepest first.
  for (std::string f = folder; f.size() >= top.size(); f = f.substr(0, f.find_last_of('\\')))
    RemoveDirectoryW(WidePath(f).c_str());
  EXPECT_FALSE(DirectoryExists(top));
}

}  // namespace
}  // namespace qlm::platform
