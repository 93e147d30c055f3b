// The notice that offers a newer version found by the check at start: a small card at the
// bottom left of the main window with "Quillmar x.y.z is available.", the first line of the
// feed's note, "Details..." (the update dialog) and "Dismiss". It lies over the pages like
// the caught-address notice.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "skin/zelk_button.h"
#include "skin/zelk_label.h"
#include "skin/zelk_panel.h"
#include "update/update_feed.h"

namespace qlm::ui {

class TUpdateNotice : public skin::TZelkPanel {
 public:
  static constexpr int kWidth = 340, kHeight = 88;

  TUpdateNotice();
  void Offer(const update::UpdateFeed& feed);
  void Dismiss();
  const std::optional<update::UpdateFeed>& Offered() const { return feed_; }
  void TranslateTexts();

  // "Details...": the offered feed (the notice is gone by then).
  std::function<void(const update::UpdateFeed& feed)> OnOpen;
  std::function<void()> OnHidden;

  skin::TZelkLabel* lblHead = nullptr;
  skin::TZelkLabel* lblWhat = nullptr;
  skin::TZelkButton* btnOpen = nullptr;
  skin::TZelkButton* btnDismiss = nullptr;

  void RepaintTopLayer(fw::Control* asking, const platform::Rect& rect) override;
  void PaintTo(gfx::Bitmap32& surface) override;

 private:
  std::optional<update::UpdateFeed> feed_;
};

}  // namespace qlm::ui
