// VelmoDownloader: start-up in the order the single-instance hand-off needs.
#include "platform/entry.h"
#include "platform/single_instance.h"
#include "platform/ui_loop.h"
#include "shell/run_once.h"

int QlmMain(const qlm::platform::StartInfo& /*start*/) {
  qlm::OpenInstanceBlock();
  qlm::platform::Application app;  // creates the hidden application window
  // A running instance has been restored and raised: end before creating anything.
  if (qlm::ActivatePreviousInstance(qlm::platform::ApplicationWindow())) return 0;
  qlm::platform::NamedMutex mutex(qlm::kInstanceMutexName);
  // The main window and everything behind it come with the user-interface layer; until then
  // the first instance only keeps its place and answers restore commands.
  return qlm::platform::RunMessageLoop();
}
