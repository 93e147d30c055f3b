/*
 * Gives a handler its own message-only window, and sends, posts or hands data to windows by their
 * id. The constructor passes its Impl to the window, and the shared window procedure brings it
 * back to HandleMessage for each message. The three free functions work on any window id,
 * including one of another process, and treat a zero id as failure.
 */
#include "platform/message_window.h"

#include <windows.h>

#include <stdexcept>

#include "platform/ui_loop.h"
#include "platform/win32/loop_state.h"
#include "platform/win32/owned_window.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

struct MessageWindow::Impl {
  win32::OwnedWindow window;
  Handler handler;
};

namespace {

LRESULT HandleMessage(MessageWindow::Impl& impl, HWND hwnd, UINT msg, WPARAM wParam,
                      LPARAM lParam) {
  // Numbers below WM_USER (0x400) belong to the system, so WM_COPYDATA (0x4A) takes the default
  // path and the handler never sees it.
  if (msg >= WM_USER && impl.handler) return impl.handler(msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

MessageWindow::MessageWindow(std::string_view className, Handler handler)
    : impl_(std::make_unique<Impl>()) {
  // The handler is in place before the window exists, so the first message that arrives can
  // already use it.
  impl_->handler = std::move(handler);
  const std::wstring cls = win32::Wide(className);
  win32::RegisterWindowClass(cls.c_str(),
                             win32::ObjectWindowProc<MessageWindow::Impl, HandleMessage>);
  impl_->window = win32::OwnedWindow(cls.c_str(), {.parent = HWND_MESSAGE}, impl_.get());
}

MessageWindow::~MessageWindow() = default;

WindowId MessageWindow::Id() const {
  return reinterpret_cast<WindowId>(impl_->window.get());
}

MessageResult SendMessageTo(WindowId window, std::uint32_t msg, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  if (!window) return 0;
  // A window destroyed before or while the message waits makes SendMessage return 0.
  return SendMessageW(reinterpret_cast<HWND>(window), msg, wParam, lParam);
}

bool PostMessageTo(WindowId window, std::uint32_t msg, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  if (!window) return false;
  // True means only that the message was queued, not that it was handled.
  return PostMessageW(reinterpret_cast<HWND>(window), msg, wParam, lParam) != 0;
}

bool HandDataTo(WindowId window, std::uint32_t kind, std::string_view data, int timeoutMs) {
  if (!window) return false;
  COPYDATASTRUCT copy{};
  copy.dwData = kind;
  copy.cbData = static_cast<DWORD>(data.size());
  copy.lpData = const_cast<char*>(data.data());  // read only by the receiver
  DWORD_PTR taken = 0;
  // WM_COPYDATA must be sent, not posted, since the buffer is lent only for the call. Success
  // needs both a reply in time and a nonzero answer from the receiver.
  return SendMessageTimeoutW(reinterpret_cast<HWND>(window), WM_COPYDATA, 0,
                             reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                             static_cast<UINT>(timeoutMs), &taken) != 0 &&
         taken != 0;
}

}  // namespace qlm::platform
