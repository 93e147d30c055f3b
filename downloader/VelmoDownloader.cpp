// VelmoDownloader: start-up in the order the single-instance hand-off needs.
#include "base/files.h"
#include "framework/form.h"
#include "platform/entry.h"
#include "platform/message_window.h"
#include "platform/shell_services.h"
#include "platform/single_instance.h"
#include "platform/ui_loop.h"
#include "shell/run_once.h"
#include "ui/address_intake.h"
#include "ui/main_window.h"
#include "update/portable_update.h"

int QlmMain(const qlm::platform::StartInfo& start) {
  qlm::OpenInstanceBlock();
  qlm::platform::Application app;  // creates the hidden application window
  // A running instance has been restored and raised: end before creating anything (no
  // setting is read here, so the running one tells the watch addresses among the arguments).
  // Arguments without any ask it to look for one on the clipboard.
  if (qlm::ActivatePreviousInstance(qlm::platform::ApplicationWindow())) {
    const qlm::platform::WindowId first = qlm::InstanceBlockMainWindow();
    if (first != 0 && start.argumentCount > 0 &&
        !qlm::platform::HandDataTo(first, qlm::ui::kAddressHandOffKind,
                                   qlm::ui::HandOffText(start.arguments), 2000))
      qlm::platform::PostMessageTo(first, qlm::WM_PASTE_WATCH_URL, 0, 0);
    return 0;
  }
  // A portable copy's update staged by the last run goes in place now, while no copy runs;
  // then the new program starts in this one's stead.
  const std::string programFile = qlm::platform::ProgramFilePath();
  const std::string programFolder = qlm::FolderOf(programFile);
  if (qlm::update::ApplyStagedUpdate(programFolder) == qlm::update::SwapResult::Swapped) {
    std::string arguments;
    for (const std::string& a : start.arguments)
      if (a.find('"') == std::string::npos)
        arguments += (arguments.empty() ? "\"" : " \"") + a + "\"";
    if (qlm::platform::StartProgram(0, programFile, arguments, false)) return 0;
  }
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
  qlm::update::RemoveReplacedFiles(programFolder);  // this start worked: the old files go
  const int code = qlm::platform::RunMessageLoop();
  qlm::fw::SetMainForm(nullptr);
  main.reset();
  return code;
}
