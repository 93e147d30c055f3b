// What the notices over the main window's pages share: a white card with a grey border and a
// coloured edge down its left side, shown over what lies beneath and painted again on top
// whenever something beneath repaints; hidden, it asks for what it covered (OnHidden).
#pragma once

#include <cstdint>
#include <functional>

#include "skin/zelk_panel.h"

namespace qlm::ui {

class TNoticeCard : public skin::TZelkPanel {
 public:
  static constexpr int kWidth = 340, kHeight = 88;

  explicit TNoticeCard(std::uint32_t edgeColor);

  // The card hid: what lay beneath must be painted again.
  std::function<void()> OnHidden;
  // Its "Dismiss" (also Esc in the main window while it shows).
  virtual void Dismiss() = 0;
  // An alert to readers: its heading names it, the line under it describes it.
  fw::AccNode Describe() const override;

  void RepaintTopLayer(fw::Control* asking, const platform::Rect& rect) override;
  void PaintTo(gfx::Bitmap32& surface) override;

 protected:
  void ShowCard();     // visible, composed over what lies beneath
  void HideCard();     // hidden (OnHidden when it was shown)
  void RepaintCard();  // after its texts changed, when shown

 private:
  std::uint32_t edge_;
};

}  // namespace qlm::ui
