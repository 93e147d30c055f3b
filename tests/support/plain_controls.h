// Plain controls painted by the framework's own tree walk (Form::Update), for the tests and
// the benchmark of that walk: a panel (a windowed container with a fill and an optional
// frame), a label (text) and a paint box (drawn by its OnPaint). The program's controls are
// the skin's.
#pragma once

#include <string>

#include "framework/control.h"

namespace qlm::fw {

class Panel : public Control {
 public:
  Panel() : Control(true) { TabStop = false; }
  gfx::Pixel Color = gfx::Opaque(0xF0F0F0);
  bool Transparent = false;                    // paints nothing itself
  gfx::Pixel BorderColor = gfx::kTransparent;  // transparent: no frame
  void Paint(Bitmap32& surface, const Rect& area) override;
};

class Label : public Control {
 public:
  Label() : Control(false) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  gfx::TextFormat Format{.valign = gfx::VAlign::Center, .singleLine = true};
  gfx::Pixel Color = gfx::kTransparent;  // a fill under the text when not transparent
  void Paint(Bitmap32& surface, const Rect& area) override;

 private:
  std::string caption_;
};

class PaintBox : public Control {
 public:
  PaintBox() : Control(false) {}
};

}  // namespace qlm::fw
