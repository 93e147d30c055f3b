// The window's OLE drop target (backend-internal): takes texts, links and files dragged from
// other programs and hands them to the window's events.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/top_window.h"

namespace qlm::platform::win32 {

// Registers a drop target for `hwnd` for its lifetime (OLE is initialised on this thread for
// as long). Valid() is false when the system refused.
class DropRegistration {
 public:
  DropRegistration(HWND hwnd, WindowEvents* events);
  ~DropRegistration();
  DropRegistration(const DropRegistration&) = delete;
  DropRegistration& operator=(const DropRegistration&) = delete;
  bool Valid() const { return registered_; }

 private:
  HWND hwnd_;
  bool oleReady_ = false;
  bool registered_ = false;
  struct Target;
  Target* target_ = nullptr;  // COM object: reference counted, released in the destructor
};

}  // namespace qlm::platform::win32
