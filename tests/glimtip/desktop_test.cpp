// Glimtip itself under Wine, against a desktop played by this test: a top-level window with a
// "SHELLDLL_DefView" holding a "SysListView32" whose items are icons at chosen places.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bubble_logic.h"
#include "support/test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;
// Runs the built Glimtip.exe as a process of its own against a list view that this process owns,
// and judges it from outside by window rectangle, styles, screen pixels and exit code. Each test
// creates its FakeDesktop before its Glimtip, so the icons are in place when the program starts
// and the program is gone before the desktop's windows are destroyed. Waiting goes through
// PumpUntil, because messages the program sends to the list are answered only while this thread
// pumps. Lengths of the bubble go through Px, while icon positions are plain screen pixels.
constexpr COLORREF kDesktopColour = RGB(0x2D, 0x6E, 0x5A);

// UTF-16 never needs more units than UTF-8 needs bytes, so s.size() units are enough room. The
// call returns the units written and the resize trims to that: the two bytes of "é" become one
// unit. Empty text, or a failed conversion, gives an empty string.
std::wstring Wide(const std::string& s) {
  std::wstring w(s.size(), L'\0');
  w.resize(static_cast<std::size_t>(MultiByteToWideChar(
      CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()))));
  return w;
}

// Handles sent messages (Glimtip asks our list view) while waiting.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  // The condition is tested before the clock, so one that already holds succeeds even with a limit
  // of zero. A condition that never holds turns the call into a plain pause with pumping.
  while (!done()) {
    if (Clock::now() > end) return false;
    // Wakes early for a message, sent ones included, and after 10 ms at the latest, so that
    // conditions no message announces, such as a process ending, are still polled.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    // A message sent from another process is handed to its window procedure inside PeekMessageW
    // and is not returned; the loop body sees posted messages only.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

void RegisterPlainClass(const wchar_t* name, COLORREF colour) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(colour);
  wc.lpszClassName = name;
  // Registering a name a second time in this process fails and leaves the first class in place, so
  // later desktops use the class made by the first one.
  RegisterClassExW(&wc);
}

// Owns a full-screen window tree shaped like the shell's. Create and destroy it on the thread that
// calls PumpUntil, since a window's messages are handled by the thread that made it.
class FakeDesktop {
 public:
  struct Icon {
    std::wstring label;
    // The list fills a frameless window at the screen's origin, so these are screen pixels too.
    int x, y;
  };
  explicit FakeDesktop(const std::vector<Icon>& icons) {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&icc);
    RegisterPlainClass(L"QlmFakeDesktop", kDesktopColour);
    RegisterPlainClass(L"SHELLDLL_DefView", kDesktopColour);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    top_ = CreateWindowExW(0, L"QlmFakeDesktop", L"Fake desktop", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND view = CreateWindowExW(0, L"SHELLDLL_DefView", L"", WS_CHILD | WS_VISIBLE, 0, 0, w, h,
                                top_, nullptr, GetModuleHandleW(nullptr), nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, L"FolderView", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0,
                            w, h, view, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Gives the list the same colour as the windows behind it, so IsDesktop recognises every empty
    // spot whichever window painted it.
    SendMessageW(list_, LVM_SETBKCOLOR, 0, kDesktopColour);
    for (std::size_t i = 0; i < icons.size(); ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      // The structure's text pointer is not const because it also serves for reading items back;
      // an insertion only reads it.
      item.pszText = const_cast<wchar_t*>(icons[i].label.c_str());
      SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Positions set before the list's first layout do not stick.
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    for (std::size_t i = 0; i < icons.size(); ++i) {
      POINT at{icons[i].x, icons[i].y};
      // This message takes a POINT with full 32-bit coordinates, by pointer, so `at` need only
      // live until the send returns.
      SendMessageW(list_, LVM_SETITEMPOSITION32, i, reinterpret_cast<LPARAM>(&at));
    }
  }
  // Destroying the top window destroys the view and the list with it.
  ~FakeDesktop() { DestroyWindow(top_); }
  HWND Top() const { return top_; }
  HWND List() const { return list_; }
  // Asks the list instead of remembering what was requested, so a test can tell whether a position
  // really stuck.
  POINT Position(int index) const {
    POINT p{};
    SendMessageW(list_, LVM_GETITEMPOSITION, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&p));
    return p;
  }

 private:
  HWND top_ = nullptr;
  HWND list_ = nullptr;
};

// Owns one run of the program. Ask Started() first: without a process there is no handle for the
// other calls to work on.
class Glimtip {
 public:
  Glimtip() {
    std::wstring command = L"\"" + Wide(qlm::test::BuildPath("glimtip/Glimtip.exe")) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into its command line, hence the modifiable string; the quotes keep
    // a path with spaces in one piece.
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi_) != FALSE;
    // Only the process handle is kept. While it is open the process id cannot be reused, which the
    // comparison in Bubble() relies on.
    if (started_) CloseHandle(pi_.hThread);
  }
  ~Glimtip() {
    if (!started_) return;
    // Reached when a test ends early or leaves the bubble up. 99 cannot be mistaken for the
    // program's normal exit code 0.
    if (Running()) TerminateProcess(pi_.hProcess, 99);
    CloseHandle(pi_.hProcess);
  }
  bool Started() const { return started_; }
  bool Running() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  // For a process still running this is STILL_ACTIVE (259), so a failure message showing 259 means
  // the bubble never came, not that the program ended.
  DWORD ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }
  // The bubble window of this process, or null.
  HWND Bubble() const {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Tfrmmain", nullptr); w;
         w = FindWindowExW(nullptr, w, L"Tfrmmain", nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      // Another process may have a window of the same class, and this one may hold its window
      // hidden for a while; neither counts.
      if (pid == pi_.dwProcessId && IsWindowVisible(w)) return w;
    }
    return nullptr;
  }
  // Gives up as soon as the process ends, so a null result means either an early exit or 20
  // seconds without a bubble.
  HWND WaitForBubble() const {
    HWND found = nullptr;
    PumpUntil([&] { return (found = Bubble()) != nullptr || !Running(); },
              std::chrono::seconds(20));
    return found;
  }
  bool WaitForExit(std::chrono::milliseconds limit) const {
    return PumpUntil([&] { return !Running(); }, limit);
  }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

// The screen as it is now, for pixel checks and the artifact.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  static Screenshot Take() {
    Screenshot s;
    s.width = GetSystemMetrics(SM_CXSCREEN);
    s.height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    // The negative height puts the top row first, so row y starts at y * width. At 32 bits a pixel
    // the rows have no padding and can be copied as one block.
    bi.bmiHeader = {sizeof bi.bmiHeader, s.width, -s.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, s.width, s.height, screen, 0, 0, SRCCOPY);
    // GDI may batch drawing calls; the flush makes sure the copy has reached the bitmap before its
    // memory is read directly.
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    s.pixels.assign(p, p + static_cast<std::size_t>(s.width) * s.height);
    // The pixels were copied out first because `bits` belongs to the bitmap, and the bitmap must
    // be deselected before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return s;
  }
  std::uint32_t At(int x, int y) const {
    // The top byte of a 32-bit BI_RGB pixel carries no defined value, so it is masked off before
    // comparing.
    return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
  }
  // The right and bottom edges are excluded. The rectangle must lie on the screen, since At() does
  // not check its arguments.
  void SavePng(const std::string& path, const RECT& r) const {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<std::uint8_t> rgb;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const std::uint32_t c = At(x, y);
        rgb.push_back(static_cast<std::uint8_t>(c >> 16));
        rgb.push_back(static_cast<std::uint8_t>(c >> 8));
        rgb.push_back(static_cast<std::uint8_t>(c));
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  }
};

bool IsDesktop(std::uint32_t rgb) {
  // COLORREF keeps red in the low byte while the screenshot keeps it in the third: the colour is
  // 0x5A6E2D as a COLORREF and 0x2D6E5A as a pixel.
  return rgb == ((GetRValue(kDesktopColour) << 16) | (GetGValue(kDesktopColour) << 8) |
                 GetBValue(kDesktopColour));
}

// The set of pictures Glimtip draws from on this screen (the prefix's DPI), and a length of
// the 96-DPI design there.
int Percent() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  // Looked up at run time because a system may lack the function; then 96 DPI is assumed.
  const auto forSystem = reinterpret_cast<GetDpiForSystemFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
  return glimtip::ArtPercentFor(forSystem ? static_cast<int>(forSystem()) : 96);
}
int Px(int length) {
  return glimtip::Scaled(length, Percent());
}

TEST(GlimtipOnTheDesktop, PlacesTheBubbleAndPicksItsPicture) {
  // Level with the icon while the room above it is less than the bubble's height (at 100 %:
  // an icon at 216 leaves 116 < 117), above it from there on; every length at the screen's
  // scale (the e2e scale script runs this at 150 %).
  const int edge = Px(100) + Px(glimtip::kBubbleHeight);
  const std::string set = Percent() == 100 ? "" : "_" + std::to_string(Percent());
  struct Case {
    int y;
    int top;
    bool upperLeftArrow;
    std::string shot;
  } cases[] = {{edge - 1, edge - 1, true, "glimtip_bubble_level" + set + ".png"},
               {edge, edge - Px(100), false, "glimtip_bubble_above" + set + ".png"}};
  for (const Case& c : cases) {
    FakeDesktop desktop({{L"Recycle Bin", 20, 20}, {L"Quillmar", 400, c.y}, {L"Notes", 20, 300}});
    // Checks the stage before the program: had the icon not stayed where it was put, every
    // expectation below would be off.
    ASSERT_EQ(desktop.Position(1).y, c.y);
    Glimtip glimtip;
    ASSERT_TRUE(glimtip.Started());
    HWND bubble = glimtip.WaitForBubble();
    ASSERT_NE(bubble, nullptr) << "exit code " << glimtip.ExitCode();
    RECT r{};
    GetWindowRect(bubble, &r);
    EXPECT_EQ(r.left, 400 + Px(24));
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right - r.left, Px(304));
    EXPECT_EQ(r.bottom - r.top, Px(117));
    EXPECT_TRUE(GetWindowLongW(bubble, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongW(bubble, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(GetWindowLongW(bubble, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // A fixed pause for the bubble to be drawn, during which our own windows keep answering and
    // painting.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    const Screenshot shot = Screenshot::Take();
    shot.SavePng(qlm::test::BuildPath("test-results/" + c.shot),
                 RECT{r.left - 20, r.top - 20, r.right + 20, r.bottom + 20});
    // The bubble's body covers the desktop; the tail shows on one side only. (Wine in Xvfb
    // blends translucent pixels over black, so only fully clear ones show the desktop.)
    EXPECT_FALSE(IsDesktop(shot.At(r.left + Px(150), r.top + Px(50))));
    EXPECT_TRUE(IsDesktop(shot.At(r.right - 2, r.bottom - 2)));
    // One probe where each picture has its tail; exactly one of the two may differ from the
    // desktop.
    const bool upperTail = !IsDesktop(shot.At(r.left + Px(8), r.top + Px(12)));
    const bool lowerTail = !IsDesktop(shot.At(r.left + Px(20), r.top + Px(104)));
    EXPECT_EQ(upperTail, c.upperLeftArrow);
    EXPECT_EQ(lowerTail, !c.upperLeftArrow);
  }
}

TEST(GlimtipOnTheDesktop, EndsAtOnceWithoutAnExactLabel) {
  // Near misses: other case, a trailing space, a longer name, and no text at all.
  for (const wchar_t* label : {L"quillmar", L"Quillmar ", L"Quillmar2", L""}) {
    FakeDesktop desktop({{L"Recycle Bin", 20, 20}, {label, 400, 300}});
    Glimtip glimtip;
    ASSERT_TRUE(glimtip.Started());
    bool sawWindow = false;
    EXPECT_TRUE(PumpUntil(
        [&] {
          // Looks for the window on every poll and remembers a sighting, so a bubble that shows
          // briefly before the exit also fails the test.
          sawWindow = sawWindow || glimtip.Bubble() != nullptr;
          return !glimtip.Running();
        },
        std::chrono::seconds(20)));
    EXPECT_FALSE(sawWindow);
    EXPECT_EQ(glimtip.ExitCode(), 0u);
  }
}

TEST(GlimtipOnTheDesktop, TheLastDesktopEnumeratedIsSearched) {
  FakeDesktop first({{L"Quillmar", 100, 400}});
  FakeDesktop second({{L"Quillmar", 700, 400}});
  // Enumeration runs from the top of the z-order: put `first` at the bottom.
  SetWindowPos(first.Top(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Glimtip glimtip;
  HWND bubble = glimtip.WaitForBubble();
  ASSERT_NE(bubble, nullptr);
  RECT r{};
  GetWindowRect(bubble, &r);
  // 100 belongs to `first`, now lowest; stopping at the first desktop found would give 700 +
  // Px(24).
  EXPECT_EQ(r.left, 100 + Px(24));
}

// Coordinates are relative to the bubble's client area. Posting returns at once and keeps the
// order of the calls, so a test can queue a whole gesture.
void Post(HWND w, UINT msg, int x, int y) {
  PostMessageW(w, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

TEST(GlimtipOnTheDesktop, CloseButtonClosesAtOnce) {
  FakeDesktop desktop({{L"Quillmar", 400, 400}});
  Glimtip glimtip;
  HWND bubble = glimtip.WaitForBubble();
  ASSERT_NE(bubble, nullptr);
  // (270, 16) in the 96-DPI design lies on the close button.
  Post(bubble, WM_MOUSEMOVE, Px(270), Px(16));
  Post(bubble, WM_LBUTTONDOWN, Px(270), Px(16));
  Post(bubble, WM_LBUTTONUP, Px(270), Px(16));
  // Long before the nine-second wait would end.
  EXPECT_TRUE(glimtip.WaitForExit(std::chrono::seconds(4)));
  EXPECT_EQ(glimtip.ExitCode(), 0u);
}

TEST(GlimtipOnTheDesktop, ReleasingElsewhereKeepsItThenItFadesAndEnds) {
  FakeDesktop desktop({{L"Quillmar", 400, 400}});
  Glimtip glimtip;
  HWND bubble = glimtip.WaitForBubble();
  ASSERT_NE(bubble, nullptr);
  Post(bubble, WM_MOUSEMOVE, Px(270), Px(16));
  Post(bubble, WM_LBUTTONDOWN, Px(270), Px(16));
  Post(bubble, WM_MOUSEMOVE, Px(100), Px(60));
  Post(bubble, WM_LBUTTONUP, Px(100), Px(60));
  // A press that starts off the button and ends on it does nothing either.
  Post(bubble, WM_LBUTTONDOWN, Px(100), Px(60));
  Post(bubble, WM_MOUSEMOVE, Px(270), Px(16));
  Post(bubble, WM_LBUTTONUP, Px(270), Px(16));
  // The bubble must outlast both half-clicks; three seconds is well short of its own nine-second
  // wait.
  EXPECT_FALSE(glimtip.WaitForExit(std::chrono::seconds(3)));
  EXPECT_NE(glimtip.Bubble(), nullptr);
  // Then it fades and ends by itself (how long it waits and fades is counted on the virtual
  // clock by BubbleTimers.NineSecondsThenTwentyEightFadeSteps).
  ASSERT_TRUE(glimtip.WaitForExit(std::chrono::seconds(30)));
  EXPECT_EQ(glimtip.ExitCode(), 0u);
}

}  // namespace
