#include "framework/hint_window.h"

#include <algorithm>
#include <cmath>

#include "gfx/text.h"

namespace qlm::fw {
namespace {

constexpr int kPadX = 6, kPadY = 4;
constexpr int kMaxWidth = 320;

// In pixels: the text's block measured in units, its size at `scale`.
platform::Rect Placement(const std::string& text, platform::Point at, const gfx::Font& font,
                         double scale) {
  const gfx::TextSize size = gfx::MeasureTextBlock(font, text, kMaxWidth, {.wordWrap = true});
  const int w = static_cast<int>(std::lround((size.width + 2 * kPadX + 2) * scale));
  const int h = static_cast<int>(std::lround((size.height + 2 * kPadY + 2) * scale));
  const platform::Rect work = platform::PrimaryWorkArea();
  const int left = std::clamp(at.x, work.left, std::max(work.left, work.right - w));
  const int top = std::clamp(at.y, work.top, std::max(work.top, work.bottom - h));
  return {left, top, left + w, top + h};
}

}  // namespace

HintWindow::HintWindow(const std::string& text, platform::Point screen, platform::WindowId owner,
                       const HintLook& look, double scale)
    : text_(text),
      window_({"", Placement(text, screen, look.font, scale), true, true, owner}, nullptr) {
  const platform::Rect px = window_.Bounds();
  const platform::Rect r{0, 0, static_cast<int>(std::lround(px.Width() / scale)),
                         static_cast<int>(std::lround(px.Height() / scale))};
  surface_.SetScaledSize(r.Width(), r.Height(), scale, gfx::Opaque(look.background));
  surface_.FrameRect(surface_.Bounds(), gfx::Opaque(look.border), gfx::CombineMode::Copy);
  gfx::DrawAlphaText(surface_, look.font,
                     {kPadX + 1, kPadY + 1, r.Width() - kPadX - 1, r.Height() - kPadY - 1},
                     {.wordWrap = true}, text);
  window_.Present(surface_.View());
  window_.Show(false);
}

}  // namespace qlm::fw
