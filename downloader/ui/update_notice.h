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
#include "ui/notice_card.h"
#include "update/update_feed.h"

namespace qlm::ui {

class TUpdateNotice : public TNoticeCard {
 public:
  TUpdateNotice();
  void Offer(const update::UpdateFeed& feed);
  void Dismiss() override;
  const std::optional<update::UpdateFeed>& Offered() const { return feed_; }
  void TranslateTexts();

  // "Details...": the offered feed (the notice is gone by then).
  std::function<void(const update::UpdateFeed& feed)> OnOpen;

  skin::TZelkLabel* lblHead = nullptr;
  skin::TZelkLabel* lblWhat = nullptr;
  skin::TZelkButton* btnOpen = nullptr;
  skin::TZelkButton* btnDismiss = nullptr;

 private:
  std::optional<update::UpdateFeed> feed_;
};

}  // namespace qlm::ui
