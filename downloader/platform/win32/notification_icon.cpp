#include "platform/notification_icon.h"

#include <utility>

#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>

#include "platform/win32/loop_state.h"
#include "platform/win32/owned_window.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

namespace {

constexpr wchar_t kClassName[] = L"QLMNotificationIcon";
// The number equals kRunTaskMessage, but the two never meet because each goes to a window with its
// own procedure.
constexpr UINT kCallbackMessage = WM_APP + 1;
constexpr UINT kIconId = 1;

// Explorer broadcasts it when it (re)starts: every icon must be added again.
UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// `text` into a fixed field of `capacity` characters, cut so no pair of surrogates is split.
template <std::size_t N>
void CopyCut(wchar_t (&field)[N], std::string_view text) {
  std::wstring wide = win32::Wide(text);
  if (wide.size() >= N) {
    // One place is kept for the final zero. With a field of 64, a text of 70 units is cut to 63,
    // or to 62 when unit 62 is the first half of a surrogate pair.
    std::size_t keep = N - 1;
    if (keep > 0 && IS_HIGH_SURROGATE(wide[keep - 1])) --keep;
    wide.resize(keep);
  }
  std::fill(std::begin(field), std::end(field), L'\0');
  std::copy(wide.begin(), wide.end(), field);
}

class SmallIcon {
 public:
  SmallIcon()
      : icon_(static_cast<HICON>(LoadImageW(win32::ModuleInstance(), MAKEINTRESOURCEW(1),
                                            IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), 0))) {}
  // LoadImageW without LR_SHARED gives an icon the caller must destroy. The stock icon that get()
  // falls back to is shared and is not destroyed.
  ~SmallIcon() {
    if (icon_) DestroyIcon(icon_);
  }
  SmallIcon(const SmallIcon&) = delete;
  SmallIcon& operator=(const SmallIcon&) = delete;
  HICON get() const { return icon_ ? icon_ : LoadIconW(nullptr, IDI_APPLICATION); }

 private:
  HICON icon_;
};

}  // namespace

struct NotificationIcon::Impl {
  NotificationIconEvents events;
  std::string tip;
  SmallIcon icon;
  win32::OwnedWindow window;
  bool added = false;
  bool version4 = false;  // the shell speaks the newer callback (menu key, anchor point)
  bool rightUp = false;   // a right click's release came before the menu's message

  NOTIFYICONDATAW Data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window.get();
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
  }

  bool Add() {
    // NIF_SHOWTIP is needed because version 4 behaviour otherwise suppresses the standard tooltip.
    NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon.get();
    CopyCut(data.szTip, tip);
    added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (added) {
      // The version can be set only on an icon that exists, and it has to be set again after each
      // add.
      data.uVersion = NOTIFYICON_VERSION_4;
      version4 = Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
    }
    return added;
  }

  void Callback(WPARAM wParam, LPARAM lParam) {
    const UINT event = version4 ? LOWORD(lParam) : static_cast<UINT>(lParam);
    switch (event) {
      case WM_CONTEXTMENU:
        // The newer shell sends a right click's release first; the menu key sends none.
        if (version4 && events.menu)
          events.menu({GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)}, !std::exchange(rightUp, false));
        break;
      case WM_RBUTTONUP:
        rightUp = true;
        if (!version4 && events.menu) {
          POINT p{};
          GetCursorPos(&p);
          events.menu({p.x, p.y}, false);
        }
        break;
      case WM_LBUTTONDBLCLK:
      case NIN_KEYSELECT:
        if (events.open) events.open();
        break;
      case NIN_BALLOONUSERCLICK:
        if (events.balloonClicked) events.balloonClicked();
        break;
      default:
        break;
    }
  }
};

namespace {

LRESULT HandleIconMessage(NotificationIcon::Impl& icon, HWND hwnd, UINT msg, WPARAM wParam,
                          LPARAM lParam) {
  if (msg == kCallbackMessage) {
    icon.Callback(wParam, lParam);
    return 0;
  }
  // The number is assigned at run time, so it cannot be a case label.
  if (msg == TaskbarCreatedMessage()) {
    icon.Add();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

NotificationIcon::NotificationIcon(std::string_view tip, NotificationIconEvents events)
    : impl_(std::make_unique<Impl>()) {
  impl_->events = std::move(events);
  impl_->tip = std::string(tip);
  win32::RegisterWindowClass(kClassName,
                             win32::ObjectWindowProc<NotificationIcon::Impl, HandleIconMessage>);
  // A hidden top window, not a message-only one: only top windows hear the shell's broadcast.
  impl_->window = win32::OwnedWindow(kClassName, {.style = WS_POPUP}, impl_.get());
  // A failure here does not throw: Added() tells the caller, and the next taskbar broadcast tries
  // again.
  impl_->Add();
}

NotificationIcon::~NotificationIcon() {
  // The icon goes before the window, because the shell finds it by that window's handle.
  if (impl_->added) {
    NOTIFYICONDATAW data = impl_->Data(0);
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  impl_->window.reset();
}

bool NotificationIcon::Added() const {
  return impl_->added;
}

bool NotificationIcon::SetTip(std::string_view tip) {
  // The tip is stored even when no icon is shown, so a later Add uses the new text.
  impl_->tip = std::string(tip);
  if (!impl_->added) return false;
  NOTIFYICONDATAW data = impl_->Data(NIF_TIP | NIF_SHOWTIP);
  CopyCut(data.szTip, tip);
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool NotificationIcon::ShowBalloon(std::string_view title, std::string_view text,
                                   BalloonKind kind) {
  if (!impl_->added) return false;
  NOTIFYICONDATAW data = impl_->Data(NIF_INFO);
  CopyCut(data.szInfoTitle, title);
  CopyCut(data.szInfo, text.empty() ? std::string_view(" ") : text);  // empty hides it
  data.dwInfoFlags = kind == BalloonKind::Error ? NIIF_ERROR : NIIF_INFO;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

}  // namespace qlm::platform
