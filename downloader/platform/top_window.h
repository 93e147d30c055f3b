// Top-level windows whose picture is a 32-bit premultiplied-alpha surface (a layered window
// with per-pixel alpha on Win32), with mouse, wheel, keyboard and focus events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility.h"
#include "platform/geometry.h"
#include "platform/message_window.h"

namespace qlm::platform {

// Pixels as 0xAARRGGBB words (bytes B, G, R, A in memory), colour premultiplied by alpha.
struct PixelView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // pixels from one row to the next
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// The mouse pointer's shape over a window.
enum class CursorShape : std::uint8_t {
  Arrow,
  Hand,
  IBeam,
  SizeWE,    // left-right
  SizeNS,    // up-down
  SizeNWSE,  // upper-left to lower-right
  SizeNESW,  // upper-right to lower-left
  SizeAll,
  Wait,
};

// What was dropped on a window: the texts it carried (a link's address, plain text), in the
// order the drag source offered them, and the paths of dropped files.
struct DroppedData {
  std::vector<std::string> texts;
  std::vector<std::string> files;
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Receives a window's input. Points are in window coordinates.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void OnMouseMove(Point, KeyModifiers) {}
  virtual void OnMouseDown(MouseButton, Point, KeyModifiers) {}
  virtual void OnMouseUp(MouseButton, Point, KeyModifiers) {}
  virtual void OnDoubleClick(MouseButton, Point, KeyModifiers) {}
  virtual void OnMouseLeave() {}
  virtual void OnWheel(int /*delta*/, Point, KeyModifiers) {}  // 120 a notch, up > 0
  virtual void OnKeyDown(int /*key*/, KeyModifiers) {}
  virtual void OnKeyUp(int /*key*/, KeyModifiers) {}
  virtual void OnChar(char32_t) {}
  virtual void OnFocus(bool /*gained*/) {}
  virtual void OnCloseRequest() {}  // the system asks the window to close (Alt+F4, task bar)
  // The system minimises the window (task bar, keyboard); it goes on to minimise it.
  virtual void OnSystemMinimize() {}
  // The system asks to maximise the window; the window decides what that means.
  virtual void OnSystemMaximize() {}
  virtual void OnMoved(Rect /*bounds*/) {}
  // The window's display scale changed (moved to another screen, the scale set anew): its
  // dots per inch now, and the screen rectangle the system suggests for it.
  virtual void OnDpiChanged(int /*dpi*/, Rect /*suggested*/) {}
  // A program message (WM_USER and above) sent to the window; its parameters are not read.
  virtual void OnUserMessage(std::uint32_t /*msg*/) {}
  // The clipboard's content changed (only while WatchClipboard is on).
  virtual void OnClipboardChanged() {}
  // Another program handed over data (HandDataTo); `kind` says what it is. True: taken.
  virtual bool OnDataHandedOver(std::uint32_t /*kind*/, std::string_view /*data*/) { return false; }
  // Something was dropped on the window (only while AcceptDrops is on); `at` in window
  // coordinates. Runs inside the drag source's loop: hand longer work to the loop.
  virtual void OnDrop(const DroppedData& /*data*/, Point /*at*/) {}
};

// What the window's task-bar button shows behind its icon.
enum class TaskbarProgress : std::uint8_t { None, Indeterminate, Normal, Paused, Error };

struct TopWindowParams {
  std::string title;
  Rect bounds;              // screen coordinates
  bool toolWindow = false;  // no task-bar button
  bool topMost = false;
  WindowId owner = 0;  // owner window (stays above it, minimises with it)
};

class TopWindow {
 public:
  // `events` must outlive the window (it is not owned).
  TopWindow(const TopWindowParams& params, WindowEvents* events);
  ~TopWindow();
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;

  // Shows `picture` as the window's look; the picture's size becomes the window's size.
  // `dirty`, in window coordinates, limits what changed since the last present.
  void Present(const PixelView& picture, std::optional<Rect> dirty = std::nullopt);
  void SetBounds(const Rect& bounds);
  Rect Bounds() const;
  void Show(bool activate = true);
  void Hide();
  bool Visible() const;
  void Minimize();
  void Restore();
  bool Minimized() const;
  void SetTitle(std::string_view title);
  void Activate();  // brings it to the front with the keyboard focus
  bool HasFocus() const;
  void CaptureMouse();
  void ReleaseMouse();
  // The pointer's shape while it is over the window (takes effect at once when it is).
  void SetCursor(CursorShape shape);
  // Lets the system move the window with the mouse, as a drag of a caption would; returns
  // when the drag ends (the mouse capture is released first).
  void BeginMoveDrag();
  // Clipboard changes reach OnClipboardChanged while on.
  void WatchClipboard(bool on);
  // Texts, links and files dragged over the window can be dropped on it while on.
  void AcceptDrops(bool on);
  // Flashes the task-bar button once (it stays marked until the window is activated).
  void FlashTaskbarButton();
  // Shows `state` with `done` of `total` on the task-bar button. Kept until the button
  // exists, and shown again when the shell makes the button anew.
  void SetTaskbarProgress(TaskbarProgress state, std::uint64_t done, std::uint64_t total);
  // Screen readers read `tree` (null: nothing but the window itself); it must outlive the
  // window or be unset first.
  void SetAccessibleTree(AccessibleTree* tree);
  // Tells readers that `event` happened to the tree's node `id` (0: the window's content).
  void RaiseAccessibleEvent(AccEvent event, std::int32_t id);
  // The dots per inch of the screen the window is on (96 at 100 %).
  int Dpi() const;
  WindowId Id() const;

  struct Impl;

 private:
  friend struct TopWindowAccess;
  std::unique_ptr<Impl> impl_;
};

// The primary screen without the task bar, in screen coordinates.
Rect PrimaryWorkArea();
// The dots per inch of the primary screen (what a new window starts with; 96 at 100 %).
int SystemDpi();

// What the screen shows in `area` (0xAARRGGBB, opaque), for tests and screenshots.
std::vector<std::uint32_t> CaptureScreen(const Rect& area);

}  // namespace qlm::platform
