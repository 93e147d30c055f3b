/*
 * Delivers messages to handlers registered by window id in the loop state. A send on the UI thread
 * calls the handler directly; from another thread it queues the message and blocks for the result,
 * while a post queues and returns.
 */
#include "platform/message_window.h"

#include <stdexcept>

#include "platform/headless/loop_state.h"
#include "platform/ui_loop.h"

namespace qlm::platform {

using headless::Loop;
using headless::LoopOrNull;

struct MessageWindow::Impl {
  WindowId id = 0;
  Handler handler;
};

MessageWindow::MessageWindow(std::string_view className, Handler handler)
    : impl_(std::make_unique<Impl>()) {
  // IsUiThread is also false without an Application, so that case throws here instead of aborting
  // in Loop().
  if (className.empty() || !handler || !IsUiThread())
    throw std::runtime_error("Error creating window class");
  auto& L = Loop();
  impl_->id = L.nextWindowId++;
  impl_->handler = std::move(handler);
  L.messageWindows[impl_->id] = &impl_->handler;
}

MessageWindow::~MessageWindow() {
  // The loop may already be gone, as a window can outlive the Application.
  if (auto* L = LoopOrNull()) L->messageWindows.erase(impl_->id);
}

WindowId MessageWindow::Id() const {
  return impl_->id;
}

MessageResult SendMessageTo(WindowId window, std::uint32_t msg, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  auto* L = LoopOrNull();
  if (!L || window == 0) return 0;
  // Waiting on the queue here would block the very thread that empties it. The direct call
  // overtakes messages posted earlier.
  if (IsUiThread()) {
    auto it = L->messageWindows.find(window);
    return it == L->messageWindows.end() ? 0 : (*it->second)(msg, wParam, lParam);
  }
  std::promise<MessageResult> reply;
  auto result = reply.get_future();
  headless::QueuedItem item;
  item.window = window;
  item.msg = msg;
  item.wParam = wParam;
  item.lParam = lParam;
  // The promise lives on this stack frame, which is sound because get() below does not return
  // until DispatchOne or the Application's destructor has set it.
  item.reply = &reply;
  headless::Enqueue(std::move(item));
  return result.get();
}

bool PostMessageTo(WindowId window, std::uint32_t msg, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  if (!LoopOrNull() || window == 0) return false;
  headless::QueuedItem item;
  item.window = window;
  item.msg = msg;
  item.wParam = wParam;
  item.lParam = lParam;
  headless::Enqueue(std::move(item));
  return true;
}

}  // namespace qlm::platform
