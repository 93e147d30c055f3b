// The tool-tip of a form: a small topmost window with the hint text, near the pointer.
#pragma once

#include <memory>
#include <string>

#include "gfx/bitmap32.h"
#include "gfx/text.h"
#include "platform/top_window.h"

namespace qlm::fw {

// How a hint looks: its font, its background and its border (a control may ask for its own).
struct HintLook {
  gfx::Font font = DefaultFont();
  std::uint32_t background = 0xFFFFFF;
  std::uint32_t border = 0x9AA5B1;
  static gfx::Font DefaultFont() {
    gfx::Font f;
    f.color = 0x3C3C3C;
    return f;
  }
};

class HintWindow {
 public:
  // Shows `text` with its top-left corner near `screen` (pixels; kept on the work area),
  // drawn at `scale` (its owner's).
  HintWindow(const std::string& text, platform::Point screen, platform::WindowId owner,
             const HintLook& look = {}, double scale = 1.0);
  const std::string& Text() const { return text_; }
  platform::TopWindow& Window() { return window_; }

 private:
  std::string text_;
  gfx::TextSize box_;  // units
  gfx::Bitmap32 surface_;
  platform::TopWindow window_;
};

}  // namespace qlm::fw
