// The program's entry: the backend's process entry (WinMain on Windows) calls QlmMain,
// which the program defines.
#pragma once

namespace qlm::platform {

struct StartInfo {
  int argumentCount = 0;  // command-line arguments after the program name
};

}  // namespace qlm::platform

int QlmMain(const qlm::platform::StartInfo& start);
