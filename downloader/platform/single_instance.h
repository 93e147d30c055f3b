// What one instance of a program needs to find and wake another: a named shared-memory block
// (a paging-file mapping on Windows), a named mutex, and the window calls of the hand-off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/message_window.h"

namespace qlm::platform {

// A named block of shared memory, opened or created, mapped read/write.
class SharedBlock {
 public:
  enum class Result : std::uint8_t { Opened, Created, Failed };
  SharedBlock();
  ~SharedBlock();  // unmaps and closes
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  // Opens the block `name` if it exists, otherwise creates it with `size` bytes.
  Result OpenOrCreate(std::string_view name, std::size_t size);
  void Close();
  // The mapped bytes, or null.
  std::uint8_t* Data() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A named mutex, not owned, kept for the lifetime of the object. Failure is silent.
class NamedMutex {
 public:
  explicit NamedMutex(std::string_view name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  bool Created() const;

 private:
  void* handle_ = nullptr;
  bool created_ = false;
};

// The hidden application window of this process: the target of restore commands from a
// later instance. Valid while the Application lives.
WindowId ApplicationWindow();
// What the application window does when it is told to restore (SC_RESTORE).
void SetApplicationRestoreHandler(std::function<void()> handler);

// Sends WM_SYSCOMMAND / SC_RESTORE to a window (of any process) and waits until handled.
void SendRestoreCommand(WindowId window);
// Brings a window (of any process) to the front without moving or sizing it.
void RaiseWithoutMoving(WindowId window);

// Window handles stored in 32-bit fields: Win32 handles carry 32 significant bits and are
// sign-extended back.
inline std::uint32_t HandleToU32(WindowId w) {
  return static_cast<std::uint32_t>(w);
}
inline WindowId U32ToHandle(std::uint32_t v) {
  return static_cast<WindowId>(static_cast<std::intptr_t>(static_cast<std::int32_t>(v)));
}

}  // namespace qlm::platform
