/*
 * Writes a file through a POSIX descriptor, where -1 means closed. Open, Write and Flush pass a
 * failing errno to NoteFailure, which keeps both a coarse category and the system's text.
 */
#include "platform/writable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qlm::platform {

FileFailure FileFailureOf(int systemError) {
  switch (systemError) {
    case 0:
      return FileFailure::None;
    case ENOENT:
    case ENOTDIR:
      return FileFailure::FolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileFailure::ReadOnly;
    case ENOSPC:
    case EDQUOT:
      return FileFailure::DiskFull;
    default:
      return FileFailure::Other;
  }
}

struct WritableFile::Impl {
  int fd = -1;
};

void WritableFile::NoteFailure(int systemError) {
  failure_ = FileFailureOf(systemError);
  error_ = std::strerror(systemError);
}

WritableFile::WritableFile() : impl_(std::make_unique<Impl>()) {}
WritableFile::~WritableFile() {
  Close();
}

bool WritableFile::Open(std::string_view path, Mode mode) {
  Close();
  path_ = std::string(path);
  // Without O_TRUNC an existing file keeps its content, and writing starts at offset 0. O_CLOEXEC
  // keeps the descriptor from programs started later.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Truncate ? O_TRUNC : 0);
  impl_->fd = ::open(path_.c_str(), flags, 0644);
  if (impl_->fd < 0) {
    NoteFailure(errno);
    return false;
  }
  return true;
}

bool WritableFile::IsOpen() const {
  return impl_->fd >= 0;
}

// The system may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the
// other 6. An interrupted call is repeated. After a failure, part of the data may already be
// written.
bool WritableFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(impl_->fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      NoteFailure(errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WritableFile::SeekTo(std::int64_t offset) {
  return ::lseek(impl_->fd, static_cast<off_t>(offset), SEEK_SET) == offset;
}

bool WritableFile::Truncate(std::int64_t size) {
  // ftruncate does not move the file position, so the seek makes the next write continue at the
  // new end.
  return ::ftruncate(impl_->fd, static_cast<off_t>(size)) == 0 && SeekTo(size);
}

std::optional<std::int64_t> WritableFile::Size() const {
  struct stat st {};
  if (::fstat(impl_->fd, &st) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

bool WritableFile::Flush() {
  if (::fsync(impl_->fd) == 0) return true;
  NoteFailure(errno);
  return false;
}

void WritableFile::Close() {
  if (impl_->fd >= 0) ::close(impl_->fd);
  // Makes a repeated Close harmless; Open and the destructor both call it unconditionally.
  impl_->fd = -1;
}

}  // namespace qlm::platform
