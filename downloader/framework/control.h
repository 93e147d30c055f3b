// The control tree: every control of a form, windowed-style (can hold children and take the
// keyboard focus) or graphic (windowless). Controls never own native windows; they paint into
// their form's one 32-bit surface. Geometry is in the parent's coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/bitmap32.h"
#include "framework/press_tracker.h"
#include "gfx/text.h"
#include "platform/top_window.h"

namespace qlm::fw {

using gfx::Bitmap32;
using platform::AccNode;
using platform::AccRole;
using platform::CursorShape;
using platform::KeyModifiers;
using platform::MouseButton;
using platform::Point;
using platform::Rect;

class Control;
class Form;
struct HintLook;  // hint_window.h

// Placement inside the parent: to one side (taking the full length of it) or the rest.
enum class Align : std::uint8_t { None, Top, Bottom, Left, Right, Client };

// Which parent edges a control (Align::None) keeps its distance to when the parent resizes.
struct Anchors {
  bool left = true, top = true, right = false, bottom = false;
};

// A menu a control opens on a right-button release (the skin provides the real one).
class PopupMenuBase {
 public:
  virtual ~PopupMenuBase() = default;
  virtual void Popup(Control& sender, Point screen) = 0;
};

class Control {
 public:
  using Notify = std::function<void(Control&)>;
  using MouseNotify = std::function<void(Control&, MouseButton, KeyModifiers, Point)>;
  using MoveNotify = std::function<void(Control&, KeyModifiers, Point)>;
  using WheelNotify = std::function<void(Control&, int delta, KeyModifiers, Point, bool& handled)>;
  using KeyNotify = std::function<void(Control&, int& key, KeyModifiers)>;
  using KeyPressNotify = std::function<void(Control&, char32_t& ch)>;
  using PaintNotify = std::function<void(Control&, Bitmap32& surface, const Rect& area)>;

  explicit Control(bool windowed);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // ---- the tree
  // A new child owned by this control, last in the child order (painted on top).
  template <typename T, typename... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    Own(std::move(child));
    return ref;
  }
  // Links a control that someone else owns (an embedded form) as the last child.
  void Insert(Control& child);
  // Unlinks a child; an owned child is destroyed.
  void Remove(Control& child);
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  virtual Form* OwnerForm();  // the form whose surface this control paints into
  bool IsWindowed() const { return windowed_; }

  // ---- geometry
  Rect Bounds() const { return bounds_; }
  void SetBounds(const Rect& bounds);
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  Rect ClientRect() const { return {0, 0, Width(), Height()}; }
  // This control's rectangle in its form's surface, and points from and to it.
  Rect SurfaceRect() const;
  Point ToSurface(Point local) const;
  Point FromSurface(Point surface) const;
  Point ToScreen(Point local) const;
  // Scrolls the children: each is drawn and hit `offset` up and to the left of where its
  // bounds put it (a list or a memo moves its content this way; the children keep their
  // bounds).
  Point ContentOffset() const { return contentOffset_; }
  void SetContentOffset(Point offset);
  Align GetAlign() const { return align_; }
  void SetAlign(Align align);
  Anchors anchors;

  // ---- state
  std::string Name;
  int Tag = 0;
  std::string Hint;
  bool ShowHint = true;
  // The look of this control's hints; null for the usual one (the look must outlive it).
  const HintLook* HintStyle = nullptr;
  PopupMenuBase* PopupMenu = nullptr;
  CursorShape Cursor = CursorShape::Arrow;
  gfx::Font Font;
  bool TabStop = false;
  int TabOrder = 0;
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Visible and enabled all the way up to the form.
  bool Showing() const;
  bool EnabledUp() const;
  bool CanFocus() const;
  bool Focused() const;
  // Focused, and the form shows the focus (the keyboard moved it): the focus mark is drawn.
  bool FocusMarked() const;
  void SetFocus();
  // The pointer is over it; the left button went down on it and is still held.
  bool Hot() const { return press_.Hot(); }
  bool Pressed() const { return press_.Pressed(); }

  // ---- events, named as the forms name them
  Notify OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnEnter, OnExit, OnResize;
  MouseNotify OnMouseDown, OnMouseUp;
  MoveNotify OnMouseMove;
  WheelNotify OnMouseWheel;
  KeyNotify OnKeyDown, OnKeyUp;
  KeyPressNotify OnKeyPress;
  PaintNotify OnPaint;  // after the control painted itself

  // ---- painting
  // The one way to show a changed look: the control, with what it holds, is drawn again in
  // the next frame. A setter of anything visible calls it once, and only when the value
  // changed. Here the control's rectangle is marked; a skinned control is composed by its
  // root instead.
  virtual void Repaint();
  // Paints the control itself into `surface` at `area` (its surface rectangle); the surface
  // is clipped to what may change.
  virtual void Paint(Bitmap32& surface, const Rect& area);

  // ---- input, called by the form (points in this control's coordinates)
  // The deepest visible child under `local` that takes the mouse (this control if none).
  Control* ControlAt(Point local);
  virtual void MouseDown(MouseButton button, KeyModifiers mods, Point local);
  virtual void MouseUp(MouseButton button, KeyModifiers mods, Point local);
  virtual void MouseMove(KeyModifiers mods, Point local);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Click();
  virtual void DblClick();
  virtual bool MouseWheel(int delta, KeyModifiers mods, Point local);
  virtual void KeyDown(int& key, KeyModifiers mods);
  virtual void KeyUp(int& key, KeyModifiers mods);
  virtual void KeyPress(char32_t& ch);
  virtual void Enter();
  virtual void Exit();
  // Where the context-menu key (and Shift+F10) opens the control's PopupMenu.
  virtual Point ContextMenuPoint() const { return {8, Height() / 2}; }
  // True when Tab should reach this control as a key instead of moving the focus.
  virtual bool WantsTab() const { return false; }
  // Tab stops here (when it can take the focus); a group whose arrows move inside it is one
  // stop.
  virtual bool InTabRound() const { return true; }

  // ---- access keys (framework/access_key.h): Alt and the letter marked in the caption.
  virtual char AccessKey() const { return 0; }  // the lower-case letter, 0: none
  // The control the letter focuses: itself, or the one a label names.
  virtual Control* AccessKeyFocus() { return this; }
  // What Alt and the letter do: the base focuses AccessKeyFocus(); a button also presses.
  virtual void PressAccessKey();
  // Alt is held in this control's window: captions underline their access key.
  bool AccessKeysShown() const;

  // ---- what screen readers are told (platform/accessibility.h). Bounds are in the
  // control's own coordinates; focus, availability and visibility are added by the form.
  // A control described as Client without a name is only a group: its children stand in
  // its place. The base describes a plain group.
  virtual AccNode Describe() const;
  // Parts a control draws itself (rows, tabs, entries): how many, each one, which one is
  // at a point (-1: none) or has the focus (-1: none), and their actions.
  virtual int AccessibleItemCount() const { return 0; }
  virtual AccNode DescribeItem(int index) const;
  virtual int AccessibleItemAt(Point /*local*/) const { return -1; }
  virtual int AccessibleFocusItem() const { return -1; }
  virtual bool DoItemDefaultAction(int /*index*/) { return false; }
  virtual bool SelectItem(int /*index*/) { return false; }
  // What the described default action does (the form runs it from the loop); the base
  // clicks the control.
  virtual bool DoDefaultAction();
  // The name readers announce instead of the caption (a picture button's, a translated one).
  std::string AccessibleName;
  // Tells screen readers that this control (or one of its items) changed.
  void NotifyReaders(platform::AccEvent event, int item = -1);

 protected:
  // The place the control covers changed (moved, resized, shown, hidden, scrolled): marks
  // that rectangle (or a part of it, in its own coordinates) to be painted from beneath.
  void Invalidate();
  void InvalidateRect(const Rect& local);
  virtual void Resized() {}
  virtual void Moved() {}
  // The bounds this control accepts for `wanted` (size limits).
  virtual Rect Constrained(const Rect& wanted) const { return wanted; }
  // The setter of something that shows: stores `value` and repaints once, only when it
  // differs from what `field` holds. True when it changed.
  template <typename T, typename V>
  bool ChangeLook(T& field, V&& value) {
    if (field == value) return false;
    field = std::forward<V>(value);
    Repaint();
    return true;
  }
  // Children placed by Align, the rest follow their anchors (parent resized from old size).
  void Realign(int oldWidth, int oldHeight);
  void Own(std::unique_ptr<Control> child);
  PressTracker& PressState() { return press_; }

 private:
  friend class Form;
  bool windowed_;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  std::vector<std::unique_ptr<Control>> owned_;
  Rect bounds_{0, 0, 100, 30};
  Point contentOffset_{0, 0};
  Align align_ = Align::None;
  bool visible_ = true;
  bool enabled_ = true;
  PressTracker press_;
};

}  // namespace qlm::fw
