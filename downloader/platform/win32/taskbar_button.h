// The progress behind a window's task-bar button (backend-internal): ITaskbarList3, made once
// the shell says the button exists ("TaskbarButtonCreated"), with the last state asked for
// kept until then and shown again whenever the button is made anew.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/top_window.h"

struct ITaskbarList3;

namespace qlm::platform::win32 {

UINT TaskbarButtonCreatedMessage();
// The shell's flag (TBPF_…) that shows `state`.
int TaskbarFlagOf(TaskbarProgress state);

class TaskbarButton {
 public:
  TaskbarButton() = default;
  ~TaskbarButton();
  TaskbarButton(const TaskbarButton&) = delete;
  TaskbarButton& operator=(const TaskbarButton&) = delete;

  // True when the shell's task-bar list took the state (false before the button exists).
  bool ButtonCreated(HWND window);
  bool Set(HWND window, TaskbarProgress state, std::uint64_t done, std::uint64_t total);

 private:
  bool Show(HWND window) const;
  ITaskbarList3* list_ = nullptr;
  bool comStarted_ = false;
  TaskbarProgress state_ = TaskbarProgress::None;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace qlm::platform::win32
