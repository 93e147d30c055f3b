// The main window: watch addresses from outside — the clipboard, drops, the command line and
// a second start's hand-off.
#include "base/files.h"
#include "base/text.h"
#include "engine/file_naming.h"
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
  titleLookup_ =
      std::make_unique<TitleLookup>([this](const std::string& url, const std::string& title) {
        if (CaughtNotice) CaughtNotice->SetTitle(url, title);
      });
}

void TFrmQLMMain::AddAddresses(const std::vector<std::string>& urls) {
  if (urls.empty() || destroying_) return;
  if (!savedDownloadsLoaded_) {
    waitingAddresses_.insert(waitingAddresses_.end(), urls.begin(), urls.end());
    return;
  }
  bool added = false;
  for (const std::string& url : urls) {
    if (!IsAcceptableWatchUrl(url) || Manager->HasJob(url)) continue;
    AddDownload(DownloadRequest(url), true);
    added = true;
  }
  if (!added) ShowAlreadyListedBox();
}

void TFrmQLMMain::ClipboardChanged() {
  if (!Config.CatchClipboard || destroying_) return;
  const std::vector<std::string> urls =
      clipboardCatch_.Offer(platform::GetClipboardText(), platform::ClipboardSetByThisProgram(),
                            [this](std::string_view url) { return Manager->HasJob(url); });
  if (urls.empty()) return;
  if (Config.DownloadCaughtAtOnce) {
    AddAddresses(urls);
    return;
  }
  // Shown at once; a minimised window shows it when restored, and its button flashes.
  CaughtNotice->Offer(urls);
  titleLookup_->Ask(urls, Config.ProxyInfo);
  if (platform::TopWindow* w = Window(); w && (w->Minimized() || ZelkForm1->MinimizedWithCaption()))
    w->FlashTaskbarButton();
}

void TFrmQLMMain::TakeDrop(const platform::DroppedData& data) {
  std::vector<std::string> urls;
  for (const std::string& text : data.texts) AppendWatchUrls(text, urls);
  for (const std::string& file : data.files) {
    if (!SameTextNoCase(ExtensionOf(file), ".url")) continue;
    if (const auto bytes = ReadFileBytes(file, kMaxIntakeBytes))
      AppendWatchUrls(InternetShortcutUrl(DecodeBytes(*bytes).text), urls);
  }
  if (urls.empty())
    ShowBadUrlBox();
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
