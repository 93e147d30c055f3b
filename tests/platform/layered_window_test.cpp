// A layered window really shows its per-pixel-alpha picture on the screen (Wine in Xvfb):
// the screen's pixels are read back through the desktop's device context.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/timer.h"
#include "platform/top_window.h"
#include "platform/ui_loop.h"

namespace qlm::platform {
namespace {

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

void Pump(int ms) {
  Timer t;
  bool done = false;
  t.Start(static_cast<std::uint32_t>(ms), false, [&] { done = true; });
  RunModalLoop([&] { return done; });
}

// Waits until the screen shows what is expected (the X server draws asynchronously).
COLORREF WaitForPixel(int x, int y, COLORREF want) {
  COLORREF got = 0;
  for (int i = 0; i < 40; ++i) {
    got = ScreenPixel(x, y);
    if (got == want) break;
    Pump(50);
  }
  return got;
}

// A plain window of one colour, to lie under the layered one: what shows through must be it.
class ColourWindow {
 public:
  ColourWindow(const RECT& r, COLORREF colour) : brush_(CreateSolidBrush(colour)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = brush_;
    wc.lpszClassName = L"QlmColourWindow";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"QlmColourWindow", L"under", WS_POPUP | WS_VISIBLE,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            wc.hInstance, nullptr);
    UpdateWindow(hwnd_);
  }
  ~ColourWindow() {
    DestroyWindow(hwnd_);
    UnregisterClassW(L"QlmColourWindow", GetModuleHandleW(nullptr));
    DeleteObject(brush_);
  }
  ColourWindow(const ColourWindow&) = delete;
  ColourWindow& operator=(const ColourWindow&) = delete;

 private:
  HBRUSH brush_;
  HWND hwnd_ = nullptr;
};

TEST(LayeredWindow, ShowsOpaqueAndTranslucentPixelsAndDirtyUpdates) {
  Application app;
  // Blue underneath: lost alpha would show black or the window's own transparent pixels.
  const ColourWindow under({80, 80, 320, 220}, RGB(0, 0, 255));
  Pump(100);
  ASSERT_EQ(WaitForPixel(250, 150, RGB(0, 0, 255)), RGB(0, 0, 255));
  TopWindow w({"Layered", {100, 100, 300, 200}}, nullptr);
  const int W = 200, H = 100;
  std::vector<std::uint32_t> px(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      px[y * W + x] = x < W / 2 ? 0xFFFF0000u   // opaque red
                                : 0x00000000u;  // fully transparent
  w.Present({px.data(), W, H, W});
  w.Show();
  EXPECT_EQ(WaitForPixel(150, 150, RGB(255, 0, 0)), RGB(255, 0, 0));
  // The transparent half shows the blue window under it.
  EXPECT_EQ(WaitForPixel(250, 150, RGB(0, 0, 255)), RGB(0, 0, 255));

  // Only the dirty rectangle changes: a green square inside the red half.
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) px[y * W + x] = 0xFF00FF00u;
  px[5 * W + 5] = 0xFF0000FFu;  // changed outside the dirty area: must not appear
  w.Present({px.data(), W, H, W}, Rect{10, 10, 30, 30});
  EXPECT_EQ(WaitForPixel(120, 120, RGB(0, 255, 0)), RGB(0, 255, 0));
  EXPECT_EQ(ScreenPixel(105, 105), RGB(255, 0, 0));
}

}  // namespace
}  // namespace qlm::platform
