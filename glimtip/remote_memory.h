// Memory in another process, for the list-view messages whose pointers must be valid in the
// list view's own process: the process handle and one committed buffer, both released on
// every path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace glimtip {

class ProcessHandle {
 public:
  // The process that owns `window`, with all access rights; invalid when it cannot be opened.
  explicit ProcessHandle(HWND window);
  ~ProcessHandle();
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

class RemoteBuffer {
 public:
  // Commits `size` read-write bytes (whole pages, zero-filled) in `process`.
  RemoteBuffer(HANDLE process, std::size_t size);
  ~RemoteBuffer();
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  explicit operator bool() const { return address_ != nullptr; }
  std::uint64_t Address() const { return reinterpret_cast<std::uintptr_t>(address_); }
  LPARAM AsParam() const { return reinterpret_cast<LPARAM>(address_); }

  bool Write(std::span<const std::uint8_t> bytes);  // at the start of the buffer
  bool Read(std::span<std::uint8_t> bytes) const;   // from the start of the buffer

 private:
  HANDLE process_;
  void* address_ = nullptr;
};

}  // namespace glimtip
