// The notice that offers copied watch addresses for download: a small card at the bottom
// right of the main window with the address (its title once known), "Download" (or
// "Download all (n)" for several) and "Dismiss". It lies over the pages: a repaint beneath it
// paints it again. It forgets an address downloaded another way, and goes by itself a while
// after the last offer unless the keyboard is on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "skin/zelk_button.h"
#include "skin/zelk_label.h"
#include "ui/notice_card.h"

namespace qlm::ui {

class TCaughtUrlNotice : public TNoticeCard {
 public:
  TCaughtUrlNotice();
  // Adds addresses to those offered (repeats are ignored) and shows the notice.
  void Offer(const std::vector<std::string>& urls);
  // The title of an offered address, once known, replaces the address in the text.
  void SetTitle(const std::string& url, const std::string& title);
  // Forgets the offer and hides.
  void Dismiss() override;
  // Forgets the offered addresses for which `held` holds (queued or downloaded meanwhile);
  // hides when none is left.
  void Drop(const std::function<bool(const std::string& url)>& held);
  static constexpr std::uint32_t kShownMs = 60000;
  const std::vector<std::string>& Offered() const { return urls_; }
  void TranslateTexts();

  // Download or "Download all": the offered addresses (the notice is gone by then).
  std::function<void(const std::vector<std::string>& urls)> OnDownload;

  skin::TZelkLabel* lblHead = nullptr;
  skin::TZelkLabel* lblWhat = nullptr;
  skin::TZelkButton* btnDownload = nullptr;
  skin::TZelkButton* btnDismiss = nullptr;

 private:
  void Refresh();
  void Expire();
  platform::Timer expiry_;
  std::vector<std::string> urls_;
  std::vector<std::string> titles_;  // by index of urls_; empty until known
};

}  // namespace qlm::ui
