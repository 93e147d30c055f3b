// Forms: top-level windows (borderless; one 32-bit surface each, shown through platform/'s
// layered window) and embeddable forms placed into a panel of another form. A form is the root
// of its control tree: it composes the controls into its surface, presents only what changed,
// and routes the mouse (hover, capture, click), the keyboard (focus, Tab order) and hints.
//
// Display scale: every position and size of a form and its controls is in units of 1/96 inch.
// A top-level form has the scale of the screen its window is on (DPI / 96, read when the
// window is made and changed when the system says so); its surface has that scale, and the
// form turns the window's pixels (input, moves, the screen) into units and back, here only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/alive_token.h"
#include "framework/control.h"
#include "platform/timer.h"

namespace qlm::fw {

class FormAccessibility;
class HintWindow;

enum class FormPosition : std::uint8_t { Designed, ScreenCenter, OwnerCenter };
enum class CloseAction : std::uint8_t { None, Hide };

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

class Form : public Control {
 public:
  Form();
  ~Form() override;  // raises OnDestroy

  std::string Caption;
  gfx::Pixel Color = gfx::Opaque(0xF0F0F0);  // the fill under the controls
  FormPosition Position = FormPosition::Designed;
  Form* Owner = nullptr;            // stays above it; centred on it with OwnerCenter
  int MinWidth = 0, MinHeight = 0;  // the smallest size SetBounds gives
  int MaxWidth = 0, MaxHeight = 0;  // the largest (0: no limit)
  bool TopMost = false;
  bool ToolWindow = false;             // no task-bar button
  std::uint32_t HintPause = 500;       // ms of hovering before a hint shows
  std::uint32_t HintHidePause = 5000;  // ms a hint stays

  std::function<void(Form&)> OnShow, OnHide, OnDestroy, OnActivate, OnDeactivate;
  // The system's minimise and maximise commands (task bar, keyboard).
  std::function<void(Form&)> OnSystemMinimize, OnSystemMaximize;
  std::function<void(Form&, bool& canClose)> OnCloseQuery;
  std::function<void(Form&, CloseAction& action)> OnClose;
  // A program message (WM_USER and above) that another program sent to the window.
  std::function<void(Form&, std::uint32_t msg)> OnUserMessage;
  // The clipboard changed (while the window watches it: Window()->WatchClipboard).
  std::function<void(Form&)> OnClipboardChanged;
  // Another program handed data over (platform::HandDataTo); set `taken` when it was used.
  std::function<void(Form&, std::uint32_t kind, std::string_view data, bool& taken)>
      OnDataHandedOver;
  // Texts, links or files dropped on the window (while Window()->AcceptDrops is on).
  std::function<void(Form&, const platform::DroppedData& data, Point at)> OnDrop;
  // The window's display scale changed (the surface is already of the new one).
  std::function<void(Form&)> OnScaleChanged;

  // ---- the window. Bounds() of a top-level form are in screen coordinates (in units: the
  // screen's pixels divided by the form's scale).
  double Scale() const;  // an embedded form's is its host's
  // The primary screen's work area in this form's units.
  Rect WorkArea() const;
  // Screen rectangles and points between this form's units and the screen's pixels.
  Rect ScreenPixels(const Rect& units) const;
  Point ScreenPixels(Point units) const;
  Rect ScreenUnits(const Rect& pixels) const;
  void Show();
  void Hide();
  void Close();  // asks OnCloseQuery, then OnClose; a modal form ends with mrCancel
  // Shows the form and runs the loop until ModalResult is set or the form closes; the owner
  // takes no input meanwhile.
  int ShowModal();
  bool IsShowing() const { return showing_; }
  bool IsModal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  platform::TopWindow* Window() const { return window_.get(); }
  // False once the form is gone: for work queued to the loop that reaches back to it.
  platform::AliveToken::Watch Watched() const { return alive_.Watched(); }

  // ---- embedding: the form becomes a child of `panel`, filling it; no window of its own.
  void EmbedInto(Control& panel);
  bool Embedded() const { return Parent() != nullptr; }
  Form* OwnerForm() override;

  // ---- painting
  // When set, the marked rectangle goes to this handler instead of the control tree's own
  // painting; it composes the surface itself and presents it (PresentSurface).
  std::function<void(const Rect& dirty)> OnCompose;
  // When set, a rectangle marked by InvalidateSurface goes to this handler (which composes it
  // when it sees fit and presents it) instead of the form's own task; OnCompose still serves
  // a picture wanted at once (the first show, a new size).
  std::function<void(const Rect& dirty)> OnInvalidate;
  void PresentSurface(std::optional<Rect> dirty = std::nullopt);
  Bitmap32& Surface() { return surface_; }
  // Marks a rectangle of the surface; it is composed and presented from the loop.
  void InvalidateSurface(const Rect& rect);
  // Forgets what is marked (the caller has just composed the whole surface).
  void ClearInvalidation() { dirty_ = {}; }
  // Composes and presents what is marked now.
  void Update();
  void Paint(Bitmap32& surface, const Rect& area) override;

  // ---- screen readers: what the form is (a dialog, a message box), and its tree (a
  // top-level form's, made with its window).
  AccRole AccessibleRole = AccRole::Client;
  AccNode Describe() const override;
  FormAccessibility* Accessibility() const;
  // Tells readers that `event` happened to `control` (or to one of its items).
  void RaiseAccessibleEvent(platform::AccEvent event, const Control& control, int item = -1);
  // The keyboard moved to a control (or to one of its items, item >= 0), as readers hear it.
  std::function<void(const Control& control, int item)> OnFocusMoved;

  // ---- focus, hover, capture
  Control* ActiveControl() const { return active_; }
  // The focus is shown (the skin's focus mark) once the keyboard moves it, and hidden again
  // by a mouse press, as on Windows. An embedded form answers for its host.
  bool KeyboardCues() const;
  void SetKeyboardCues(bool shown);
  // A window opened while its owner's last input was a key shows its focus from the start.
  bool LastInputWasKey() const;
  // Underlines under the captions' access keys, shown while Alt is held.
  bool AccessKeysShown() const { return accessKeysShown_; }
  void SetAccessKeysShown(bool shown);
  // Alt and `key` (lower case): the one showing control with that access key acts; when
  // several share it, each press focuses the next of them. False when none has it.
  bool PressAccessKey(char key);
  void FocusControl(Control* control);
  bool SelectNext(bool backwards);
  // Focuses the first control of `container` in the Tab order; false when it has none.
  bool FocusFirstIn(Control& container);
  Control* HotControl() const { return hotControl_; }
  Control* CaptureControl() const { return capture_; }
  // Forgets the control holding the mouse (after the system took over, as in a window drag).
  void CancelMouseCapture();
  const std::string* HintShown() const;  // the hint text on screen, or null
  // A hint shown at once (no pause), near `local` of `control`, until HideTextHint, another
  // hint or the pointer leaving the form; an empty text hides it.
  void ShowTextHint(Control& control, const std::string& text, Point local);
  void HideTextHint() { HideHint(); }

 protected:
  void Resized() override;
  void Moved() override;
  Rect Constrained(const Rect& wanted) const override;
  // A control is going away: forget it.
  void Forget(Control& control);

 private:
  friend class Control;
  Control* HitTest(Point surface);
  void SetHot(Control* control);
  void ShowHintNow();
  void HideHint();
  Rect PlacedBounds() const;

  // What the window reports (through WindowInput).
  struct WindowInput;
  void HandleMouseMove(Point, KeyModifiers);
  void HandleMouseDown(MouseButton, Point, KeyModifiers);
  void HandleMouseUp(MouseButton, Point, KeyModifiers);
  void HandleDoubleClick(MouseButton, Point, KeyModifiers);
  void HandleMouseLeave();
  void HandleWheel(int delta, Point, KeyModifiers);
  void HandleKeyDown(int key, KeyModifiers);
  void HandleKeyUp(int key, KeyModifiers);
  void HandleChar(char32_t);
  void HandleFocus(bool gained);
  void HandleCloseRequest();
  void HandleSystemCommand(bool maximize);
  void HandleMoved(Rect bounds);
  void HandleDpiChanged(int dpi, Rect suggested);
  // The window's pixels as units.
  Point Units(Point pixels) const;
  void SizeSurface();

  std::unique_ptr<WindowInput> input_;
  std::unique_ptr<FormAccessibility> accessibility_;  // before the window: it outlives it
  std::unique_ptr<platform::TopWindow> window_;
  double scale_ = 1.0;
  Bitmap32 surface_;
  Rect dirty_;
  bool paintPending_ = false;
  platform::AliveToken alive_;
  bool showing_ = false;
  bool modal_ = false;
  int modalResult_ = mrNone;
  Control* active_ = nullptr;
  bool keyboardCues_ = false;
  bool keyInput_ = false;  // the last press here was a key, not a mouse button
  bool accessKeysShown_ = false;
  Form* modalChild_ = nullptr;  // the modal dialog this window waits for
  Control* hotControl_ = nullptr;
  Control* capture_ = nullptr;
  unsigned leaves_ = 0;  // mouse-leave reports so far (a click may run a loop meanwhile)
  Control* hintFor_ = nullptr;
  Point lastMouse_;
  platform::Timer hintTimer_;
  std::unique_ptr<HintWindow> hint_;
};

// The application's main form: closing it ends the program (set by the program's start-up).
Form* MainForm();
void SetMainForm(Form* form);

}  // namespace qlm::fw
