// The headless backend's process state (backend-internal): one loop per Application.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/headless/headless.h"
#include "platform/message_window.h"

namespace qlm::platform {
class TopWindow;
class NotificationIcon;
}  // namespace qlm::platform

namespace qlm::platform::headless {

struct QueuedItem {
  WindowId window = 0;  // 0 with a task
  std::uint32_t msg = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::function<void()> task;
  std::promise<MessageResult>* reply = nullptr;  // set for a message sent from another thread
};

struct TimerEntry {
  std::uint64_t due = 0;
  std::uint32_t interval = 0;
  bool repeat = false;
  std::function<void()> onTick;
};

struct LoopState {
  std::thread::id uiThread;
  std::mutex mutex;  // guards `queue` only
  std::condition_variable wake;
  std::deque<QueuedItem> queue;

  // UI thread only below.
  std::uint64_t now = 0;
  std::uint64_t nextTimerId = 1;
  std::uint64_t nextWindowId = 1;
  // Timers ordered by (deadline, arming order).
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> schedule;
  std::map<std::uint64_t, TimerEntry> timers;
  std::uint64_t armSequence = 0;
  std::map<WindowId, MessageWindow::Handler*> messageWindows;
  std::map<WindowId, TopWindow*> topWindows;
  TopWindow* focused = nullptr;
  std::vector<WindowId> focusTrail;  // see FocusTrail()
  std::optional<int> quitCode;
  Rect workArea{0, 0, 1280, 760};
  std::optional<Point> nextDrag;  // what the next system drag of a window does
  std::optional<std::string> clipboard;
  bool clipboardOurs = false;  // the program set it (not SetForeignClipboardText)
  // Shell stand-ins: what was opened, what the folder browser answers, the app window.
  std::vector<std::pair<std::string, std::string>> shellOpened;
  std::vector<StartedProgram> started;
  bool startAnswer = true;
  platform::Installation installation = platform::Installation::None;
  std::optional<std::string> browseAnswer;
  std::vector<std::string> revealed;
  unsigned osMajor = 10, osMinor = 0;
  WindowId applicationWindow = 0;
  std::function<void()> restoreHandler;
  std::vector<WindowId> raised;
  // The notification area and the power stand-ins.
  std::vector<NotificationIcon*> icons;
  std::vector<BalloonShown> balloons;
  bool notificationAreaMissing = false;
  std::vector<PowerAction> powerRequests;
  bool powerAnswer = true;
};

// The current loop; aborts when no Application exists.
LoopState& Loop();
LoopState* LoopOrNull();

void Enqueue(QueuedItem item);
// Dispatches one queued item; false when the queue was empty.
bool DispatchOne();
// Fires the earliest timer due at or before `now`; false when none is due.
bool FireOneDueTimer();
std::optional<std::uint64_t> NextTimerDue();
// Queues OnClipboardChanged for every window that watches the clipboard.
void NotifyClipboardWatchers();

// Timer bookkeeping (UI thread).
std::uint64_t ArmTimer(std::uint64_t existingId, std::uint32_t intervalMs, bool repeat,
                       std::function<void()> onTick);
void DisarmTimer(std::uint64_t id);
bool TimerArmed(std::uint64_t id);

}  // namespace qlm::platform::headless
