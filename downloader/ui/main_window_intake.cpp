// The main window: watch addresses from outside — the clipboard, drops, the command line and
// a second start's hand-off.
#include "base/files.h"
#include "base/text.h"
#include "engine/file_naming.h"
#include "engine/text_helpers.h"
#include "platform/clipboard.h"
#include "platform/ui_loop.h"
#include "ui/address_intake.h"
#include "ui/caught_url_notice.h"
#include "ui/form_controls.h"
#include "ui/main_window.h"
#include "ui/watch_url_request.h"

namespace qlm::ui {

void TFrmQLMMain::CreateCaughtNotice() {
  // Last of the frame's children: over the pages, at the bottom right above the tab band.
  CaughtNotice = &ZelkForm1->Add<TCaughtUrlNotice>();
  const int right = kDesignFormWidth - 11 - 14, bottom = 456 - 14;
  CaughtNotice->SetBounds(
      {right - TCaughtUrlNotice::kWidth, bottom - TCaughtUrlNotice::kHeight, right, bottom});
  CaughtNotice->anchors = {.left = false, .top = false, .right = true, .bottom = true};
  CaughtNotice->OnDownload = [this](const std::vector<std::string>& urls) { AddAddresses(urls); };
  CaughtNotice->OnHidden = [this] { Pnlwork->Repaint(); };
  OnFocusMoved = [this](const fw::Control&, int) { PlaceCaughtNotice(); };
  titleLookup_ =
      std::make_unique<TitleLookup>([this](const std::string& url, const std::string& title) {
        if (CaughtNotice) CaughtNotice->SetTitle(url, title);
      });
}

bool TFrmQLMMain::HeldOrDownloaded(std::string_view url) const {
  return Manager->HasJob(url) || downloadedVideos_.contains(ExtractVideoId(url));
}

void TFrmQLMMain::PlaceCaughtNotice() {
  if (!CaughtNotice || !CaughtNotice->Visible()) return;
  const auto* focus = dynamic_cast<const skin::TZelkControl*>(ActiveControl());
  const int w = TCaughtUrlNotice::kWidth, h = TCaughtUrlNotice::kHeight;
  const int right = ZelkForm1->Width() - 11 - 14;
  const Rect home{right - w, PnlTabs->Top() - 14 - h, right, PnlTabs->Top() - 14};
  const Rect high{right - w, Pnlwork->Top() + 14, right, Pnlwork->Top() + 14 + h};
  // The frame's children are placed in the frame, the focus in the window's surface.
  const platform::Point o = ZelkForm1->ToSurface({0, 0});
  const auto covers = [&](const Rect& r) {
    return focus && focus != CaughtNotice && focus->Parent() != CaughtNotice &&
           !platform::Intersect({r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y},
                                focus->FocusMarkRect())
                .Empty();
  };
  const Rect place = covers(home) && !covers(high) ? high : home;
  if (place == CaughtNotice->Bounds()) return;
  CaughtNotice->SetBounds(place);
  Pnlwork->Repaint();  // what it covered, and it again on top
}

void TFrmQLMMain::AddAddresses(const std::vector<std::string>& urls) {
  if (urls.empty() || destroying_) return;
  if (!savedDownloadsLoaded_) {
    waitingAddresses_.insert(waitingAddresses_.end(), urls.begin(), urls.end());
    return;
  }
  bool added = false;
  for (const std::string& url : urls) {
    if (!IsAcceptableWatchUrl(url) || HeldOrDownloaded(url)) continue;
    AddDownload(DownloadRequest(url), true);
    added = true;
  }
  if (!added) ShowAlreadyListedBox();
}

void TFrmQLMMain::ClipboardChanged() {
  if (!Config.CatchClipboard || destroying_) return;
  const std::vector<std::string> urls =
      clipboardCatch_.Offer(platform::GetClipboardText(), platform::ClipboardSetByThisProgram(),
                            [this](std::string_view url) { return HeldOrDownloaded(url); });
  if (urls.empty()) return;
  if (Config.DownloadCaughtAtOnce) {
    AddAddresses(urls);
    return;
  }
  // Shown at once; a minimised window shows it when restored, and its button flashes.
  CaughtNotice->Offer(urls);
  PlaceCaughtNotice();
  titleLookup_->Ask(urls, Config.ProxyInfo);
  if (platform::TopWindow* w = Window(); w && (w->Minimized() || ZelkForm1->MinimizedWithCaption()))
    w->FlashTaskbarButton();
}

void TFrmQLMMain::TakeDrop(const platform::DroppedData& data) {
  std::vector<std::string> urls;
  bool tooLong = false;
  for (const std::string& text : data.texts) AppendWatchUrls(text, urls, &tooLong);
  for (const std::string& file : data.files) {
    if (!SameTextNoCase(ExtensionOf(file), ".url")) continue;
    if (const auto bytes = ReadFileBytes(file, kMaxIntakeBytes))
      AppendWatchUrls(InternetShortcutUrl(DecodeBytes(*bytes).text), urls, &tooLong);
  }
  if (urls.empty())
    ShowBadUrlBox(tooLong);
  else
    AddAddresses(urls);
}

bool TFrmQLMMain::TakeHandedAddresses(std::uint32_t kind, std::string_view data) {
  if (kind != kAddressHandOffKind || data.size() > kMaxIntakeBytes) return false;
  // Tested again here: any program may send this message.
  std::vector<std::string> urls = ExtractWatchUrls(data);
  if (urls.empty()) return false;
  // The sender waits for the answer: the downloads are added after it has it.
  platform::PostTask([this, alive = Watched(), urls = std::move(urls)] {
    if (alive.Alive()) AddAddresses(urls);
  });
  return true;
}

}  // namespace qlm::ui
