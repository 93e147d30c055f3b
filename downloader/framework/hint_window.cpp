/*
 * Builds a finished tool-tip within the constructor: the text is measured in units, the box is
 * placed in pixels, and the picture is drawn before the window shows. The window gets no event
 * receiver, so it reports nothing back.
 */
#include "framework/hint_window.h"

#include <algorithm>

#include "gfx/text.h"

namespace qlm::fw {
namespace {

constexpr int kPadX = 6, kPadY = 4;
constexpr int kMaxWidth = 320;

// The hint's size in units: the text's block, its padding and border.
gfx::TextSize BoxOf(const std::string& text, const gfx::Font& font) {
  // Font, wrapping and width limit have to agree with the drawing below. A text of 100 by 16 gives
  // a box of 114 by 26.
  const gfx::TextSize size = gfx::MeasureTextBlock(font, text, kMaxWidth, {.wordWrap = true});
  return {size.width + 2 * kPadX + 2, size.height + 2 * kPadY + 2};
}

// Its place on the screen, in pixels: `box` at `scale`, near `at`, on the work area.
platform::Rect Placement(gfx::TextSize box, platform::Point at, double scale) {
  const int w = platform::ScaledLength(box.width, scale);
  const int h = platform::ScaledLength(box.height, scale);
  const platform::Rect work = platform::PrimaryWorkArea();
  // At 1800 on an area ending at 1920, a 200-wide hint moves to 1720. The max keeps the clamp's
  // limits in order when the hint is wider than the area.
  const int left = std::clamp(at.x, work.left, std::max(work.left, work.right - w));
  const int top = std::clamp(at.y, work.top, std::max(work.top, work.bottom - h));
  return {left, top, left + w, top + h};
}

}  // namespace

HintWindow::HintWindow(const std::string& text, platform::Point screen, platform::WindowId owner,
                       const HintLook& look, double scale)
    : text_(text),
      box_(BoxOf(text, look.font)),
      window_({"", Placement(box_, screen, scale), true, true, owner}, nullptr) {
  const platform::Rect r{0, 0, box_.width, box_.height};
  surface_.SetScaledSize(r.Width(), r.Height(), scale, gfx::Opaque(look.background));
  surface_.FrameRect(surface_.Bounds(), gfx::Opaque(look.border), gfx::CombineMode::Copy);
  gfx::DrawAlphaText(surface_, look.font,
                     {kPadX + 1, kPadY + 1, r.Width() - kPadX - 1, r.Height() - kPadY - 1},
                     {.wordWrap = true}, text);
  window_.Present(surface_.View());
  window_.Show(false);
}

}  // namespace qlm::fw
