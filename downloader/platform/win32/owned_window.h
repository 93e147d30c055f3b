// The program's own window types, in one place (backend-internal): a class registered once,
// a window procedure that reaches the object behind the window (handed to CreateWindowExW and
// kept in GWLP_USERDATA from WM_NCCREATE on), and an owner of the HWND that cuts that link
// before it destroys the window, so no message reaches an object that is going away.
#pragma once

#include <windows.h>

#include <utility>

namespace qlm::platform::win32 {

struct WindowClassLook {
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
};

// Registers `name` with `proc` (a class that exists already is taken as it is); throws
// "Error creating window class" when that fails.
void RegisterWindowClass(const wchar_t* name, WNDPROC proc, const WindowClassLook& look = {});

// A window procedure that finds its T and hands the message to `Handle`; before the link is
// made, and after it is cut, the system's default runs.
template <typename T, LRESULT (*Handle)(T&, HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* object = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return object ? Handle(*object, hwnd, msg, wParam, lParam)
                : DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct WindowShape {
  DWORD exStyle = 0;
  DWORD style = 0;
  const wchar_t* title = L"";
  int left = 0, top = 0, width = 0, height = 0;
  HWND parent = nullptr;
};

class OwnedWindow {
 public:
  OwnedWindow() = default;
  // Creates a window of the registered class `className` for `object` (null: no object);
  // throws "Error creating window" when that fails.
  OwnedWindow(const wchar_t* className, const WindowShape& shape, void* object);
  OwnedWindow(OwnedWindow&& o) noexcept : hwnd_(std::exchange(o.hwnd_, nullptr)) {}
  OwnedWindow& operator=(OwnedWindow&& o) noexcept {
    if (this != &o) {
      reset();
      hwnd_ = std::exchange(o.hwnd_, nullptr);
    }
    return *this;
  }
  OwnedWindow(const OwnedWindow&) = delete;
  OwnedWindow& operator=(const OwnedWindow&) = delete;
  ~OwnedWindow() { reset(); }

  void reset();
  HWND get() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != nullptr; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace qlm::platform::win32
