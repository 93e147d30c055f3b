/*
 * Lets one process detect and reach another through named kernel objects and window messages. The
 * shared block and the mutex are found by name and live as long as a handle to them is open. The
 * application window and restore handler sit in the loop state of the calling thread, so without a
 * loop there the getter gives 0 and the setter does nothing.
 */
#include "platform/single_instance.h"

#include <windows.h>

#include "platform/win32/handle.h"
#include "platform/win32/loop_state.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

struct SharedBlock::Impl {
  win32::UniqueHandle mapping;
  void* view = nullptr;
};

SharedBlock::SharedBlock() : impl_(std::make_unique<Impl>()) {}
SharedBlock::~SharedBlock() {
  Close();
}

SharedBlock::Result SharedBlock::OpenOrCreate(std::string_view name, std::size_t size) {
  Close();
  const std::wstring w = win32::Wide(name);
  Result result = Result::Opened;
  // An existing mapping is tried first and keeps its own size; the size argument counts only when
  // a new one is made, and must fit in 32 bits.
  impl_->mapping = win32::UniqueHandle(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, w.c_str()));
  if (!impl_->mapping) {
    result = Result::Created;
    impl_->mapping = win32::UniqueHandle(CreateFileMappingW(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), w.c_str()));
  }
  if (!impl_->mapping) return Result::Failed;
  // Length 0 maps the whole object, whatever size its creator chose.
  impl_->view = MapViewOfFile(impl_->mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!impl_->view) {
    impl_->mapping.reset();
    return Result::Failed;
  }
  return result;
}

void SharedBlock::Close() {
  // The view goes before the handle, and both are cleared so that a second call finds nothing to
  // release.
  if (impl_->view) UnmapViewOfFile(impl_->view);
  impl_->view = nullptr;
  impl_->mapping.reset();
}

std::uint8_t* SharedBlock::Data() const {
  return static_cast<std::uint8_t*>(impl_->view);
}

NamedMutex::NamedMutex(std::string_view name) {
  handle_ = CreateMutexW(nullptr, FALSE, win32::Wide(name).c_str());
  created_ = handle_ != nullptr;
}

NamedMutex::~NamedMutex() {
  if (handle_) CloseHandle(handle_);
}

bool NamedMutex::Created() const {
  return created_;
}

WindowId ApplicationWindow() {
  win32::LoopState* L = win32::CurrentLoop();
  return L ? reinterpret_cast<WindowId>(L->appWindow) : 0;
}

void SetApplicationRestoreHandler(std::function<void()> handler) {
  if (win32::LoopState* L = win32::CurrentLoop()) L->restoreHandler = std::move(handler);
}

void SendRestoreCommand(WindowId window) {
  // Synchronous, but a hung first instance must not hang this one for ever.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(reinterpret_cast<HWND>(window), WM_SYSCOMMAND, SC_RESTORE, 0,
                      SMTO_NORMAL | SMTO_ABORTIFHUNG, 10000, &ignored);
}

void RaiseWithoutMoving(WindowId window) {
  const HWND hwnd = reinterpret_cast<HWND>(window);
  // Going topmost lifts the window over the others; the second call drops that status but leaves
  // it above the ordinary windows.
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace qlm::platform
