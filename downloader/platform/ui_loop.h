// The user-interface thread's message loop.
//
// `Application` makes the constructing thread the UI thread and owns the backend's loop
// state for its lifetime (one at a time per process). Windows, timers and the loop functions
// below are used on the UI thread only; PostTask and the send/post functions of
// message_window.h may be called from any thread.
#pragma once

#include <functional>
#include <memory>

namespace qlm::platform {

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

bool IsUiThread();

// Runs until QuitMessageLoop; returns its code.
int RunMessageLoop();
void QuitMessageLoop(int exitCode);
// Runs the loop until `done()` is true (tested after every dispatched message or timer).
// Returns false when the loop was asked to quit meanwhile (the quit stays pending).
bool RunModalLoop(const std::function<bool()>& done);
// Runs `task` on the UI thread, after what is already queued. Callable from any thread;
// dropped when no Application exists.
void PostTask(std::function<void()> task);

// Milliseconds of a monotonic clock (the virtual clock in the headless backend).
unsigned long long TickCountMs();

}  // namespace qlm::platform
