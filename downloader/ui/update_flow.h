// The program's side of updates. The menu's check always answers (a box, or the update
// dialog); the check at start runs when the setting is on and the last one is a day old, and
// says nothing unless a newer version is offered (then `offerNotice`). Install fetches the
// installer into the profile's update folder with progress, proves it against the signed
// feed, starts it silently in the way the program was installed, and asks the window to close
// the normal way (the installer waits for it, then starts the new version). A portable copy
// fetches and proves the release zip instead and stages its files for the next start.
// The checks and the download run on a worker; their answers come back on the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "framework/form.h"
#include "framework/timer_component.h"
#include "net/http_client.h"
#include "platform/alive_token.h"
#include "shell/download_config.h"
#include "skin/zelk_message_box.h"
#include "update/update_check.h"
#include "update/update_download.h"

namespace qlm::ui {

class TFrmUpdate;

class TUpdateFlow {
 public:
  struct Hooks {
    fw::Form* owner = nullptr;
    std::function<int(const std::string& text, const std::string& caption, skin::BoxButtons buttons,
                      skin::BoxKind kind)>
        showBox;
    std::function<void()> endBox;  // the box on the screen goes, as its OK would
    std::function<void(const update::UpdateFeed& feed)> offerNotice;
    std::function<void()> closeProgram;
  };

  TUpdateFlow(TDownloadConfig& config, Hooks hooks);
  ~TUpdateFlow();  // ends a check or download in flight and waits for its worker
  TUpdateFlow(const TUpdateFlow&) = delete;
  TUpdateFlow& operator=(const TUpdateFlow&) = delete;

  void CheckFromMenu();
  void CheckAtStart(std::int64_t nowSeconds);
  // The update dialog for `feed` (from the menu's answer or the notice).
  void OfferInstall(const update::UpdateFeed& feed);
  bool Busy() const { return worker_.joinable(); }
  // The update dialog while it is open (for tests and screenshots).
  TFrmUpdate* Dialog() const { return dialog_; }

  // The keys the feed must be signed with and the running version: the program's own, read
  // at the first check rather than at start, unless a test set them before.
  std::vector<update::PublicKey> keys;
  std::optional<update::VersionNumber> running;

 private:
  void StartCheck(bool fromMenu);
  void Answer(const update::UpdateCheckResult& result, bool fromMenu);
  void Install(const update::UpdateFeed& feed);
  void StartDownload(const update::UpdateFeed& feed, update::UpdateKind kind);
  void DownloadDone(const update::UpdateFeed& feed, update::UpdateKind kind,
                    const update::UpdateDownloadResult& result, const std::string& path,
                    bool staged);
  void RunInstaller(const update::UpdateFeed& feed, const std::string& path);
  // The portable release was unpacked (on the download's worker) and waits for the next
  // start, or could not be.
  void PortableStaged(const update::UpdateFeed& feed, bool staged);
  void Join();
  std::string UpdateFolder() const;

  TDownloadConfig& config_;
  Hooks hooks_;
  bool checkingAtStart_ = false;  // the check under way is the one at start
  bool menuAsked_ = false;        // the menu asked meanwhile: its answer is shown
  bool checkingBox_ = false;      // the menu's "Checking for a new version…" box is up
  std::optional<update::UpdateCheckResult> held_;  // the answer, once that box has gone
  std::int64_t startCheckAt_ = 0;
  net::HttpClient client_;
  std::thread worker_;
  TFrmUpdate* dialog_ = nullptr;  // the update dialog while it is open
  std::atomic<int> stop_{0};
  std::atomic<std::int64_t> received_{0};
  std::atomic<bool> unpacking_{false};  // the download is in, the worker unpacks it
  fw::TimerComponent progress_;
  platform::AliveToken alive_;
};

}  // namespace qlm::ui
