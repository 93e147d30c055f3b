// VelmoDownloader: start-up in the order the single-instance hand-off needs.
#include "framework/form.h"
#include "platform/entry.h"
#include "platform/message_window.h"
#include "platform/shell_services.h"
#include "platform/single_instance.h"
#include "platform/ui_loop.h"
#include "shell/run_once.h"
#include "ui/main_window.h"

int QlmMain(const qlm::platform::StartInfo& start) {
  qlm::OpenInstanceBlock();
  qlm::platform::Application app;  // creates the hidden application window
  // A running instance has been restored and raised: end before creating anything. Started
  // with an argument (a watch URL on the clipboard, perhaps), it is asked to look there.
  if (qlm::ActivatePreviousInstance(qlm::platform::ApplicationWindow())) {
    if (start.argumentCount > 0 && qlm::InstanceBlockMainWindow() != 0)
      qlm::platform::PostMessageTo(qlm::InstanceBlockMainWindow(), qlm::WM_PASTE_WATCH_URL, 0, 0);
    return 0;
  }
  qlm::platform::NamedMutex mutex(qlm::kInstanceMutexName);
  qlm::ui::MainWindowStart how;
  how.settings = qlm::SettingsEnvironment::FromSystem();
  how.programFile = qlm::platform::ProgramFilePath();
  how.hadArguments = start.argumentCount > 0;
  auto main = std::make_unique<qlm::ui::TFrmQLMMain>(how);
  qlm::fw::SetMainForm(main.get());
  main->Show();
  if (main->Window()) qlm::RegisterMainWindow(main->Window()->Id());
  const int code = qlm::platform::RunMessageLoop();
  qlm::fw::SetMainForm(nullptr);
  main.reset();
  return code;
}
