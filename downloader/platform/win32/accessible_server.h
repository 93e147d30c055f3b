// A window's accessible tree served to screen readers: WM_GETOBJECT for the window's content
// is answered with an IAccessible over the tree, one object per node, each asking the tree
// afresh on every call. Objects a reader still holds when the window goes answer that they
// are gone. Events go out through NotifyWinEvent with the node's id as a negative child id,
// which the content's object resolves (as the system's own controls do for unique ids).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/accessibility.h"

namespace qlm::platform::win32 {

class AccessibleServer {
 public:
  explicit AccessibleServer(HWND hwnd);
  ~AccessibleServer();
  AccessibleServer(const AccessibleServer&) = delete;
  AccessibleServer& operator=(const AccessibleServer&) = delete;

  void SetTree(AccessibleTree* tree);
  // The answer to WM_GETOBJECT; nullopt when the system's own answer should stand.
  std::optional<LRESULT> Answer(WPARAM wParam, LPARAM lParam);
  void Raise(AccEvent event, std::int32_t id);

  // What the objects share: the window and its tree, both cleared when the window goes.
  struct Link {
    HWND hwnd = nullptr;
    AccessibleTree* tree = nullptr;
  };

 private:
  std::shared_ptr<Link> link_;
  bool comStarted_ = false;
};

}  // namespace qlm::platform::win32
