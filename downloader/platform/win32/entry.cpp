#include "platform/entry.h"

#include <windows.h>
#include <shellapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) LocalFree(argv);
  qlm::platform::StartInfo start;
  start.argumentCount = argc > 1 ? argc - 1 : 0;
  return QlmMain(start);
}
