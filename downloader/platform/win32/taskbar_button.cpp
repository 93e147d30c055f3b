#include "platform/win32/taskbar_button.h"

#include <objbase.h>
#include <shobjidl.h>

namespace qlm::platform::win32 {

namespace {
// Our own copies: an import library's identifiers can resolve to the wrong thing.
constexpr CLSID kTaskbarListClass = {
    0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
constexpr IID kTaskbarList3 = {
    0xEA1AFB91, 0x9E28, 0x4B86, {0x90, 0xE9, 0x9E, 0x9F, 0x8A, 0x5E, 0xEF, 0xAF}};

}  // namespace

int TaskbarFlagOf(TaskbarProgress state) {
  switch (state) {
    case TaskbarProgress::Indeterminate:
      return TBPF_INDETERMINATE;
    case TaskbarProgress::Normal:
      return TBPF_NORMAL;
    case TaskbarProgress::Paused:
      return TBPF_PAUSED;
    case TaskbarProgress::Error:
      return TBPF_ERROR;
    case TaskbarProgress::None:
      break;
  }
  return TBPF_NOPROGRESS;
}

// The number is assigned at run time and is the same in every process of the session, so one
// lookup is enough.
UINT TaskbarButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

TaskbarButton::~TaskbarButton() {
  // The object must be released before COM shuts down on this thread.
  if (list_) list_->Release();
  if (comStarted_) CoUninitialize();
}

bool TaskbarButton::ButtonCreated(HWND window) {
  if (!list_) {
    // If the thread already runs COM in another mode this fails, yet creation is still tried and
    // no matching CoUninitialize is owed.
    if (!comStarted_) comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    void* made = nullptr;
    if (FAILED(CoCreateInstance(kTaskbarListClass, nullptr, CLSCTX_INPROC_SERVER, kTaskbarList3,
                                &made)) ||
        !made)
      return false;
    list_ = static_cast<ITaskbarList3*>(made);
    // HrInit must succeed before other calls on the list; on failure the pointer is cleared so
    // that the next message starts over.
    if (FAILED(list_->HrInit())) {
      list_->Release();
      list_ = nullptr;
      return false;
    }
  }
  return Show(window);
}

bool TaskbarButton::Set(HWND window, TaskbarProgress state, std::uint64_t done,
                        std::uint64_t total) {
  state_ = state;
  done_ = done;
  total_ = total;
  return Show(window);
}

bool TaskbarButton::Show(HWND window) const {
  if (!list_) return false;
  // The value first: setting it switches an indeterminate bar to a normal one.
  bool ok = true;
  if (state_ != TaskbarProgress::None && state_ != TaskbarProgress::Indeterminate && total_ > 0)
    ok = SUCCEEDED(list_->SetProgressValue(window, done_ < total_ ? done_ : total_, total_));
  return SUCCEEDED(list_->SetProgressState(window, static_cast<TBPFLAG>(TaskbarFlagOf(state_)))) &&
         ok;
}

}  // namespace qlm::platform::win32
