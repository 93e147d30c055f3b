/*
 * Wraps the POSIX and Winsock calls behind one owning, move-only handle and a loopback listener.
 * The platform block defines the same four names on both sides, so the code below it needs few
 * further branches. A listener is opened, then hands out each accepted connection as a Socket,
 * which closes its descriptor when destroyed. Failure shows as false, 0 or an invalid Socket,
 * without an error code.
 */
#include "tcp_socket.h"

#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace qlm::videoservice {
namespace {

#ifdef _WIN32
using Native = SOCKET;
struct WinsockInit {
  WinsockInit() {
    WSADATA d;
    WSAStartup(MAKEWORD(2, 2), &d);
  }
};
// The local static runs WSAStartup once, even when two threads arrive together; it has to run
// before the first socket call.
void EnsureInit() {
  static WinsockInit init;
}
void CloseNative(Native s) {
  closesocket(s);
}
constexpr int kShutBoth = SD_BOTH;
#else
using Native = int;
void EnsureInit() {}
void CloseNative(Native s) {
  ::close(s);
}
constexpr int kShutBoth = SHUT_RDWR;
#endif

Native N(std::intptr_t fd) {
  return static_cast<Native>(fd);
}

}  // namespace

Socket::Socket(Socket&& o) noexcept : fd_(std::exchange(o.fd_, kInvalid)) {}

// Closes the descriptor held so far before taking the new one, and leaves `o` invalid so that its
// destructor closes nothing.
Socket& Socket::operator=(Socket&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = std::exchange(o.fd_, kInvalid);
  }
  return *this;
}

Socket::~Socket() {
  Close();
}

bool Socket::SendAll(std::string_view data) {
  while (!data.empty()) {
    // At most 1 MiB a call, so the length fits an int; send may take less, and the loop goes on
    // from there.
    const int chunk = static_cast<int>(data.size() > (1 << 20) ? (1 << 20) : data.size());
#ifdef _WIN32
    const int n = ::send(N(fd_), data.data(), chunk, 0);
#else
    // Without MSG_NOSIGNAL, writing to a closed peer raises SIGPIPE, which by default ends the
    // process; with it send just fails.
    const auto n = ::send(N(fd_), data.data(), static_cast<std::size_t>(chunk), MSG_NOSIGNAL);
#endif
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Socket::SendAllUnless(std::string_view data, const std::atomic<bool>& stop) {
  constexpr std::size_t kSlice = 16 << 10;
  while (!data.empty()) {
    if (stop) return false;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(N(fd_), &writable);
    timeval wait{0, 100000};
    const int ready = ::select(static_cast<int>(N(fd_)) + 1, nullptr, &writable, nullptr, &wait);
    if (ready < 0) return false;
    if (ready == 0) continue;  // full: the stop is looked at again
    const std::size_t n = data.size() < kSlice ? data.size() : kSlice;
    if (!SendAll(data.substr(0, n))) return false;
    data.remove_prefix(n);
  }
  return true;
}

std::size_t Socket::Receive(char* buffer, std::size_t size) {
  const auto n = ::recv(N(fd_), buffer, static_cast<int>(size), 0);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Unlike Close, this keeps fd_, so another thread blocked in Receive wakes while the descriptor
// number still belongs to this object.
void Socket::ShutdownBoth() {
  if (Valid()) ::shutdown(N(fd_), kShutBoth);
}

void Socket::Close() {
  if (Valid()) CloseNative(N(fd_));
  fd_ = kInvalid;
}

Socket ConnectLoopback(std::uint16_t port) {
  EnsureInit();
  const Native s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // `sock` owns the descriptor from here on, so the early return below closes it.
  Socket sock(static_cast<std::intptr_t>(s));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return Socket();
  return sock;
}

bool Listener::Open(std::uint16_t port) {
  EnsureInit();
  const Native s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#ifdef _WIN32
  if (s == INVALID_SOCKET) return false;
#else
  if (s < 0) return false;
  const int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
#endif
  socket_ = Socket(static_cast<std::intptr_t>(s));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 64) != 0) {
    socket_.Close();
    return false;
  }
  // With port 0 the system chooses at bind, so the real number is read back for Port().
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

void Socket::SetSendBuffer(int bytes) {
  if (Valid())
    ::setsockopt(N(fd_), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes),
                 sizeof bytes);
}

Socket Listener::Accept() {
  if (!socket_.Valid()) return Socket();
  const Native c = ::accept(N(socket_.Raw()), nullptr, nullptr);
#ifdef _WIN32
  if (c == INVALID_SOCKET) return Socket();
#else
  if (c < 0) return Socket();
#endif
  // Turns off Nagle's algorithm, so short handshake replies are not held back.
  const int one = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  return Socket(static_cast<std::intptr_t>(c));
}

void Listener::Close() {
  socket_.ShutdownBoth();
  socket_.Close();
}

}  // namespace qlm::videoservice
