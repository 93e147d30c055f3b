// The tool-tip of a form: a small topmost window with the hint text, near the pointer.
#pragma once

#include <memory>
#include <string>

#include "gfx/bitmap32.h"
#include "platform/top_window.h"

namespace qlm::fw {

class HintWindow {
 public:
  // Shows `text` with its top-left corner near `screen` (kept on the work area).
  HintWindow(const std::string& text, platform::Point screen, platform::WindowId owner);
  const std::string& Text() const { return text_; }
  platform::TopWindow& Window() { return window_; }

 private:
  std::string text_;
  gfx::Bitmap32 surface_;
  platform::TopWindow window_;
};

}  // namespace qlm::fw
