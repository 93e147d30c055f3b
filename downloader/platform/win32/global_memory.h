// RAII lock of movable global memory (the clipboard's and OLE's HGLOBAL), backend-internal.
#pragma once

#include <windows.h>

namespace qlm::platform::win32 {

class GlobalLockGuard {
 public:
  explicit GlobalLockGuard(HGLOBAL h) : h_(h), p_(h ? GlobalLock(h) : nullptr) {}
  ~GlobalLockGuard() {
    if (p_) GlobalUnlock(h_);
  }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
  void* Get() const { return p_; }
  SIZE_T Size() const { return p_ ? GlobalSize(h_) : 0; }  // bytes, 0 when not locked

 private:
  HGLOBAL h_;
  void* p_;
};

}  // namespace qlm::platform::win32
