// RAII owner of a Win32 kernel HANDLE (backend-internal).
#pragma once

#include <windows.h>

#include <utility>

namespace qlm::platform::win32 {

// Owns one kernel handle and closes it once: moves empty the source, and null is the single empty
// state that reset and the bool test check.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  // CreateFile reports failure as INVALID_HANDLE_VALUE, other calls as null; both become null
  // here.
  explicit UniqueHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  void reset() {
    if (h_) CloseHandle(h_);
    h_ = nullptr;
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace qlm::platform::win32
