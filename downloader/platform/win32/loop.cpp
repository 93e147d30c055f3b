/*
 * Pumps the UI thread's messages and routes posted tasks, timers and the restore command to the
 * one live Application. Its constructor creates two hidden windows, then publishes its LoopState
 * in g_loop, through which the window procedures and free functions reach it. PostTask queues a
 * function and posts a message; InternalProc takes one task off the queue for each such message.
 * Both pumps dispatch to the same procedures, so tasks and timers also run inside a modal loop.
 */
#include <atomic>
#include <stdexcept>

#include "platform/ui_loop.h"
#include "platform/win32/loop_state.h"
#include "platform/win32/owned_window.h"

namespace qlm::platform {
namespace win32 {
namespace {

std::atomic<LoopState*> g_loop{nullptr};
constexpr wchar_t kInternalClass[] = L"QLMPlatformLoop";
constexpr wchar_t kAppWindowClass[] = L"QLMApplication";

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LoopState* L = g_loop.load();
  // The system uses the low four bits of wParam itself, so they are masked off: 0xF122 becomes
  // 0xF120, which is SC_RESTORE.
  if (L && msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) {
    if (L->restoreHandler) L->restoreHandler();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

OwnedWindow HiddenWindow(const wchar_t* cls, WNDPROC proc, HWND parent, DWORD style) {
  RegisterWindowClass(cls, proc);
  return OwnedWindow(
      cls, {.exStyle = WS_EX_TOOLWINDOW, .style = style, .title = L"Quillmar", .parent = parent},
      nullptr);
}

LRESULT CALLBACK InternalProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LoopState* L = g_loop.load();
  if (L && msg == kRunTaskMessage) {
    std::function<void()> task;
    {
      // The lock covers only the queue. The task runs after it is released, because a task that
      // calls PostTask would otherwise lock the same mutex twice.
      std::lock_guard lock(L->taskMutex);
      if (L->tasks.empty()) return 0;
      task = std::move(L->tasks.front());
      L->tasks.pop_front();
    }
    if (task) task();
    return 0;
  }
  if (L && msg == WM_TIMER) {
    auto it = L->timers.find(wParam);
    // A WM_TIMER can still be waiting in the queue when its timer has been removed from the map.
    if (it == L->timers.end()) {
      KillTimer(hwnd, wParam);
      return 0;
    }
    std::function<void()> tick = it->second.onTick;  // the tick may stop or restart its timer
    // A one-shot timer is removed before its tick runs, so a timer the tick starts is not erased
    // afterwards.
    if (!it->second.repeat) {
      KillTimer(hwnd, wParam);
      L->timers.erase(it);
    }
    if (tick) tick();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

LoopState* CurrentLoop() {
  return g_loop.load();
}

HINSTANCE ModuleInstance() {
  return GetModuleHandleW(nullptr);
}

}  // namespace win32

using win32::g_loop;
using win32::LoopState;

struct Application::Impl {
  LoopState loop;
  win32::OwnedWindow internal, appWindow;
};

Application::Application() : impl_(std::make_unique<Impl>()) {
  LoopState& L = impl_->loop;
  L.uiThreadId = GetCurrentThreadId();
  impl_->internal =
      win32::HiddenWindow(win32::kInternalClass, win32::InternalProc, HWND_MESSAGE, 0);
  // A real (hidden) top-level window: another process can find and send to it.
  impl_->appWindow =
      win32::HiddenWindow(win32::kAppWindowClass, win32::AppWindowProc, nullptr, WS_POPUP);
  L.internal = impl_->internal.get();
  L.appWindow = impl_->appWindow.get();
  LoopState* expected = nullptr;
  // Publishing comes last, so messages sent during window creation find no loop and take the
  // default handling.
  if (!g_loop.compare_exchange_strong(expected, &L))
    throw std::logic_error("One application loop runs at a time");
}

Application::~Application() {
  LoopState& L = impl_->loop;
  if (g_loop.load() != &L) return;
  for (auto& [id, t] : L.timers) KillTimer(L.internal, id);
  L.timers.clear();
  // The windows outlive this body and are destroyed with impl_; with g_loop cleared, their last
  // messages no longer touch the LoopState.
  g_loop.store(nullptr);
}

bool IsUiThread() {
  LoopState* L = g_loop.load();
  return L && L->uiThreadId == GetCurrentThreadId();
}

int RunMessageLoop() {
  MSG msg;
  for (;;) {
    const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) return static_cast<int>(msg.wParam);
    if (r < 0) return -1;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void QuitMessageLoop(int exitCode) {
  // The quit message goes to the calling thread's queue, so this ends a loop only on the thread
  // that calls it.
  PostQuitMessage(exitCode);
}

bool RunModalLoop(const std::function<bool()>& done) {
  MSG msg;
  for (;;) {
    if (done()) return true;
    // PeekMessage also delivers messages sent from other threads, which may end the loop.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the outer loop
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    if (done()) return true;
    // The 50 ms limit makes done() run again even when no message arrives. MWMO_INPUTAVAILABLE
    // also wakes for input that was seen earlier but not yet removed.
    MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void PostTask(std::function<void()> task) {
  LoopState* L = g_loop.load();
  // Without an Application the task is dropped and never runs.
  if (!L) return;
  {
    std::lock_guard lock(L->taskMutex);
    L->tasks.push_back(std::move(task));
  }
  // One wake-up per task keeps tasks in order with other posted messages.
  PostMessageW(L->internal, win32::kRunTaskMessage, 0, 0);
}

unsigned long long TickCountMs() {
  return GetTickCount64();
}

}  // namespace qlm::platform
