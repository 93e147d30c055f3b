#include "framework/hint_window.h"

#include <algorithm>

#include "gfx/text.h"

namespace qlm::fw {
namespace {

constexpr int kPadX = 6, kPadY = 4;
constexpr int kMaxWidth = 320;

platform::Rect Placement(const std::string& text, platform::Point at, const gfx::Font& font) {
  const gfx::TextSize size = gfx::MeasureTextBlock(font, text, kMaxWidth, {.wordWrap = true});
  const int w = size.width + 2 * kPadX + 2, h = size.height + 2 * kPadY + 2;
  const platform::Rect work = platform::PrimaryWorkArea();
  const int left = std::clamp(at.x, work.left, std::max(work.left, work.right - w));
  const int top = std::clamp(at.y, work.top, std::max(work.top, work.bottom - h));
  return {left, top, left + w, top + h};
}

}  // namespace

HintWindow::HintWindow(const std::string& text, platform::Point screen, platform::WindowId owner,
                       const HintLook& look)
    : text_(text), window_({"", Placement(text, screen, look.font), true, true, owner}, nullptr) {
  const platform::Rect r = window_.Bounds();
  surface_.SetSize(r.Width(), r.Height(), gfx::Opaque(look.background));
  surface_.FrameRect(surface_.Bounds(), gfx::Opaque(look.border), gfx::CombineMode::Copy);
  gfx::DrawAlphaText(surface_, look.font,
                     {kPadX + 1, kPadY + 1, r.Width() - kPadX - 1, r.Height() - kPadY - 1},
                     {.wordWrap = true}, text);
  window_.Present(surface_.View());
  window_.Show(false);
}

}  // namespace qlm::fw
