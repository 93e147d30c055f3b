/*
 * Wraps a process handle and a block of memory in that process. RemoteBuffer only borrows the
 * handle, so the ProcessHandle must outlive it.
 */
#include "remote_memory.h"

namespace glimtip {

ProcessHandle::ProcessHandle(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != 0) handle_ = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
}

ProcessHandle::~ProcessHandle() {
  if (handle_) CloseHandle(handle_);
}

RemoteBuffer::RemoteBuffer(HANDLE process, std::size_t size) : process_(process) {
  address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

RemoteBuffer::~RemoteBuffer() {
  // MEM_RELEASE requires a size of 0 and frees the whole block.
  if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
}

bool RemoteBuffer::Write(std::span<const std::uint8_t> bytes) {
  SIZE_T done = 0;
  // A transfer counts as done only if the full length was copied.
  return WriteProcessMemory(process_, address_, bytes.data(), bytes.size(), &done) &&
         done == bytes.size();
}

bool RemoteBuffer::Read(std::span<std::uint8_t> bytes) const {
  SIZE_T done = 0;
  return ReadProcessMemory(process_, address_, bytes.data(), bytes.size(), &done) &&
         done == bytes.size();
}

}  // namespace glimtip
