// The Win32 backend's loop state (backend-internal): the UI thread and its internal
// message-only window that carries timers and posted tasks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace qlm::platform::win32 {

inline constexpr UINT kRunTaskMessage = WM_APP + 1;

struct TimerEntry {
  bool repeat = false;
  std::function<void()> onTick;
};

struct LoopState {
  DWORD uiThreadId = 0;
  HWND internal = nullptr;
  std::mutex taskMutex;  // guards `tasks` only
  std::deque<std::function<void()>> tasks;
  // UI thread only.
  UINT_PTR nextTimerId = 1;
  std::map<UINT_PTR, TimerEntry> timers;
  // The hidden top-level application window and what it does on SC_RESTORE.
  HWND appWindow = nullptr;
  std::function<void()> restoreHandler;
};

LoopState* CurrentLoop();  // null without an Application
HINSTANCE ModuleInstance();

}  // namespace qlm::platform::win32
