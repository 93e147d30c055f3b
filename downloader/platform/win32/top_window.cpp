#include "platform/top_window.h"

#include <windows.h>
#include <windowsx.h>

#include <cstring>
#include <stdexcept>

#include "platform/win32/accessible_server.h"
#include "platform/win32/drop_target.h"
#include "platform/win32/gdi.h"
#include "platform/win32/loop_state.h"
#include "platform/win32/owned_window.h"
#include "platform/win32/taskbar_button.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

struct TopWindow::Impl {
  win32::OwnedWindow window;
  HWND hwnd = nullptr;  // window's
  WindowEvents* events = nullptr;
  std::unique_ptr<win32::DibSection> dib;
  bool trackingLeave = false;
  char16_t pendingHighSurrogate = 0;
  CursorShape cursor = CursorShape::Arrow;
  bool watchingClipboard = false;
  std::unique_ptr<win32::DropRegistration> drops;
  win32::TaskbarButton taskbar;
  std::unique_ptr<win32::AccessibleServer> accessible;
};

namespace {

constexpr wchar_t kClassName[] = L"QLMLayeredWindow";

HCURSOR CursorOf(CursorShape shape) {
  // Indexed by the enum's value without a range check, so the order must match CursorShape.
  static const LPCWSTR kIds[] = {IDC_ARROW,    IDC_HAND,     IDC_IBEAM,   IDC_SIZEWE, IDC_SIZENS,
                                 IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL, IDC_WAIT};
  return LoadCursorW(nullptr, kIds[static_cast<int>(shape)]);
}

KeyModifiers Modifiers() {
  // The high bit means held down; the low bit is only the toggle state. GetKeyState reflects the
  // moment of the message being handled, not the present one.
  return {(GetKeyState(VK_SHIFT) & 0x8000) != 0, (GetKeyState(VK_CONTROL) & 0x8000) != 0,
          (GetKeyState(VK_MENU) & 0x8000) != 0};
}

// The per-monitor DPI calls came with Windows 10; older systems have one DPI for the screen.
template <typename Fn>
Fn User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                : nullptr;
}

int ScreenDcDpi() {
  HDC dc = GetDC(nullptr);
  // 96 is the DPI at 100% scaling, used when the screen cannot be asked.
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto forWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  const int dpi = forWindow ? static_cast<int>(forWindow(hwnd)) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

Point ClientPoint(LPARAM lParam) {
  // The coordinates are signed: with the mouse captured, a point left of the window may be -5,
  // which LOWORD would turn into 65531.
  return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Alt+Space: the window has no caption of the system's, so the system would not show its menu;
// it opens where it would be, under the caption's left end, and the command goes back to the
// window as if chosen there.
void ShowSystemMenu(HWND hwnd, int dpi, WindowEvents& events) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  const bool zoomed = IsZoomed(hwnd) != 0, iconic = IsIconic(hwnd) != 0;
  const auto able = [menu](UINT command, bool on) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  able(SC_RESTORE, zoomed || iconic);
  able(SC_MOVE, !zoomed);
  able(SC_SIZE, false);  // the frame is the skin's: sizing is by its edges
  able(SC_MINIMIZE, !iconic);
  able(SC_MAXIMIZE, !zoomed);
  RECT r;
  GetWindowRect(hwnd, &r);
  const int command = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY,
                     r.left + MulDiv(4, dpi, 96), r.top + MulDiv(28, dpi, 96), 0, hwnd, nullptr));
  // The menu's loop took Alt's release: the window hears of it (its access keys' underlines).
  if ((GetKeyState(VK_MENU) & 0x8000) == 0) events.OnKeyUp(VK_MENU, Modifiers());
  if (command != 0) PostMessageW(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
}

LRESULT HandleTopWindowMessage(TopWindow::Impl& window, HWND hwnd, UINT msg, WPARAM wParam,
                               LPARAM lParam) {
  TopWindow::Impl* impl = &window;
  WindowEvents* ev = impl->events;
  if (!ev) return DefWindowProcW(hwnd, msg, wParam, lParam);

  switch (msg) {
    case WM_GETOBJECT:
      if (impl->accessible)
        if (const auto answer = impl->accessible->Answer(wParam, lParam)) return *answer;
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(CursorOf(impl->cursor));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (!impl->trackingLeave) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
        impl->trackingLeave = TrackMouseEvent(&tme) != 0;
      }
      ev->OnMouseMove(ClientPoint(lParam), Modifiers());
      return 0;
    case WM_MOUSELEAVE:
      impl->trackingLeave = false;
      ev->OnMouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
      ev->OnMouseDown(MouseButton::Left, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_RBUTTONDOWN:
      ev->OnMouseDown(MouseButton::Right, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_MBUTTONDOWN:
      ev->OnMouseDown(MouseButton::Middle, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_LBUTTONUP:
      ev->OnMouseUp(MouseButton::Left, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_RBUTTONUP:
      ev->OnMouseUp(MouseButton::Right, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_MBUTTONUP:
      ev->OnMouseUp(MouseButton::Middle, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_LBUTTONDBLCLK:
      ev->OnDoubleClick(MouseButton::Left, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_RBUTTONDBLCLK:
      ev->OnDoubleClick(MouseButton::Right, ClientPoint(lParam), Modifiers());
      return 0;
    case WM_MOUSEWHEEL: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd, &pt);
      ev->OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), {pt.x, pt.y}, Modifiers());
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      ev->OnKeyDown(static_cast<int>(wParam), Modifiers());
      // Alt+F4 and the like stay with the system; F10 is the window's (its menu), not the
      // system's menu mode.
      if (msg == WM_SYSKEYDOWN && wParam != VK_F10) break;
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      ev->OnKeyUp(static_cast<int>(wParam), Modifiers());
      // Alt let go alone would put the window into the system's menu mode, where the next
      // key goes to an invisible menu: Alt is ours (the access keys' underlines).
      if (msg == WM_SYSKEYUP && wParam != VK_MENU && wParam != VK_F10) break;
      return 0;
    case WM_SYSCHAR:
      // Alt+Space opens the system menu; Alt+letter is an access key (the form's), not a
      // menu bar's, which would only beep.
      if (wParam == L' ') ShowSystemMenu(hwnd, WindowDpi(hwnd), *ev);
      return 0;
    case WM_CHAR: {
      const auto unit = static_cast<char16_t>(wParam);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        impl->pendingHighSurrogate = unit;
        return 0;
      }
      char32_t ch = unit;
      if (unit >= 0xDC00 && unit <= 0xDFFF && impl->pendingHighSurrogate)
        ch = 0x10000 + ((impl->pendingHighSurrogate - 0xD800) << 10) + (unit - 0xDC00);
      impl->pendingHighSurrogate = 0;
      ev->OnChar(ch);
      return 0;
    }
    case WM_SETFOCUS:
      ev->OnFocus(true);
      return 0;
    case WM_KILLFOCUS:
      ev->OnFocus(false);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE) ev->OnSystemMinimize();
      if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
        ev->OnSystemMaximize();
        return 0;
      }
      break;
    case WM_CLOSE:
      ev->OnCloseRequest();
      return 0;
    case WM_MOVE: {
      RECT r;
      GetWindowRect(hwnd, &r);
      ev->OnMoved({r.left, r.top, r.right, r.bottom});
      return 0;
    }
    case 0x02E0: {  // WM_DPICHANGED: the new DPI, and where the system suggests the window goes
      const auto* r = reinterpret_cast<const RECT*>(lParam);
      if (r) ev->OnDpiChanged(LOWORD(wParam), {r->left, r->top, r->right, r->bottom});
      return 0;
    }
    case WM_CLIPBOARDUPDATE:
      ev->OnClipboardChanged();
      return 0;
    case WM_COPYDATA: {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!copy || (copy->cbData && !copy->lpData)) return FALSE;
      const std::string_view data(static_cast<const char*>(copy->lpData), copy->cbData);
      return ev->OnDataHandedOver(static_cast<std::uint32_t>(copy->dwData), data) ? TRUE : FALSE;
    }
    default:
      if (msg == win32::TaskbarButtonCreatedMessage()) {
        impl->taskbar.ButtonCreated(hwnd);
        return 0;
      }
      if (msg >= WM_USER && msg < 0x8000) {
        ev->OnUserMessage(msg);
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterTopWindowClass() {
  // Without CS_DBLCLKS the second press of a double-click would arrive as another plain
  // button-down.
  win32::RegisterWindowClass(kClassName,
                             win32::ObjectWindowProc<TopWindow::Impl, HandleTopWindowMessage>,
                             {.style = CS_DBLCLKS,
                              .cursor = LoadCursorW(nullptr, IDC_ARROW),
                              .icon = LoadIconW(win32::ModuleInstance(), MAKEINTRESOURCEW(1))});
}

}  // namespace

TopWindow::TopWindow(const TopWindowParams& params, WindowEvents* events)
    : impl_(std::make_unique<Impl>()) {
  RegisterTopWindowClass();
  impl_->events = events;
  DWORD ex = WS_EX_LAYERED | (params.toolWindow ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW);
  if (params.topMost) ex |= WS_EX_TOPMOST;
  const Rect& b = params.bounds;
  const std::wstring title = win32::Wide(params.title);
  impl_->window = win32::OwnedWindow(kClassName,
                                     {.exStyle = ex,
                                      .style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                      .title = title.c_str(),
                                      .left = b.left,
                                      .top = b.top,
                                      .width = b.Width(),
                                      .height = b.Height(),
                                      .parent = reinterpret_cast<HWND>(params.owner)},
                                     impl_.get());
  impl_->hwnd = impl_->window.get();
  impl_->accessible = std::make_unique<win32::AccessibleServer>(impl_->hwnd);
}

TopWindow::~TopWindow() {
  impl_->accessible->SetTree(nullptr);
  impl_->drops.reset();
  if (impl_->hwnd && impl_->watchingClipboard) RemoveClipboardFormatListener(impl_->hwnd);
  impl_->window.reset();
}

void TopWindow::Present(const PixelView& picture, std::optional<Rect> dirty) {
  if (picture.width <= 0 || picture.height <= 0 || !picture.pixels) return;
  auto& dib = impl_->dib;
  // A new bitmap holds none of the old picture, so a size change forces a full copy whatever the
  // caller marked as dirty.
  const bool resized = !dib || dib->Width() != picture.width || dib->Height() != picture.height;
  if (resized) {
    dib = std::make_unique<win32::DibSection>(picture.width, picture.height);
    if (!dib->Valid()) {
      // Dropping the invalid bitmap makes the next call try again.
      dib.reset();
      return;
    }
  }
  const Rect whole{0, 0, picture.width, picture.height};
  // Clipping to the picture keeps the row copies inside both buffers.
  const Rect area = (dirty && !resized) ? Intersect(*dirty, whole) : whole;
  if (area.Empty()) return;
  // The bitmap's rows are exactly the picture's width, while the source steps by its stride,
  // counted in pixels. With width 100, stride 128, row 2 and left 10, the offsets are 210 and 266.
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(dib->Bits() + static_cast<std::size_t>(y) * picture.width + area.left,
                picture.pixels + static_cast<std::size_t>(y) * picture.stride + area.left,
                static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t));

  SIZE size{picture.width, picture.height};
  POINT src{0, 0};
  // Per-pixel alpha at full overall opacity; Windows expects the colours to be premultiplied by
  // their alpha.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  RECT dirtyRect{area.left, area.top, area.right, area.bottom};
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof info;
  // This also sets the window's size to the picture's. No position is passed, so the window stays
  // where it is.
  info.psize = &size;
  info.hdcSrc = dib->Dc();
  info.pptSrc = &src;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  info.prcDirty = resized ? nullptr : &dirtyRect;
  // If the call with a dirty area fails, the whole picture is sent the older way.
  if (!UpdateLayeredWindowIndirect(impl_->hwnd, &info))
    UpdateLayeredWindow(impl_->hwnd, nullptr, nullptr, &size, dib->Dc(), &src, 0, &blend,
                        ULW_ALPHA);
}

void TopWindow::SetTaskbarProgress(TaskbarProgress state, std::uint64_t done, std::uint64_t total) {
  // The result is ignored on purpose: before the button exists the call fails, but the state is
  // kept for later.
  impl_->taskbar.Set(impl_->hwnd, state, done, total);
}

void TopWindow::SetBounds(const Rect& b) {
  SetWindowPos(impl_->hwnd, nullptr, b.left, b.top, b.Width(), b.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect TopWindow::Bounds() const {
  RECT r{};
  GetWindowRect(impl_->hwnd, &r);
  return {r.left, r.top, r.right, r.bottom};
}

void TopWindow::Show(bool activate) {
  ShowWindow(impl_->hwnd, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate) SetForegroundWindow(impl_->hwnd);
}

void TopWindow::Hide() {
  ShowWindow(impl_->hwnd, SW_HIDE);
}
bool TopWindow::Visible() const {
  return IsWindowVisible(impl_->hwnd) != 0;
}
void TopWindow::Minimize() {
  ShowWindow(impl_->hwnd, SW_MINIMIZE);
}
void TopWindow::Restore() {
  ShowWindow(impl_->hwnd, SW_RESTORE);
}
bool TopWindow::Minimized() const {
  return IsIconic(impl_->hwnd) != 0;
}
void TopWindow::SetTitle(std::string_view title) {
  SetWindowTextW(impl_->hwnd, win32::Wide(title).c_str());
}

void TopWindow::Activate() {
  // A minimized window is restored first, as being in the foreground alone would leave it an icon.
  if (IsIconic(impl_->hwnd)) ShowWindow(impl_->hwnd, SW_RESTORE);
  SetForegroundWindow(impl_->hwnd);
  SetFocus(impl_->hwnd);
}

bool TopWindow::HasFocus() const {
  return GetFocus() == impl_->hwnd;
}
void TopWindow::CaptureMouse() {
  SetCapture(impl_->hwnd);
}
void TopWindow::ReleaseMouse() {
  // Only this window's own capture is released, so another window of the thread keeps its own.
  if (GetCapture() == impl_->hwnd) ReleaseCapture();
}
WindowId TopWindow::Id() const {
  return reinterpret_cast<WindowId>(impl_->hwnd);
}

void TopWindow::SetAccessibleTree(AccessibleTree* tree) {
  impl_->accessible->SetTree(tree);
}

void TopWindow::RaiseAccessibleEvent(AccEvent event, std::int32_t id) {
  impl_->accessible->Raise(event, id);
}

int TopWindow::Dpi() const {
  return WindowDpi(impl_->hwnd);
}

int SystemDpi() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  static const auto forSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
  const int dpi = forSystem ? static_cast<int>(forSystem()) : 0;
  return dpi > 0 ? dpi : ScreenDcDpi();
}

Rect PrimaryWorkArea() {
  RECT r{};
  // The work area leaves out the task bar; if it cannot be read, the full primary screen stands
  // in.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
    r.right = GetSystemMetrics(SM_CXSCREEN);
    r.bottom = GetSystemMetrics(SM_CYSCREEN);
  }
  return {r.left, r.top, r.right, r.bottom};
}

void TopWindow::SetCursor(CursorShape shape) {
  if (impl_->cursor == shape) return;
  impl_->cursor = shape;
  POINT p;
  // Windows asks for the cursor only when the mouse moves, so a resting pointer over the window is
  // changed at once.
  if (GetCursorPos(&p) && WindowFromPoint(p) == impl_->hwnd) ::SetCursor(CursorOf(shape));
}

void TopWindow::BeginMoveDrag() {
  // The system's move loop takes the mouse itself and cannot start properly while a window holds
  // the capture.
  ReleaseCapture();
  // SC_MOVE with HTCAPTION acts as a press on a title bar, which this window lacks. The call
  // returns only when the drag is over.
  SendMessageW(impl_->hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void TopWindow::WatchClipboard(bool on) {
  if (on == impl_->watchingClipboard) return;
  // If adding the listener fails the flag stays false, so a later call tries again.
  impl_->watchingClipboard = on && AddClipboardFormatListener(impl_->hwnd);
  if (!on) RemoveClipboardFormatListener(impl_->hwnd);
}

void TopWindow::AcceptDrops(bool on) {
  if (!on) {
    impl_->drops.reset();
    return;
  }
  if (impl_->drops) return;
  impl_->drops = std::make_unique<win32::DropRegistration>(impl_->hwnd, impl_->events);
  // A failed registration is dropped; otherwise the check above would block every later attempt.
  if (!impl_->drops->Valid()) impl_->drops.reset();
}

void TopWindow::FlashTaskbarButton() {
  FLASHWINFO flash{};
  flash.cbSize = sizeof flash;
  flash.hwnd = impl_->hwnd;
  flash.dwFlags = FLASHW_TRAY;
  flash.uCount = 1;
  FlashWindowEx(&flash);
}

// Pixels come row by row from the top left of the area. An empty or negative area gives an empty
// list, and a failed bitmap gives a full-sized one of zeros.
std::vector<std::uint32_t> CaptureScreen(const Rect& area) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(std::max(0, area.Width())) *
                                 std::max(0, area.Height()));
  if (out.empty()) return out;
  win32::DibSection dib(area.Width(), area.Height());
  if (!dib.Valid()) return out;
  HDC screen = GetDC(nullptr);
  BitBlt(dib.Dc(), 0, 0, area.Width(), area.Height(), screen, area.left, area.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  // GDI may batch its drawing, so it is flushed before the bits are read directly.
  GdiFlush();
  // The screen copy leaves no meaningful alpha, so each pixel is made opaque: 0x00112233 becomes
  // 0xFF112233.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = dib.Bits()[i] | 0xFF000000u;
  return out;
}

}  // namespace qlm::platform
