// The program's entry: the backend's process entry (WinMain on Windows) calls QlmMain,
// which the program defines.
#pragma once

#include <string>
#include <vector>

namespace qlm::platform {

struct StartInfo {
  int argumentCount = 0;               // command-line arguments after the program name
  std::vector<std::string> arguments;  // their texts (UTF-8)
};

}  // namespace qlm::platform

int QlmMain(const qlm::platform::StartInfo& start);
