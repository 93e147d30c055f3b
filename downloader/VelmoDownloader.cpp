// VelmoDownloader: start-up in the order the single-instance hand-off needs.
#include <chrono>

#include "base/files.h"
#include "framework/form.h"
#include "platform/child_process.h"
#include "platform/entry.h"
#include "platform/message_window.h"
#include "platform/shell_services.h"
#include "platform/single_instance.h"
#include "platform/timer.h"
#include "platform/ui_loop.h"
#include "shell/run_once.h"
#include "ui/address_intake.h"
#include "ui/main_window.h"
#include "update/portable_trial.h"
#include "update/portable_update.h"

namespace {

// How long a swapped-in release may take to reach its window (a first start under load, an
// antivirus scan of the new file) before it counts as one that does not start.
constexpr std::chrono::seconds kTrialLimit{120};

// A running instance has been restored and raised: true, and it was handed the arguments (no
// setting is read here, so the running one tells the watch addresses among them). Arguments
// without any ask it to look for one on the clipboard.
bool HandedToRunningInstance(const qlm::platform::StartInfo& start) {
  if (!qlm::ActivatePreviousInstance(qlm::platform::ApplicationWindow())) return false;
  const qlm::platform::WindowId first = qlm::InstanceBlockMainWindow();
  if (first != 0 && start.argumentCount > 0 &&
      !qlm::platform::HandDataTo(first, qlm::ui::kAddressHandOffKind,
                                 qlm::ui::HandOffText(start.arguments), 2000))
    qlm::platform::PostMessageTo(first, qlm::WM_PASTE_WATCH_URL, 0, 0);
  return true;
}

std::string QuotedArguments(const qlm::platform::StartInfo& start) {
  std::string arguments;
  for (const std::string& a : start.arguments)
    if (a.find('"') == std::string::npos)
      arguments += (arguments.empty() ? "\"" : " \"") + a + "\"";
  return arguments;
}

// A portable copy's update staged by the last run goes in place now, while no copy runs, and
// the new program starts on trial in this one's stead. True when this process is done: the
// new program reached its window, or (it did not, and the old files are back) another copy
// started meanwhile took the arguments. Otherwise this one runs on.
bool SwappedInNewRelease(const qlm::platform::StartInfo& start, const std::string& programFile) {
  const std::string folder = qlm::FolderOf(programFile);
  if (qlm::update::ApplyStagedUpdate(folder) != qlm::update::SwapResult::Swapped) return false;
  qlm::LeaveInstanceBlock(qlm::platform::ApplicationWindow());
  qlm::platform::ChildProcess next(programFile, QuotedArguments(start));
  if (next.Started() &&
      qlm::update::WatchTrial(next, folder, kTrialLimit) == qlm::update::TrialResult::Confirmed)
    return true;
  qlm::update::RollBackSwap(folder);
  qlm::OpenInstanceBlock();
  return HandedToRunningInstance(start);
}

// What a portable copy's update asks of this start. True when this process is done before
// its window: another program (the new release, or the old one put back) runs in its stead.
bool AnotherProgramRunsInstead(const qlm::platform::StartInfo& start,
                               const std::string& programFile, qlm::update::TrialStart trial) {
  switch (trial) {
    case qlm::update::TrialStart::NeverConfirmed:
      // A release on trial never reached its window: the old program runs in its stead.
      if (!qlm::update::RollBackSwap(qlm::FolderOf(programFile))) return false;
      qlm::LeaveInstanceBlock(qlm::platform::ApplicationWindow());
      if (qlm::platform::StartProgram(0, programFile, QuotedArguments(start), false)) return true;
      qlm::OpenInstanceBlock();
      return HandedToRunningInstance(start);
    case qlm::update::TrialStart::First:
      return false;
    case qlm::update::TrialStart::None:
      return SwappedInNewRelease(start, programFile);
  }
  return false;
}

}  // namespace

int QlmMain(const qlm::platform::StartInfo& start) {
  qlm::OpenInstanceBlock();
  qlm::platform::Application app;  // creates the hidden application window
  if (HandedToRunningInstance(start)) return 0;
  const std::string programFile = qlm::platform::ProgramFilePath();
  const std::string programFolder = qlm::FolderOf(programFile);
  const qlm::update::TrialStart trial = qlm::update::BeginStart(programFolder);
  if (AnotherProgramRunsInstead(start, programFile, trial)) return 0;
  qlm::platform::NamedMutex mutex(qlm::kInstanceMutexName);
  qlm::ui::MainWindowStart how;
  how.settings = qlm::SettingsEnvironment::FromSystem();
  how.programFile = programFile;
  how.hadArguments = start.argumentCount > 0;
  how.arguments = start.arguments;
  auto main = std::make_unique<qlm::ui::TFrmQLMMain>(how);
  qlm::fw::SetMainForm(main.get());
  main->Show();
  if (main->Window()) qlm::RegisterMainWindow(main->Window()->Id());
  // This start worked: a release on trial is kept, and the old files go (the program that
  // swapped it in may take a moment to end and free its own).
  if (trial == qlm::update::TrialStart::First) qlm::update::ConfirmSwap(programFolder);
  qlm::platform::Timer removeReplaced;
  if (!qlm::update::RemoveReplacedFiles(programFolder)) {
    removeReplaced.Start(1000, true, [&removeReplaced, &programFolder, tries = 0]() mutable {
      if (qlm::update::RemoveReplacedFiles(programFolder) || ++tries == 60) removeReplaced.Stop();
    });
  }
  const int code = qlm::platform::RunMessageLoop();
  qlm::fw::SetMainForm(nullptr);
  main.reset();
  return code;
}
