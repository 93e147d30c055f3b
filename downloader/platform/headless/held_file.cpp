/*
 * Opens a file once and keeps the descriptor until destruction, so Bytes reads that same file even
 * if its path is renamed or replaced in between. A failed open leaves the descriptor at -1, which
 * IsOpen reports and Bytes turns into nullopt.
 */
#include "platform/held_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qlm::platform {

struct HeldFile::Impl {
  int fd = -1;
};

HeldFile::HeldFile(std::string_view path) : impl_(std::make_unique<Impl>()) {
  impl_->fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
}

HeldFile::~HeldFile() {
  if (impl_->fd >= 0) ::close(impl_->fd);
}

bool HeldFile::IsOpen() const {
  return impl_->fd >= 0;
}

std::optional<std::string> HeldFile::Bytes(std::int64_t maxBytes) {
  struct stat st {};
  if (!IsOpen() || ::fstat(impl_->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
    return std::nullopt;
  std::string data(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    const ssize_t n =
        ::pread(impl_->fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    // A file that shrank after fstat gives nullopt, not a shortened text.
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return data;
}

}  // namespace qlm::platform
