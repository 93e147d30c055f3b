#include "platform/writable_file.h"

#include <windows.h>

#include "platform/error_text.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

FileFailure FileFailureOf(int systemError) {
  switch (static_cast<DWORD>(systemError)) {
    case ERROR_SUCCESS:
      return FileFailure::None;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:
      return FileFailure::FolderMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
      return FileFailure::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileFailure::DiskFull;
    default:
      return FileFailure::Other;
  }
}

struct WritableFile::Impl {
  HANDLE h = INVALID_HANDLE_VALUE;
};

void WritableFile::NoteFailure(int systemError) {
  failure_ = FileFailureOf(systemError);
  error_ = SystemErrorMessage(systemError);
}

WritableFile::WritableFile() : impl_(std::make_unique<Impl>()) {}
WritableFile::~WritableFile() {
  Close();
}

bool WritableFile::Open(std::string_view path, Mode mode) {
  Close();
  path_ = std::string(path);
  impl_->h = CreateFileW(win32::WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         mode == Mode::Truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (impl_->h == INVALID_HANDLE_VALUE) {
    NoteFailure(static_cast<int>(GetLastError()));
    return false;
  }
  return true;
}

bool WritableFile::IsOpen() const {
  return impl_->h != INVALID_HANDLE_VALUE;
}

bool WritableFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    if (!WriteFile(impl_->h, data, want, &n, nullptr) || n == 0) {
      NoteFailure(static_cast<int>(GetLastError()));
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

bool WritableFile::SeekTo(std::int64_t offset) {
  LARGE_INTEGER li;
  li.QuadPart = offset;
  return SetFilePointerEx(impl_->h, li, nullptr, FILE_BEGIN) != 0;
}

bool WritableFile::Truncate(std::int64_t size) {
  // This cuts or extends the file and leaves the write position at its new end.
  return SeekTo(size) && SetEndOfFile(impl_->h);
}

std::optional<std::int64_t> WritableFile::Size() const {
  LARGE_INTEGER li;
  if (!GetFileSizeEx(impl_->h, &li)) return std::nullopt;
  return li.QuadPart;
}

bool WritableFile::Flush() {
  if (FlushFileBuffers(impl_->h)) return true;
  NoteFailure(static_cast<int>(GetLastError()));
  return false;
}

void WritableFile::Close() {
  if (impl_->h != INVALID_HANDLE_VALUE) CloseHandle(impl_->h);
  // Resetting the handle makes a repeated close harmless.
  impl_->h = INVALID_HANDLE_VALUE;
}

}  // namespace qlm::platform
