#include "platform/held_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/long_path.h"

namespace qlm::platform {

struct HeldFile::Impl {
  HANDLE h = INVALID_HANDLE_VALUE;
};

HeldFile::HeldFile(std::string_view path) : impl_(std::make_unique<Impl>()) {
  // Others may read it (the system starting it does), never write, rename over or delete it.
  impl_->h = CreateFileW(win32::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

HeldFile::~HeldFile() {
  if (impl_->h != INVALID_HANDLE_VALUE) CloseHandle(impl_->h);
}

bool HeldFile::IsOpen() const {
  return impl_->h != INVALID_HANDLE_VALUE;
}

std::optional<std::string> HeldFile::Bytes(std::int64_t maxBytes) {
  LARGE_INTEGER size{}, start{};
  if (!IsOpen() || !GetFileSizeEx(impl_->h, &size) || size.QuadPart > maxBytes ||
      !SetFilePointerEx(impl_->h, start, nullptr, FILE_BEGIN))
    return std::nullopt;
  std::string data(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - got, 1u << 30));
    if (!ReadFile(impl_->h, data.data() + got, want, &n, nullptr) || n == 0) return std::nullopt;
    got += n;
  }
  return data;
}

}  // namespace qlm::platform
