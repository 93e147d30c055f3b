/*
 * Starts the program by passing the wide command line's arguments, without the program name, to
 * QlmMain and returning its result as the exit code.
 */
#include "platform/entry.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  qlm::platform::StartInfo start;
  int argc = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) start.arguments.push_back(qlm::platform::win32::Narrow(argv[i]));
    LocalFree(argv);
  }
  start.argumentCount = static_cast<int>(start.arguments.size());
  return QlmMain(start);
}
