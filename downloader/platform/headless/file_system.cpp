/*
 * File primitives over POSIX calls, each taking a path and keeping no state between calls.
 * Failures come back as false, nullopt or an empty list, without the reason. Reads and writes
 * loop, because one system call may transfer less than asked or be interrupted by a signal.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/ascii.h"  // header-only: no link to the layer above

namespace qlm::platform {
namespace {

// A string_view need not end in a null character, which the system calls require. The copy lives
// until the end of the full expression that uses it.
std::string Z(std::string_view p) {
  return std::string(p);
}

}  // namespace

char PathSeparator() {
  return '/';
}

bool FileExists(std::string_view path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts as a file and a dangling one
  // does not.
  return ::stat(Z(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st {};
  return ::stat(Z(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::int64_t> FileSize(std::string_view path) {
  struct stat st {};
  if (::stat(Z(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

bool RemoveFile(std::string_view path) {
  return ::unlink(Z(path).c_str()) == 0;
}

bool MoveFileReplacing(std::string_view from, std::string_view to) {
  // rename swaps the name atomically within one file system and fails across two, so the temporary
  // file has to sit beside its target.
  return ::rename(Z(from).c_str(), Z(to).c_str()) == 0;
}

bool CreateDirectories(std::string_view path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(Z(path)), ec);
  // The outcome is judged by the folder's presence, because create_directories also returns false
  // when it was already there.
  return DirectoryExists(path);
}

bool CreateNewFile(std::string_view path) {
  // O_EXCL makes the check and the creation one step, so of two callers claiming a name only one
  // succeeds.
  const int fd = ::open(Z(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::string> ReadWholeFile(std::string_view path, std::int64_t maxBytes) {
  const int fd = ::open(Z(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> result;
  // Size and type are taken from the open descriptor, so they describe the file being read even if
  // the path is replaced meanwhile. The limit is checked before any memory is reserved.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes) {
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    result = std::move(data);
  }
  ::close(fd);
  return result;
}

std::optional<std::string> ReadFileRange(std::string_view path, std::int64_t offset,
                                         std::size_t size) {
  const int fd = ::open(Z(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> result;
  if (offset >= 0) {
    std::string data(size, '\0');
    std::size_t got = 0;
    bool failed = false;
    while (got < size) {
      // With 10 bytes in the file, offset 8 and size 5, the first call returns 2 and the next 0,
      // so the result is 2 bytes long.
      const ssize_t n = ::pread(fd, data.data() + got, size - got,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
      if (n < 0 && errno == EINTR) continue;
      // Separates an error, which gives nullopt, from the end of the file, which gives the bytes
      // so far, possibly none.
      failed = n < 0;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    if (!failed) result = std::move(data);
  }
  ::close(fd);
  return result;
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  const int fd = ::open(Z(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Without the flush, a later rename could reach the disk before the contents do.
  ok = ok && ::fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released even when writing
  // failed.
  return ::close(fd) == 0 && ok;
}

}  // namespace qlm::platform

namespace qlm::platform {

std::vector<std::string> FileNamesEndingWith(std::string_view folder, std::string_view suffix) {
  std::vector<std::string> out;
  std::error_code ec;
  // Given an error code, the iterator of an unreadable folder equals the end, so the list stays
  // empty.
  for (const auto& entry : std::filesystem::directory_iterator(Z(folder), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    if (EndsWithNoCase(name, suffix)) out.push_back(std::move(name));
  }
  return out;
}

}  // namespace qlm::platform
