/*
 * Keeps a list of offered addresses with a parallel list of titles and shows them as one card.
 * Offer adds and restarts the expiry time, Drop and SetTitle adjust the lists, and Refresh
 * rebuilds the texts from them. Dismiss is the common end for the button, the expiry and an
 * emptied list. Both lists must change together, since they are matched by index.
 */
#include "ui/caught_url_notice.h"

#include <algorithm>

#include "shell/language.h"
#include "shell/message_template.h"
#include "skin/skin_pictures.h"
#include "ui/form_controls.h"

namespace qlm::ui {

// The product's blue down the left edge marks it as the program's own offer.
TCaughtUrlNotice::TCaughtUrlNotice() : TNoticeCard(0x0A6FC2) {
  Name = "CaughtUrlNotice";
  lblHead = &AddLabel(*this, "lblHead", "Video address copied", At(14, 10, kWidth - 28, 18));
  lblHead->Fonts[skin::TZelkLabel::kNormal].bold = true;
  lblHead->Fonts[skin::TZelkLabel::kNormal].color = 0x0A6FC2;
  lblWhat = &AddLabel(*this, "lblWhat", "", At(14, 30, kWidth - 28, 18));
  lblWhat->EndEllipsis = true;
  btnDismiss = &AddButton(*this, "btnDismiss", "Dismiss", At(kWidth - 14 - 84, 54, 84, 25));
  // Placed from the right: 14 margin, 84 for Dismiss, 8 gap, 124 for this button. A width of 300
  // would put Dismiss at 202 and this one at 70.
  btnDownload =
      &AddButton(*this, "btnDownload", "Download", At(kWidth - 14 - 84 - 8 - 124, 54, 124, 25));
  btnDismiss->OnClick = [this](fw::Control&) { Dismiss(); };
  btnDownload->OnClick = [this](fw::Control&) {
    // Taken out before Dismiss clears the list. The handler runs last, on this local list, so it
    // can change the offer without touching what it is reading.
    const std::vector<std::string> urls = std::move(urls_);
    Dismiss();
    if (OnDownload) OnDownload(urls);
  };
}

void TCaughtUrlNotice::Offer(const std::vector<std::string>& urls) {
  for (const std::string& url : urls)
    if (std::find(urls_.begin(), urls_.end(), url) == urls_.end()) {
      urls_.push_back(url);
      titles_.emplace_back();
    }
  if (urls_.empty()) return;
  Refresh();
  ShowCard();
  // Started even when the addresses were all repeats, so the time counts from the latest offer.
  expiry_.Start(kShownMs, false, [this] { Expire(); });
}

void TCaughtUrlNotice::Drop(const std::function<bool(const std::string& url)>& held) {
  // Goes backwards so that erasing does not shift entries still to be tested: with 1 and 2 of
  // three held, 2 goes first, then 1, then 0 is tested.
  for (std::size_t i = urls_.size(); i-- > 0;)
    if (held(urls_[i])) {
      urls_.erase(urls_.begin() + static_cast<std::ptrdiff_t>(i));
      titles_.erase(titles_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  if (urls_.empty())
    Dismiss();
  else
    Refresh();
}

void TCaughtUrlNotice::Expire() {
  // Not from under the user's keys: it waits until the keyboard has left it.
  const fw::Form* form = const_cast<TCaughtUrlNotice*>(this)->OwnerForm();
  // Climbs from the focused control through its parents; meeting this card means the keyboard is
  // inside it, and the check is repeated after 60000 / 4 = 15000 ms.
  for (const fw::Control* c = form ? form->ActiveControl() : nullptr; c; c = c->Parent())
    if (c == this) return expiry_.Start(kShownMs / 4, false, [this] { Expire(); });
  Dismiss();
}

void TCaughtUrlNotice::SetTitle(const std::string& url, const std::string& title) {
  for (std::size_t i = 0; i < urls_.size(); ++i)
    if (urls_[i] == url) titles_[i] = title;
  // A title may arrive after the offer is gone; Refresh reads the first address and must not run
  // on an empty list.
  if (!urls_.empty()) Refresh();
}

void TCaughtUrlNotice::Dismiss() {
  expiry_.Stop();
  urls_.clear();
  titles_.clear();
  HideCard();
}

void TCaughtUrlNotice::TranslateTexts() {
  if (!urls_.empty()) Refresh();
  btnDismiss->SetCaption(ReadLanguageText("Translation", "CaughtDismiss", "Dismiss"));
  RepaintCard();
}

// Needs at least one address. With three, the texts become "3 video addresses copied" and
// "Download all (3)" in the default wording.
void TCaughtUrlNotice::Refresh() {
  const std::string count = std::to_string(urls_.size());
  const bool several = urls_.size() > 1;
  lblHead->SetCaption(
      several
          ? FillTemplate(ReadLanguageText("Translation", "CaughtMany", "%1 video addresses copied"),
                         {count})
          : ReadLanguageText("Translation", "CaughtOne", "Video address copied"));
  // The first address names the offer; its title once the service told it.
  const std::string& first = titles_.empty() || titles_[0].empty() ? urls_[0] : titles_[0];
  lblWhat->SetCaption(first);
  // The hint keeps the address readable when the title has taken its place in the label.
  lblWhat->Hint = urls_[0];
  btnDownload->SetCaption(
      several
          ? FillTemplate(ReadLanguageText("Translation", "CaughtDownloadAll", "Download all (%1)"),
                         {count})
          : ReadLanguageText("Translation", "CaughtDownload", "Download"));
  RepaintCard();
}

}  // namespace qlm::ui
