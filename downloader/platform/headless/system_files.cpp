/*
 * Answers file-system requests with POSIX calls, keeping no state from one call to the next. Path
 * views need not end in a null character, so they are copied into a std::string before a system
 * call sees them. Failures come back as false, nullopt or an empty list without the reason.
 */
#include "platform/system_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "base/ascii.h"  // header-only: no link to the layer above

namespace qlm::platform {

bool PathExists(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0;
}

bool IsWow64() {
  return false;
}

FsRedirectionOff::FsRedirectionOff() = default;
FsRedirectionOff::~FsRedirectionOff() = default;

// Adds the owner's write permission and keeps the other bits: mode 0444 becomes 0644.
bool ClearFileAttributes(std::string_view path) {
  struct stat st {};
  const std::string p(path);
  return ::stat(p.c_str(), &st) == 0 && ::chmod(p.c_str(), st.st_mode | S_IWUSR) == 0;
}

bool NativeDeleteFile(std::string_view path) {
  return ::unlink(std::string(path).c_str()) == 0;
}

// There is no restart to delete at here.
bool ScheduleDeleteOnReboot(std::string_view) {
  return false;
}

// realpath resolves links and fails for a missing entry. A folder counts as size 0, so 0 alone
// doesn't tell it from an empty file.
std::optional<std::int64_t> FindEntrySize(std::string_view path) {
  char full[PATH_MAX];
  if (!::realpath(std::string(path).c_str(), full)) return std::nullopt;
  struct stat st {};
  if (::stat(full, &st) != 0) return std::nullopt;
  return S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
}

namespace {}  // namespace

std::vector<std::string> ListFolder(std::string_view folder, std::string_view suffix) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(std::string(folder).c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    // Copied, because the next readdir may overwrite the entry that name points into.
    if (EndsWithNoCase(name, suffix)) names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// The headless system has no drive letters.
bool IsFixedDrive(char) {
  return false;
}
std::optional<std::uint64_t> FreeBytesForUser(char) {
  return std::nullopt;
}

}  // namespace qlm::platform
