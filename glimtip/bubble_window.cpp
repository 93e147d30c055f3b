/*
 * Draws the bubble and turns window messages into calls on logic_, which decides what to show and
 * when to stop. The constructor premultiplies the pictures, creates the window and builds a 32-bit
 * surface; Show then brings it up and starts the wait. From there mouse and timer messages pass
 * through WindowProc to Handle, and the Reaction that comes back leads to UpdateBubble or Close.
 * Closing sends WM_DESTROY, which clears hwnd_ and ends the message loop.
 */
#include "bubble_window.h"

#include <algorithm>

#include "shell_minimize.h"

namespace glimtip {
namespace {

constexpr wchar_t kClassName[] = L"Tfrmmain";
constexpr UINT_PTR kShowTimer = 1;  // Timer1: the wait before the fade
constexpr UINT_PTR kFadeTimer = 2;  // Timer2: the fade

std::optional<RgbaImage> Frame(const RgbaImage& strip, int index) {
  return CutFrame(strip, 3, index);
}

Rect CloseRectOf(const BubblePictures& p) {
  // Without three frames there is no button to draw and nothing to hit.
  const auto normal = Frame(p.closeStrip, 0);
  return normal ? CloseRectFor(normal->width, p.closeStrip.height, p.percent) : Rect{};
}

// Puts one premultiplied pixel over another, treating alpha like the colours. Half-transparent red
// 0x80800000 over opaque white: inverse is 127, each white channel keeps (255 * 127 + 127) / 255 =
// 127, and the result is 0xFFFF7F7F. The clamp stops a sum above 255 from spilling into the next
// channel.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t inverse = 255 - (src >> 24);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= std::min<std::uint32_t>(255, s + (d * inverse + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

// Scales each colour by its pixel's alpha, rounding to the nearest, and moves red to bits 16 to 23
// so that the bytes lie in memory as B, G, R, A. A colour of 200 at alpha 128 becomes (25600 +
// 127) / 255 = 100.
BubbleWindow::Picture BubbleWindow::Premultiplied(const RgbaImage& image) {
  Picture p;
  p.width = image.width;
  p.height = image.height;
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    const std::uint8_t* s = image.pixels.data() + i * 4;
    const std::uint32_t a = s[3];
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    p.pixels[i] = a << 24 | mul(s[0]) << 16 | mul(s[1]) << 8 | mul(s[2]);
  }
  return p;
}

BubbleWindow::BubbleWindow(const BubblePictures& pictures, const Placement& placement)
    : placement_(placement),
      back_(Premultiplied(placement.upperLeftArrow ? pictures.back2 : pictures.back)),
      logic_(CloseRectOf(pictures)) {
  for (int i = 0; i < 3; ++i)
    if (auto frame = Frame(pictures.closeStrip, i)) closeFrames_[i] = Premultiplied(*frame);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  // Owned by the desktop window and a tool window: no task-bar button; layered for the
  // per-pixel alpha; topmost so that it stays over the icons.
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TOOLWINDOW, kClassName, L"Glimtip",
                          WS_POPUP, placement.left, placement.top, back_.width, back_.height,
                          GetDesktopWindow(), nullptr, wc.hInstance, this);
  if (!hwnd_) return;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = back_.width;
  bi.bmiHeader.biHeight = -back_.height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  surfaceDc_ = CreateCompatibleDC(nullptr);
  surfaceBitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  surfaceBits_ = static_cast<std::uint32_t*>(bits);
  // The DC's first bitmap is kept because ours cannot be deleted while it is selected; the
  // destructor puts the first one back before deleting.
  if (surfaceDc_ && surfaceBitmap_) previousBitmap_ = SelectObject(surfaceDc_, surfaceBitmap_);
}

BubbleWindow::~BubbleWindow() {
  if (hwnd_) {
    // With the pointer cleared, the messages DestroyWindow sends go to DefWindowProcW instead of
    // an object being destroyed, and no quit message is posted.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (previousBitmap_) SelectObject(surfaceDc_, previousBitmap_);
  if (surfaceBitmap_) DeleteObject(surfaceBitmap_);
  if (surfaceDc_) DeleteDC(surfaceDc_);
}

void BubbleWindow::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  // The bubble is a tool window: it stays when everything else is minimised. Minimising is a
  // courtesy; when the shell cannot do it the bubble still shows and fades as usual.
  if (!MinimizeAllWindows()) OutputDebugStringW(L"Glimtip: the shell did not minimise windows\n");
  UpdateBubble();
  // Set last, so that time spent minimising the other windows does not shorten the wait.
  SetTimer(hwnd_, kShowTimer, kShowTickMs, nullptr);
}

void BubbleWindow::UpdateBubble() {
  if (!surfaceBits_) return;
  const std::size_t count = static_cast<std::size_t>(back_.width) * back_.height;
  // Each redraw starts from the plain background: the button is blended into the surface, so its
  // previous state would otherwise show through.
  std::copy(back_.pixels.begin(), back_.pixels.end(), surfaceBits_);
  std::fill(surfaceBits_ + back_.pixels.size(), surfaceBits_ + count, 0u);
  if (const auto& frame = closeFrames_[static_cast<int>(logic_.Frame())]) {
    const Rect& r = logic_.CloseRect();
    // The button is clipped at the bubble's right and bottom edges: at left 290 in a bubble 304
    // wide, only 14 columns are drawn.
    for (int y = 0; y < frame->height && r.top + y < back_.height; ++y)
      for (int x = 0; x < frame->width && r.left + x < back_.width; ++x) {
        std::uint32_t& dst = surfaceBits_[(r.top + y) * back_.width + r.left + x];
        dst = Over(frame->pixels[static_cast<std::size_t>(y * frame->width + x)], dst);
      }
  }
  RECT window{};
  GetWindowRect(hwnd_, &window);
  POINT position{window.left, window.top};
  SIZE size{back_.width, back_.height};
  POINT source{0, 0};
  // The constant alpha dims the whole picture on top of its per-pixel alpha, so the fade never
  // alters the surface's pixels.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, logic_.Alpha(), AC_SRC_ALPHA};
  HDC screen = GetDC(nullptr);
  UpdateLayeredWindow(hwnd_, screen, &position, &size, surfaceDc_, &source, 0, &blend, ULW_ALPHA);
  ReleaseDC(nullptr, screen);
}

void BubbleWindow::React(Reaction reaction) {
  if (reaction == Reaction::Redraw) UpdateBubble();
  if (reaction == Reaction::Close) Close();
}

void BubbleWindow::Close() {
  KillTimer(hwnd_, kShowTimer);
  KillTimer(hwnd_, kFadeTimer);
  DestroyWindow(hwnd_);
}

LRESULT CALLBACK BubbleWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self =
        static_cast<BubbleWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Stored at WM_NCCREATE so that later messages find the object; hwnd_ is set here too, because
    // Handle may need it before CreateWindowExW has returned.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<BubbleWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(hwnd, msg, wParam, lParam);
}

LRESULT BubbleWindow::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair marks the window as painted, without which WM_PAINT would keep coming; the
      // picture itself goes out through UpdateBubble.
      BeginPaint(hwnd_, &ps);
      EndPaint(hwnd_, &ps);
      UpdateBubble();
      return 0;
    }
    case WM_MOUSEMOVE: {
      // A leave request is used up by the WM_MOUSELEAVE it produces, so the flag is cleared there
      // and the next move asks again.
      if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
      }
      // The casts to short keep the sign: with the mouse captured, a point left of the window can
      // arrive as 0xFFFB, which means -5.
      const auto x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      React(logic_.MouseMove(x, y));
      return 0;
    }
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      React(logic_.MouseLeave());
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetCapture(hwnd_);  // the release arrives here wherever it happens
      React(logic_.MouseDown());
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (GetCapture() == hwnd_) ReleaseCapture();
      React(logic_.MouseUp());
      return 0;
    case WM_TIMER:
      // ShowTick counts, so it must run only for its own timer; the && sees to that.
      if (wParam == kShowTimer && logic_.ShowTick()) {
        KillTimer(hwnd_, kShowTimer);
        SetTimer(hwnd_, kFadeTimer, kFadeTickMs, nullptr);
      } else if (wParam == kFadeTimer) {
        const Reaction r = logic_.FadeTick();
        UpdateBubble();
        if (r == Reaction::Close) Close();
      }
      return 0;
    case WM_DESTROY:
      hwnd_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  // Uses the hwnd parameter because messages that follow WM_DESTROY, such as WM_NCDESTROY, arrive
  // when hwnd_ is already null.
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace glimtip
