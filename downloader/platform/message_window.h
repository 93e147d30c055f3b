// Hidden message-only windows: the meeting point of worker threads and the UI thread.
//
// SendMessageTo blocks until the UI thread has handled the message and returns the handler's
// result; on the UI thread itself it calls the handler directly. PostMessageTo queues.
// Both are safe when the target is gone: a send then returns 0, a post is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace qlm::platform {

using WindowId = std::uintptr_t;  // 0 = no window
using MessageResult = std::intptr_t;

inline constexpr std::uint32_t kUserMessage = 0x0400;  // WM_USER

class MessageWindow {
 public:
  using Handler =
      std::function<MessageResult(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)>;

  // Registers `className` (once per process) and creates the window on the UI thread.
  // Throws std::runtime_error("Error creating window class") when that fails.
  MessageWindow(std::string_view className, Handler handler);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  WindowId Id() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

MessageResult SendMessageTo(WindowId window, std::uint32_t msg, std::uintptr_t wParam,
                            std::intptr_t lParam);
bool PostMessageTo(WindowId window, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
// Hands `data` to a top window, possibly of another process (WM_COPYDATA), and waits at most
// `timeoutMs` for it to be taken. True when the window's OnDataHandedOver took it.
bool HandDataTo(WindowId window, std::uint32_t kind, std::string_view data, int timeoutMs);

}  // namespace qlm::platform
