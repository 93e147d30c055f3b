#include "platform/message_window.h"

#include <windows.h>

#include <stdexcept>

#include "platform/ui_loop.h"
#include "platform/win32/loop_state.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

struct MessageWindow::Impl {
  HWND hwnd = nullptr;
  Handler handler;
};

namespace {

LRESULT CALLBACK MessageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* impl = reinterpret_cast<MessageWindow::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (impl && msg >= WM_USER && impl->handler) return impl->handler(msg, wParam, lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

MessageWindow::MessageWindow(std::string_view className, Handler handler)
    : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  const std::wstring cls = win32::Wide(className);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MessageWindowProc;
  wc.hInstance = win32::ModuleInstance();
  wc.lpszClassName = cls.c_str();
  if (cls.empty() || (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS))
    throw std::runtime_error("Error creating window class");
  impl_->hwnd = CreateWindowExW(0, cls.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                win32::ModuleInstance(), impl_.get());
  if (!impl_->hwnd) throw std::runtime_error("Error creating window class");
}

MessageWindow::~MessageWindow() {
  if (impl_->hwnd) {
    SetWindowLongPtrW(impl_->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(impl_->hwnd);
  }
}

WindowId MessageWindow::Id() const {
  return reinterpret_cast<WindowId>(impl_->hwnd);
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
  return PostMessageW(reinterpret_cast<HWND>(window), msg, wParam, lParam) != 0;
}

bool HandDataTo(WindowId window, std::uint32_t kind, std::string_view data, int timeoutMs) {
  if (!window) return false;
  COPYDATASTRUCT copy{};
  copy.dwData = kind;
  copy.cbData = static_cast<DWORD>(data.size());
  copy.lpData = const_cast<char*>(data.data());  // read only by the receiver
  DWORD_PTR taken = 0;
  return SendMessageTimeoutW(reinterpret_cast<HWND>(window), WM_COPYDATA, 0,
                             reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                             static_cast<UINT>(timeoutMs), &taken) != 0 &&
         taken != 0;
}

}  // namespace qlm::platform
