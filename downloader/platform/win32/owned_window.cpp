/*
 * Registers window classes and creates and destroys the windows of these classes. A class must be
 * registered before a window of it is created, and failures of either step throw.
 */
#include "platform/win32/owned_window.h"

#include <stdexcept>

namespace qlm::platform::win32 {

void RegisterWindowClass(const wchar_t* name, WNDPROC proc, const WindowClassLook& look) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = look.style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = look.cursor;
  wc.hIcon = look.icon;
  wc.lpszClassName = name;
  if (!name || !*name || (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS))
    throw std::runtime_error("Error creating window class");
}

OwnedWindow::OwnedWindow(const wchar_t* className, const WindowShape& shape, void* object)
    : hwnd_(CreateWindowExW(shape.exStyle, className, shape.title, shape.style, shape.left,
                            shape.top, shape.width, shape.height, shape.parent, nullptr,
                            GetModuleHandleW(nullptr), object)) {
  if (!hwnd_) throw std::runtime_error("Error creating window");
}

void OwnedWindow::reset() {
  if (!hwnd_) return;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  // The member is cleared before DestroyWindow sends its messages, so a nested reset finds nothing
  // to do. Windows requires this call on the thread that created the window.
  DestroyWindow(std::exchange(hwnd_, nullptr));
}

}  // namespace qlm::platform::win32
