// The main window beside itself: the task-bar button's progress, notices when downloads end,
// the notification area (the close button hiding the window there), and sleep or shut down
// when the downloads are done.
#include "base/files.h"
#include "platform/power.h"
#include "platform/shell_services.h"
#include "platform/ui_loop.h"
#include "shell/language.h"
#include "shell/message_template.h"
#include "ui/download_page.h"
#include "ui/main_window.h"

namespace qlm::ui {

namespace {
constexpr std::uint32_t kProgressMs = 500;  // the button and the tip change twice a second
constexpr std::uint32_t kRefreshMs = 1000;  // and look again while anything is listed

// The order must match the values of WhenDone: the index is cast to it in BuildPresence and
// compared with it in SetWhenDone. The names double as translation keys.
const char* const kWhenDoneNames[] = {"pmWhenNothing", "pmWhenSleep", "pmWhenShutDown"};
}  // namespace

void TFrmQLMMain::BuildPresence() {
  TrayIcon = std::make_unique<TTrayIcon>(*this);
  TrayIcon->OnShowWindow = [this] { ShowFromTray(); };
  TrayIcon->OnPauseAll = [this] { PauseAll(); };
  TrayIcon->OnContinueAll = [this] { ContinueAll(); };
  TrayIcon->OnToggleSpeedLimit = [this] { ToggleSpeedLimit(); };
  TrayIcon->SpeedLimitLook = [this] { return std::pair{SpeedLimitCaption(), Config.SpeedLimitOn}; };
  TrayIcon->OnExit = [this] { ExitFromTray(); };
  TrayIcon->OnNoticeClicked = [this](const std::string& reveal) {
    if (!reveal.empty() && FileExists(reveal)) {
      platform::RevealInFolder(Window() ? Window()->Id() : 0, reveal);
      return;
    }
    ShowFromTray();
    ShowPage(reveal.empty() ? Page::Downloading : Page::Downloaded);
    SelectVisiblePageTab();
  };
  notices_ = std::make_unique<FinishNotices>([this](const Notice& notice) {
    if (TrayIcon) TrayIcon->Show(notice);
  });
  notices_->Enabled = Config.NotifyWhenDone;
  TrayIcon->SetTip(Caption);
  TrayIcon->SetKept(Config.KeepInTray);

  auto& whenDone = pmsys.Items.Add("pmWhenDone", "When downloads finish");
  const char* const captions[] = {"Do nothing", "Sleep", "Shut down"};
  for (int i = 0; i < 3; ++i) {
    auto& entry = whenDone.Add(kWhenDoneNames[i], captions[i]);
    entry.RadioItem = true;
    entry.AutoCheck = true;
    entry.Checked = i == 0;
    entry.OnClick = [this, i](skin::TZelkMenuItem&) { SetWhenDone(static_cast<WhenDone>(i)); };
  }
}

// Forgetting the last figure makes the next update compare against a blank one, and JobsChanged
// schedules that update, which also writes the tip in the new language.
void TFrmQLMMain::TranslatePresence() {
  if (!TrayIcon) return;
  TrayIcon->TranslateTexts(Font);
  if (FrmCountdown) FrmCountdown->TranslateForm();
  shownFigure_ = {};
  JobsChanged();
}

// ---- the jobs' events

void TFrmQLMMain::JobStatusChanged(const TDownJob& job) {
  // seenRunning_ holds the serials of jobs seen active, so that a failure is announced once. Job 7
  // becomes active and is inserted; when it fails, erase returns 1 and DownloadEnded runs; a
  // second failed status finds nothing to erase. A job that was already failed when first seen
  // gives no notice.
  if (IsActiveStatus(job.Status())) {
    seenRunning_.insert(job.Serial());
    CancelCountdown();  // something runs again: the downloads are not done
  } else if ((job.Status() == jsFailed || job.Status() == jsShownAsFailed) &&
             seenRunning_.erase(job.Serial())) {
    DownloadEnded(job, true);
  } else if (job.Status() == jsPaused) {
    // A pause is not an end: the job is forgotten without a notice until it is active again.
    seenRunning_.erase(job.Serial());
  }
  JobsChanged();
}

// Serves both outcomes. The file goes into the notice for a success and the error text for a
// failure, with the other left empty. The erase repeats what JobStatusChanged did for a failure,
// and is needed when the call comes from elsewhere.
void TFrmQLMMain::DownloadEnded(const TDownJob& job, bool failed) {
  seenRunning_.erase(job.Serial());
  const TDownloadInfo& info = job.Info();
  const std::string title = info.Title.empty() ? FileNameOf(info.FileName) : info.Title;
  if (notices_)
    notices_->Ended({.title = title,
                     .file = failed ? std::string() : info.FileName,
                     .error = failed ? ErrorMessageText(job.ErrorText()) : std::string(),
                     .failed = failed});
  // The manager starts the next waiting download after this event: look when it has.
  platform::PostTask([this, alive = Watched()] {
    if (alive.Alive() && !destroying_) CheckQueueEnded();
  });
  JobsChanged();
}

// ---- the task-bar button and the icon's tip

void TFrmQLMMain::JobsChanged() {
  // A timer already running is left alone, so a burst of events costs one update. Restarting it
  // would let a steady stream of events put the update off without end. If the slower refresh is
  // pending, the change waits for that.
  if (destroying_ || progressTimer_.Active()) return;
  progressTimer_.Start(kProgressMs, false, [this] { ShowProgressNow(); });
}

void TFrmQLMMain::ShowProgressNow() {
  if (destroying_ || !Manager) return;
  const OverallProgress progress = MeasureOverall(*Manager);
  const TaskbarFigure figure = TaskbarFigureOf(progress);
  if (Window() && figure != shownFigure_) {
    Window()->SetTaskbarProgress(figure.state, figure.done, figure.total);
    shownFigure_ = figure;
  }
  if (TrayIcon) {
    TrayIcon->SetRunning(progress.running > 0);
    const std::string percent = progress.PercentText();  // as the rows write it
    const std::string running = std::to_string(progress.running);
    TrayIcon->SetTip(
        progress.running == 0 ? Caption
        : percent.empty()
            ? FillTemplate(ReadLanguageText("Message", "TrayTipRunning", "%1 downloading"),
                           {running})
            : FillTemplate(ReadLanguageText("Message", "TrayTip", "%1 downloading, %2"),
                           {running, percent}));
  }
  // Removals and restarts tell nothing here: look again while anything is listed.
  if (figure.state != platform::TaskbarProgress::None)
    progressTimer_.Start(kRefreshMs, false, [this] { ShowProgressNow(); });
}

// ---- the notification area

bool TFrmQLMMain::HideToTray() {
  // False means nothing was hidden. exitRequested_ is what lets a real exit through while the
  // setting to stay in the tray is on.
  if (!Config.KeepInTray || exitRequested_ || !TrayIcon || !Window()) return false;
  TrayIcon->SetKept(true);
  Hide();
  return true;
}

void TFrmQLMMain::ShowFromTray() {
  if (destroying_) return;
  if (!IsShowing()) Show();
  if (platform::TopWindow* w = Window()) {
    // The form has a minimised state of its own beside the system's, so both are tested, and the
    // window is restored before it is activated.
    if (w->Minimized() || ZelkForm1->MinimizedWithCaption()) w->Restore();
    w->Activate();
  }
}

void TFrmQLMMain::ExitFromTray() {
  // A refusal in CloseQuery leaves the flags untouched, so a later close can still hide the
  // window. Both flags must be set before Close, or HideToTray could take the exit for a hide.
  if (!CloseQuery()) return;
  exitRequested_ = true;
  closeConfirmed_ = true;
  Close();
}

void TFrmQLMMain::PauseAll() {
  if (!Manager) return;
  for (std::int32_t i = 0; i < Manager->JobCount(); ++i)
    if (TDownJob* job = Manager->GetJob(i); job && IsActiveStatus(job->Status())) job->Stop();
  if (FrmDownload) FrmDownload->RefreshList();
}

void TFrmQLMMain::ContinueAll() {
  if (!Manager) return;
  // Jobs marked for removal are passed over, so they are not brought back. StartOrQueue leaves it
  // to the manager whether a job runs now or waits. The list is refreshed once, after the loop.
  for (std::int32_t i = 0; i < Manager->JobCount(); ++i) {
    TDownJob* job = Manager->GetJob(i);
    if (job && !job->RemoveRequested() &&
        (job->Status() == jsPaused || job->Status() == jsShownAsPaused))
      Manager->StartOrQueue(*job);
  }
  if (FrmDownload) FrmDownload->RefreshList();
}

// ---- when the downloads are done

void TFrmQLMMain::SetWhenDone(WhenDone choice) {
  // The ticks are set here as well as by the menu, because WhenDoneElapsed also calls this to go
  // back to doing nothing.
  WhenDoneChoice = choice;
  if (skin::TZelkMenuItem* menu = pmsys.Items.Find("pmWhenDone"))
    for (int i = 0; i < 3; ++i)
      if (skin::TZelkMenuItem* entry = menu->Find(kWhenDoneNames[i]))
        entry->Checked = i == static_cast<int>(choice);
  if (choice == WhenDone::Nothing) CancelCountdown();
}

// Runs from the task DownloadEnded posts. An existing FrmCountdown stops a second countdown when
// several downloads end close together.
void TFrmQLMMain::CheckQueueEnded() {
  if (WhenDoneChoice == WhenDone::Nothing || FrmCountdown || !Manager) return;
  if (!MeasureOverall(*Manager).QueueEnded()) return;
  FrmCountdown = std::make_unique<TFrmCountdown>(this, WhenDoneChoice);
  // The form is destroyed from a posted task, not here: this handler is called by the form itself,
  // which must not be deleted while its own code is running.
  FrmCountdown->OnCancel = [this] {
    platform::PostTask([this, alive = Watched()] {
      if (alive.Alive()) FrmCountdown.reset();
    });
  };
  FrmCountdown->OnElapsed = [this] {
    platform::PostTask([this, alive = Watched()] {
      if (alive.Alive()) WhenDoneElapsed();
    });
  };
  FrmCountdown->Start();
}

// Clicks the form's own button, so a cancel from code takes the same path as one by the user,
// through OnCancel to the posted reset.
void TFrmQLMMain::CancelCountdown() {
  if (FrmCountdown && FrmCountdown->IsShowing()) FrmCountdown->btncancel->Click();
}

void TFrmQLMMain::WhenDoneElapsed() {
  FrmCountdown.reset();
  // Copied because SetWhenDone below overwrites WhenDoneChoice before the action is asked for.
  // With the form already reset, that call finds no countdown to cancel.
  const WhenDone action = WhenDoneChoice;
  if (action == WhenDone::Nothing || destroying_) return;
  // Everything on disk first: the machine may go down before this program is asked.
  if (Manager) Manager->SaveDownloadList();
  SaveEverything();
  SetWhenDone(WhenDone::Nothing);  // once: the next downloads do not do it again
  const bool granted = platform::RequestPowerAction(
      action == WhenDone::Sleep ? platform::PowerAction::Sleep : platform::PowerAction::ShutDown);
  if (!granted) {
    ShowMessageBox(
        ReadLanguageText("Message", "WhenDoneRefused",
                         "Windows did not allow the computer to go to sleep or shut down."),
        ReadLanguageText("Translation", "Error", "Error"), skin::BoxButtons::Ok,
        skin::BoxKind::Error);
    return;
  }
  if (action == WhenDone::ShutDown) {
    // The program ends with its lists written rather than being ended by the system.
    exitRequested_ = true;
    closeConfirmed_ = true;
    Close();
  }
}

}  // namespace qlm::ui
