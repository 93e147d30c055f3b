/*
 * Runs one check or one download at a time on a single worker thread, and a joinable worker is
 * what counts as busy. The worker gets copies of its settings plus pointers to the atomics, and
 * posts its result to the UI thread. There the task first makes sure this object still lives, then
 * joins the worker, and only then acts on the result. A check leads to a box, a notice or the
 * dialog; the dialog's Install leads to a download, and that to the installer or to staged
 * portable files.
 */
#include "ui/update_flow.h"

#include "engine/requests.h"
#include "platform/file_system.h"
#include "platform/held_file.h"
#include "platform/shell_services.h"
#include "platform/ui_loop.h"
#include "shell/language.h"
#include "shell/message_template.h"
#include "ui/update_dialog.h"
#include "update/portable_update.h"
#include "update/update_rule.h"

namespace qlm::ui {
namespace {

std::string Text(std::string_view key, std::string_view english) {
  return ReadLanguageText("Translation", key, english);
}

}  // namespace

TUpdateFlow::TUpdateFlow(TDownloadConfig& config, Hooks hooks)
    : config_(config), hooks_(std::move(hooks)) {}

// The token is revoked first: an answer the worker has already posted may still run later, and
// then it returns before touching this object. The join must follow because the worker uses
// members by pointer.
TUpdateFlow::~TUpdateFlow() {
  alive_.Revoke();
  Join();
}

// Stops whatever the worker does and waits for it; without a worker it does nothing of note. The
// abort is for the check, which uses client_; a download is not given that client and watches
// stop_ alone. The flag goes back to 0 only after the join, so the old worker cannot miss it and
// the next one starts with it clear.
void TUpdateFlow::Join() {
  stop_ = 1;
  client_.Abort();
  if (worker_.joinable()) worker_.join();
  stop_ = 0;
}

void TUpdateFlow::CheckFromMenu() {
  if (!Busy()) return StartCheck(true);
  // Busy with a check the menu began, or with a download: that one gives its own answer, so the
  // request is dropped.
  if (!checkingAtStart_) return;
  // The check at start is under way: its answer is the menu's. Until it comes, a box says
  // so; the answer ends that box and follows it (or comes on its own once OK closed it).
  menuAsked_ = true;
  // Answer can run while showBox is still waiting for its OK. This flag tells it to park the
  // result in held_ and end the box, rather than open a second box over the first.
  checkingBox_ = true;
  hooks_.showBox(Text("UpdateChecking", "Checking for a new version…"),
                 Text("UpdateCaption", "Check for new version"), skin::BoxButtons::Ok,
                 skin::BoxKind::Information);
  checkingBox_ = false;
  if (held_) {
    // Taken out of held_ before Answer runs, so no old result is left for a later request.
    // checkingAtStart_ is already false here, so this second call goes straight on to the menu's
    // boxes.
    const update::UpdateCheckResult result = std::move(*held_);
    held_.reset();
    Answer(result, true);
  }
}

void TUpdateFlow::CheckAtStart(std::int64_t nowSeconds) {
  // The clean-up runs even when the check itself is switched off or not yet due, but not beside a
  // worker, which may be writing to that same folder.
  if (!Busy()) {
    if (!running) running = update::RunningVersion();
    update::RemoveUsedUpdateFiles(UpdateFolder(), *running);
  }
  if (Busy() ||
      !update::ShouldCheckAtStart(config_.CheckUpdate, config_.UpdateLastCheck, nowSeconds))
    return;
  checkingAtStart_ = true;
  // The moment of the start is remembered, not that of the answer; Answer stores it only if the
  // check reached a verdict.
  startCheckAt_ = nowSeconds;
  StartCheck(false);
}

// The caller must have made sure that Busy() is false: assigning to a thread that is still
// joinable ends the program.
void TUpdateFlow::StartCheck(bool fromMenu) {
  update::UpdateCheckSetup setup;
  setup.feedUrl = config_.UpdateFeedUrl;
  ApplyProxy(setup.proxy, config_.ProxyInfo);
  if (keys.empty()) keys = update::BuiltInUpdateKeys();
  if (!running) running = update::RunningVersion();
  setup.running = *running;
  setup.keys = keys;
  // Points into this object, which is why the worker has to be joined before the object goes.
  setup.stop = &stop_;
  worker_ = std::thread([this, setup = std::move(setup), fromMenu, watch = alive_.Watched()] {
    update::UpdateCheckResult result = update::CheckForUpdate(client_, setup);
    platform::PostTask([this, result = std::move(result), fromMenu, watch] {
      if (!watch.Alive()) return;
      // Joined before answering, since OfferInstall returns without a word while Busy() is true.
      Join();
      Answer(result, fromMenu);
    });
  });
}

void TUpdateFlow::Answer(const update::UpdateCheckResult& result, bool fromMenu) {
  using update::CheckOutcome;
  // The exchange clears the flag, so a result is treated as the start check's only once; a held
  // one coming back from CheckFromMenu skips this block.
  if (std::exchange(checkingAtStart_, false)) {
    // Only a verdict counts as the day's check: one that could not reach the feed is tried
    // again at the next start.
    if (result.outcome == CheckOutcome::Available || result.outcome == CheckOutcome::UpToDate)
      config_.UpdateLastCheck = startCheckAt_;
    // From here on the result counts as the menu's if the user asked while the check was running,
    // and the quiet rules for a start no longer apply.
    fromMenu = std::exchange(menuAsked_, false);
    if (fromMenu && checkingBox_) {
      held_ = result;
      if (hooks_.endBox) hooks_.endBox();
      return;
    }
  }
  if (!fromMenu) {  // at start: only an offer is worth a word
    // The skipped version matters only here: a check from the menu offers it all the same.
    if (result.outcome == CheckOutcome::Available &&
        update::OfferAtStart(*running, result.feed.version, config_.UpdateSkipVersion) &&
        hooks_.offerNotice)
      hooks_.offerNotice(result.feed);
    return;
  }
  const std::string error = Text("Error", "Error");
  switch (result.outcome) {
    case CheckOutcome::Available:
      OfferInstall(result.feed);
      return;
    case CheckOutcome::UpToDate:
      hooks_.showBox(FillTemplate(Text("UpdateNewest", "You have the newest version (%1)."),
                                  {running->ToString()}),
                     Text("Information", "Information"), skin::BoxButtons::Ok,
                     skin::BoxKind::Information);
      return;
    case CheckOutcome::NotVerified:
      hooks_.showBox(Text("UpdateNotVerified", "The update could not be verified."), error,
                     skin::BoxButtons::Ok, skin::BoxKind::Error);
      return;
    case CheckOutcome::OutOfDate:
      hooks_.showBox(Text("UpdateOutOfDate", "The update information is out of date."), error,
                     skin::BoxButtons::Ok, skin::BoxKind::Error);
      return;
    case CheckOutcome::Failed:
      hooks_.showBox(FillTemplate(Text("UpdateNotChecked", "The update could not be checked: %1"),
                                  {result.reason}),
                     error, skin::BoxButtons::Ok, skin::BoxKind::Error);
      return;
  }
}

void TUpdateFlow::OfferInstall(const update::UpdateFeed& feed) {
  if (Busy()) return;
  TFrmUpdate dialog(hooks_.owner, feed);
  // Capturing the feed by reference is sound because ShowModal does not return before the dialog
  // is closed, and the callback lives no longer than the dialog.
  dialog.OnInstall = [this, &feed](TFrmUpdate&) { Install(feed); };
  dialog_ = &dialog;
  dialog.ShowModal();
  // Cleared before the join: a download result already posted then finds no dialog and is dropped,
  // instead of using one that has left the stack.
  dialog_ = nullptr;
  Join();  // closed while the file arrived: it stops (the piece stays for next time)
  progress_.SetEnabled(false);
  if (dialog.choice == TFrmUpdate::Choice::Skip)
    config_.UpdateSkipVersion = feed.version.ToString();
}

// Plain joining of strings, so DataPath must already end with a separator.
std::string TUpdateFlow::UpdateFolder() const {
  return config_.DataPath + "Update" + platform::PathSeparator();
}

void TUpdateFlow::Install(const update::UpdateFeed& feed) {
  if (Busy()) return;
  // Either kind of installation takes the installer; which of the two it is matters only when
  // RunInstaller starts it.
  if (platform::InstalledAs(platform::ProgramFilePath()) != platform::Installation::None) {
    StartDownload(feed, update::UpdateKind::Installer);
    return;
  }
  // Not installed: a portable copy (its settings beside it) replaces its own files.
  if (config_.DataPath.empty() || config_.DataPath != config_.AppPath) {
    dialog_->SetStatus(
        Text("UpdateNotInstalled",
             "This copy was not installed: get the new version from the home page."));
  } else if (!update::FolderWritable(config_.AppPath)) {
    dialog_->SetStatus(
        Text("UpdateFolderReadOnly",
             "The program's folder cannot be written: the update cannot be stored."));
  } else {
    StartDownload(feed, update::UpdateKind::Portable);
  }
}

// Runs with the dialog open and no worker alive. Everything the timer and the worker share is
// reset before either of them starts, so progress cannot begin with the figures of an earlier try.
void TUpdateFlow::StartDownload(const update::UpdateFeed& feed, update::UpdateKind kind) {
  dialog_->SetBusy(true);
  dialog_->SetStatus(
      FillTemplate(Text("UpdateDownloading", "Downloading the update... %1 %"), {"0"}));
  platform::CreateDirectories(UpdateFolder());
  update::UpdateDownloadSetup setup;
  const update::UpdateFile& file =
      kind == update::UpdateKind::Installer ? feed.installer : feed.portable;
  setup.file = file;
  setup.path = UpdateFolder() + update::UpdateFileName(kind, feed.version);
  ApplyProxy(setup.proxy, config_.ProxyInfo);
  setup.stop = &stop_;
  setup.received = &received_;
  received_ = 0;
  unpacking_ = false;
  // Runs on the UI thread and only reads atomics, so the worker never touches the dialog. The size
  // is copied because the feed reference may not outlast this call.
  progress_.OnTimer = [this, size = file.size](fw::TimerComponent&) {
    if (!dialog_) return;
    if (unpacking_) {
      dialog_->SetStatus(Text("UpdateUnpacking", "Unpacking the update..."));
      return;
    }
    // Whole percent, rounded down: 3,000,000 of 12,000,000 bytes gives 25, and 11,999,999 gives
    // 99. A size of 0 shows 0 rather than dividing by it.
    const std::int64_t percent = size > 0 ? received_.load() * 100 / size : 0;
    dialog_->SetStatus(FillTemplate(Text("UpdateDownloading", "Downloading the update... %1 %"),
                                    {std::to_string(percent)}));
  };
  progress_.SetInterval(250);
  progress_.SetEnabled(true);
  // Setup, feed and folder are copied, so the worker reads neither config_ nor the dialog's feed
  // while the UI thread may change or drop them.
  worker_ = std::thread([this, setup, feed, kind, app = config_.AppPath, watch = alive_.Watched()] {
    update::UpdateDownloadResult result = update::DownloadUpdateFile(setup);
    // A portable release is proven again and unpacked here too: a large archive never holds
    // the window.
    bool staged = false;
    // The stop flag is looked at again, so that a dialog closed just as the file came in does not
    // still start the unpacking.
    if (kind == update::UpdateKind::Portable && result.outcome == update::DownloadOutcome::Ready &&
        stop_ == 0) {
      unpacking_ = true;
      {
        // Proven and unpacked from the same bytes, read through a handle nobody can swap.
        platform::HeldFile zip(setup.path);
        const auto bytes = zip.Bytes(feed.portable.size);
        // The order counts: the bytes are read, then compared with the feed, and only a match
        // reaches the unpacking.
        staged = bytes && update::IsFeedFile(*bytes, feed.portable) &&
                 update::StagePortableArchive(*bytes, app);
      }
      // Comes after the inner block, whose end closes the handle on the zip. The file goes whether
      // or not staging worked.
      platform::RemoveFile(setup.path);
    }
    platform::PostTask([this, feed, kind, result, staged, path = setup.path, watch] {
      // The token is asked first, because dialog_ may be read only while this object lives.
      if (!watch.Alive() || !dialog_) return;  // the dialog closed meanwhile
      // Ends the busy state, so Install can be pressed again after a failure.
      Join();
      DownloadDone(feed, kind, result, path, staged);
    });
  });
}

void TUpdateFlow::DownloadDone(const update::UpdateFeed& feed, update::UpdateKind kind,
                               const update::UpdateDownloadResult& result, const std::string& path,
                               bool staged) {
  TFrmUpdate& dialog = *dialog_;
  // The timer stops first; a late tick would write a percentage over the final message.
  progress_.SetEnabled(false);
  dialog.SetBusy(false);
  using update::DownloadOutcome;
  if (result.outcome == DownloadOutcome::Cancelled) return;
  if (result.outcome == DownloadOutcome::Mismatch) {
    dialog.SetStatus(Text("UpdateNotVerified", "The update could not be verified."));
    return;
  }
  if (result.outcome == DownloadOutcome::Failed) {
    dialog.SetStatus(FillTemplate(
        Text("UpdateNotDownloaded", "The update could not be downloaded: %1"), {result.reason}));
    return;
  }
  if (kind == update::UpdateKind::Portable)
    PortableStaged(feed, staged);
  else
    RunInstaller(feed, path);
}

void TUpdateFlow::RunInstaller(const update::UpdateFeed& feed, const std::string& path) {
  TFrmUpdate& dialog = *dialog_;
  // Proven once more right before it runs, through a handle that keeps anyone from changing
  // or replacing it until it has started: the bytes proven are the bytes that run.
  const std::string program = platform::ProgramFilePath();
  const auto mode = platform::InstalledAs(program);
  // The folder without its last separator: C:\Apps\Quillmar\Quillmar.exe gives C:\Apps\Quillmar.
  const std::string folder = program.substr(0, program.find_last_of("\\/"));
  // Lives to the end of the function, and so past StartProgram.
  platform::HeldFile installer(path);
  const auto bytes = installer.Bytes(feed.installer.size);
  if (!bytes || !update::IsFeedFile(*bytes, feed.installer) ||
      !platform::StartProgram(dialog.Window() ? dialog.Window()->Id() : 0, path,
                              "/S /UPDATE /D=" + folder,
                              mode == platform::Installation::PerMachine)) {
    dialog.SetStatus(Text("UpdateNotStarted", "The installer could not be started."));
    return;
  }
  dialog.SetModalResult(fw::mrOk);
  dialog.Close();
  // Posted, not called here: this code still runs inside the dialog's ShowModal, which should
  // return before the window closes.
  if (hooks_.closeProgram)
    platform::PostTask([close = hooks_.closeProgram, watch = alive_.Watched()] {
      if (watch.Alive()) close();
    });
}

void TUpdateFlow::PortableStaged(const update::UpdateFeed& feed, bool staged) {
  TFrmUpdate& dialog = *dialog_;
  // False covers a zip that could not be read, one that did not match the feed, and a failed
  // unpacking alike.
  if (!staged) {
    dialog.SetStatus(Text("UpdateNotUnpacked", "The update could not be unpacked."));
    return;
  }
  dialog.SetModalResult(fw::mrOk);
  dialog.Close();
  hooks_.showBox(FillTemplate(Text("UpdateStaged",
                                   "Quillmar %1 is ready: it starts the next time you start "
                                   "Quillmar."),
                              {feed.version.ToString()}),
                 Text("Information", "Information"), skin::BoxButtons::Ok,
                 skin::BoxKind::Information);
}

}  // namespace qlm::ui
