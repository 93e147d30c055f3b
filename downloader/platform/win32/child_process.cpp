#include "platform/child_process.h"

#include <windows.h>

#include <string>

#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace qlm::platform {

struct ChildProcess::Impl {
  win32::UniqueHandle process;
};

ChildProcess::ChildProcess(std::string_view program, std::string_view parameters)
    : impl_(std::make_unique<Impl>()) {
  const std::wstring file = win32::Wide(program);
  std::wstring line = L"\"" + file + L"\"";
  if (!parameters.empty()) line += L" " + win32::Wide(parameters);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // The program's name is given apart from the command line: nothing in the line is taken for
  // the program to run.
  if (!CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return;
  CloseHandle(info.hThread);
  impl_->process = win32::UniqueHandle(info.hProcess);
}

ChildProcess::~ChildProcess() = default;

bool ChildProcess::Started() const {
  return static_cast<bool>(impl_->process);
}

bool ChildProcess::Ended(int milliseconds) {
  if (!impl_->process) return true;
  return WaitForSingleObject(impl_->process.get(), static_cast<DWORD>(milliseconds)) !=
         WAIT_TIMEOUT;
}

void ChildProcess::Terminate() {
  if (impl_->process && !Ended(0)) {
    TerminateProcess(impl_->process.get(), 1);
    WaitForSingleObject(impl_->process.get(), 5000);
  }
}

}  // namespace qlm::platform
