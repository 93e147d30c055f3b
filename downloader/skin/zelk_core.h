// The drawing model every skinned control shares. All skinned controls of a window paint into
// one 32-bit surface owned by the window's frame (TZelkForm, the root). Each control keeps a
// back buffer: a copy of the surface under it taken before it paints, so that it can be erased
// and redrawn alone. Controls tell the root what changed (RequestRepaint, ControlStateChanged,
// FlushRect); the root repaints and puts just that rectangle on the screen.
//
// Three kinds: TZelkParentControl (windowed, can hold children: lists, panels, the frame),
// TZelkGraphicControl (windowless: labels, buttons, caption buttons) and TZelkFrameControl (an
// embeddable borderless form whose children paint into the root).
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

class TZelkForm;

// The root of `control`: the nearest enclosing frame (null when there is none).
TZelkForm* FindRoot(Control& control);
// Copies the surface under `rect` into `buffer` when it is missing, forced, or the size changed;
// outside the surface the surface's outer colour is taken.
void CaptureUnder(const Bitmap32& surface, const Rect& rect, Bitmap32& buffer, bool force);
// A back buffer fits when every ancestor up to the host is visible and none is narrower or
// lower than the control.
bool BackBufferFits(const Control& control, const Bitmap32& buffer);

class TZelkParentControl : public Control {
 public:
  TZelkParentControl() : Control(true) {}

  std::uint8_t Alpha() const { return alpha_; }
  void SetAlpha(std::uint8_t alpha);
  bool IsRoot = false;
  bool OwnerPainted = false;
  bool IsTopLayer = false;
  bool RepaintOnHover = true;

  TZelkForm* Root() { return FindRoot(*this); }
  Bitmap32& BackBuffer() { return backBuffer_; }
  const Bitmap32& BackBuffer() const { return backBuffer_; }

  virtual void CaptureBackground(bool force);
  virtual void AlphaChanged() {}
  // Root operations: nothing in a plain control; the frame implements them.
  virtual void RebuildAll() {}
  virtual void UpdateWholeWindow() {}
  virtual void FlushRect(Control& /*control*/, const Rect& /*rect*/) {}
  // Top-layer controls redraw the part of themselves inside `rect` over the surface.
  virtual void RepaintTopLayer(Control* /*asking*/, const Rect& /*rect*/) {}
  // Paints the control into the root surface at its rectangle (children come afterwards).
  virtual void PaintTo(Bitmap32& /*surface*/) {}
  virtual void RequestRepaint(Control& /*control*/) {}
  virtual void ControlStateChanged(Control& /*control*/) {}

  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Paint(Bitmap32& surface, const Rect& area) override;

 protected:
  Bitmap32 backBuffer_;

 private:
  std::uint8_t alpha_ = 255;
};

class TZelkGraphicControl : public Control {
 public:
  TZelkGraphicControl() : Control(false) {}

  bool HoverPainting = false;  // paints a hover state (PaintHover)
  bool WasVisible = false;

  TZelkForm* Root() { return FindRoot(*this); }
  Bitmap32& BackBuffer() { return backBuffer_; }

  virtual void CaptureBackground(bool force);
  virtual void PaintTo(Bitmap32& /*surface*/) {}
  virtual void PaintHover(Bitmap32& surface) { PaintTo(surface); }

  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Paint(Bitmap32& surface, const Rect& area) override;

 protected:
  Bitmap32 backBuffer_;
};

class TZelkFrameControl : public fw::Form {
 public:
  std::uint8_t Alpha = 255;
  TZelkForm* Root() { return FindRoot(*this); }
  Bitmap32& BackBuffer() { return backBuffer_; }
  virtual void CaptureBackground(bool force);
  // Paints nothing itself: its children paint into the root.
  void Paint(Bitmap32&, const Rect&) override {}

 protected:
  Bitmap32 backBuffer_;
};

}  // namespace qlm::skin
