// The drawing model every skinned control shares. All skinned controls of a window paint into
// one 32-bit surface owned by the window's root (the frame, TZelkForm). Each control keeps a
// back buffer: a copy of the surface under it taken before it paints, so that it can be erased
// and redrawn alone. A control whose look changed calls Repaint (the framework's one verb; a
// skinned control hands itself to its root's RequestRepaint), a hover or press change shows
// its new face at once (FaceChanged); the root repaints and puts just that rectangle on the
// screen.
//
// A control depends on its root only through TZelkRoot. The root composes its children
// through TZelkPaintable's virtual calls, without knowing their kinds. One control base,
// TZelkControl, named by its two kinds: TZelkParentControl (windowed, can hold children:
// lists, panels, the frame) and TZelkGraphicControl (windowless: labels, pictures); beside it
// TZelkFrameControl (an embeddable borderless form whose children paint into the root).
#pragma once

#include <cstdint>
#include <functional>

#include "framework/form.h"
#include "gfx/bitmap32.h"

namespace qlm::skin {

using fw::Control;
using gfx::Bitmap32;
using platform::Point;
using platform::Rect;

// Where a control is composed: as a child of the frame itself, as a child of another
// control, or as a child of an embedded skinned form (whose back buffers are kept while their
// size stays).
enum class ComposePlace : std::uint8_t { FrameChild, Child, EmbeddedChild };

class TZelkPaintable;

// What a skinned control needs from the root it paints into.
class TZelkRoot {
 public:
  virtual Bitmap32& Surface() = 0;
  // Repaints a control (from its back buffer up, children included) and flushes it, in the
  // next frame. Reached through Control::Repaint.
  virtual void RequestRepaint(TZelkPaintable& paintable) = 0;
  // Puts `rect` of the surface on the screen (after the top layer has been redrawn over it).
  virtual void FlushRect(Control& control, const Rect& rect) = 0;
  virtual void SetCursorShape(platform::CursorShape shape) = 0;
  // Paints the children of `parent` (each from its back buffer up) into the surface; `place`
  // is where they are (ComposePlace).
  virtual void ComposeChildren(Control& parent, ComposePlace place) = 0;

 protected:
  ~TZelkRoot() = default;
};

// The root of `control`: the nearest enclosing root (null when there is none).
TZelkRoot* FindRoot(Control& control);
// Copies the surface under `rect` into `buffer` when it is missing, forced, or the size changed;
// outside the surface the surface's outer colour is taken.
void CaptureUnder(const Bitmap32& surface, const Rect& rect, Bitmap32& buffer, bool force);
// A back buffer fits when every ancestor up to the host is visible and none is narrower or
// lower than the control.
bool BackBufferFits(const Control& control, const Bitmap32& buffer);

// How a skinned control takes part in its root's composition.
class TZelkPaintable {
 public:
  virtual ~TZelkPaintable() = default;
  TZelkPaintable() = default;
  TZelkPaintable(const TZelkPaintable&) = delete;
  TZelkPaintable& operator=(const TZelkPaintable&) = delete;

  virtual Control& Self() = 0;
  TZelkRoot* Root() { return FindRoot(Self()); }
  Bitmap32& BackBuffer() { return backBuffer_; }
  const Bitmap32& BackBuffer() const { return backBuffer_; }
  // Takes a copy of the surface under the control (forced, or when missing or resized).
  virtual void CaptureBackground(bool force);

  // Paints the control into the root's surface from its back buffer up (what it holds
  // included); flushes its rectangle when asked.
  virtual void Compose(TZelkRoot& root, bool flush) = 0;
  // Part of a composition of its parent: takes its background, then composes.
  virtual void ComposeIn(TZelkRoot& root, ComposePlace place) = 0;
  // The reaction to a hover or press change.
  virtual void StateChanged(TZelkRoot& root) = 0;
  // A top-layer control is composed last and redraws itself over whatever is flushed under it.
  virtual bool TopLayer() const { return false; }
  virtual void RepaintTopLayer(Control* /*asking*/, const Rect& /*rect*/) {}
  virtual void RefreshTopLayer(TZelkRoot& /*root*/) {}

 protected:
  Bitmap32 backBuffer_;
};

// The paintable face of a control, or null for a plain one.
TZelkPaintable* AsPaintable(Control& control);

// Every skinned control: it paints into its root from its back buffer up, and takes the
// mouse by one rule (hot, pressed, then its released face is shown before the click runs —
// a click may open a modal box). Windowed ones hold children, composed after the control
// itself; windowless ones track whether they were shown, so that hiding them puts back what
// lay beneath once.
class TZelkControl : public Control, public TZelkPaintable {
 public:
  explicit TZelkControl(bool windowed) : Control(windowed) {}

  std::uint8_t Alpha() const { return alpha_; }
  void SetAlpha(std::uint8_t alpha);
  bool OwnerPainted = false;
  bool IsTopLayer = false;
  bool RepaintOnHover = true;  // windowed: a hover or press change repaints the control
  bool HoverPainting = false;  // windowless: paints a hover state (PaintHover)
  bool WasVisible = false;     // windowless: shown at the last composition
  // Draws the skin's focus mark over it while the keyboard has it (FocusMarked); false for
  // controls that show the focus themselves (text boxes, lists).
  virtual bool MarksFocus() const { return true; }
  virtual Rect FocusMarkRect() const { return SurfaceRect(); }  // where it is drawn

  Control& Self() override { return *this; }
  // Composed by its root (from its back buffer up) in the next frame.
  void Repaint() override;
  virtual void AlphaChanged() {}  // the root rebuilds; others are repainted by their root
  // Paints the control into the root surface at its rectangle (children come afterwards).
  virtual void PaintTo(Bitmap32& /*surface*/) {}
  virtual void PaintHover(Bitmap32& surface) { PaintTo(surface); }
  // True when PaintTo replaces every pixel of its rectangle: what lay beneath need not be put
  // back first.
  virtual bool CoversItsRect() const { return false; }

  void Compose(TZelkRoot& root, bool flush) override;
  void ComposeIn(TZelkRoot& root, ComposePlace place) override;
  void StateChanged(TZelkRoot& root) override;
  bool TopLayer() const override { return IsTopLayer && !OwnerPainted; }
  void RefreshTopLayer(TZelkRoot& root) override;

  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Paint(Bitmap32& surface, const Rect& area) override;

 protected:
  // The hover or press face changed: shown at once (a click that follows may run a modal loop).
  void FaceChanged();

 private:
  void ComposeWindowed(TZelkRoot& root, bool flush);
  void ComposeWindowless(TZelkRoot& root, bool flush);
  std::uint8_t alpha_ = 255;
};

// A skinned control that can hold children (lists, panels, edits, the frame).
class TZelkParentControl : public TZelkControl {
 public:
  TZelkParentControl() : TZelkControl(true) {}
};

// A windowless skinned control (labels, pictures, the animation).
class TZelkGraphicControl : public TZelkControl {
 public:
  TZelkGraphicControl() : TZelkControl(false) {}
};

class TZelkFrameControl : public fw::Form, public TZelkPaintable {
 public:
  std::uint8_t Alpha = 255;
  Control& Self() override { return *this; }
  void Repaint() override;
  // Paints nothing itself: its children paint into the root.
  void Paint(Bitmap32&, const Rect&) override {}

  void Compose(TZelkRoot& root, bool flush) override;
  void ComposeIn(TZelkRoot& root, ComposePlace place) override;
  void StateChanged(TZelkRoot&) override {}
};

// The skin's focus mark along the inside of `area`: a blue line with a white one inside it,
// seen on light faces and on dark ones alike.
void DrawFocusMark(Bitmap32& surface, const Rect& area);

// The part of the surface where `control` may paint: its rectangle within every ancestor's
// (children are clipped to their parents).
Rect VisibleRect(const Control& control);

// Takes the background of `control` and of everything visible inside it.
void CaptureTree(Control& control);

}  // namespace qlm::skin
