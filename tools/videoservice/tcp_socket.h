// Minimal blocking TCP sockets on 127.0.0.1 (POSIX or Winsock) for the local video service.
#pragma once

#include <atomic>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlm::videoservice {

class Socket {
 public:
  Socket() = default;
  explicit Socket(std::intptr_t fd) : fd_(fd) {}
  Socket(Socket&& o) noexcept;
  Socket& operator=(Socket&& o) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();

  bool Valid() const { return fd_ != kInvalid; }
  // Sends everything; false when the peer is gone.
  bool SendAll(std::string_view data);
  // Sends `data` a slice at a time, each once the socket can take more, and gives up when
  // `stop` is set: a peer that stops reading (and never closes) cannot hold the sender.
  bool SendAllUnless(std::string_view data, const std::atomic<bool>& stop);
  // Up to `size` bytes; 0 at the end of the stream or on an error.
  std::size_t Receive(char* buffer, std::size_t size);
  void ShutdownBoth();
  void SetSendBuffer(int bytes);  // SO_SNDBUF (which also ends the system's growing it)
  void Close();
  std::intptr_t Raw() const { return fd_; }

  static constexpr std::intptr_t kInvalid = -1;

 private:
  std::intptr_t fd_ = kInvalid;
};

// A connection to 127.0.0.1:port (invalid on failure).
Socket ConnectLoopback(std::uint16_t port);

class Listener {
 public:
  // Listens on 127.0.0.1:port (0 = any free port).
  bool Open(std::uint16_t port);
  std::uint16_t Port() const { return port_; }
  Socket Accept();  // invalid once Close() was called
  void Close();

 private:
  Socket socket_;
  std::uint16_t port_ = 0;
};

}  // namespace qlm::videoservice
