#pragma once
// A peer written with bare sockets, for sending exactly the bytes a test
// needs (including ones the engine would never send).

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <vector>

#include "pal/PAL_Net.h"
#include "tests/common/WaitBoundSupport.h"

namespace NetTest {

inline sockaddr_in RawAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

inline PAL::Socket RawListen(int port) {
  PAL::Socket socket(PAL::NetOpenSocket(1));
  PAL::NetSetOption(socket.Get(), PAL::NetOption::ReuseAddress, true);
  if (!PAL::NetBind(socket.Get(), RawAddress(port)) || !PAL::NetListen(socket.Get(), 4)) socket.Close();
  return socket;
}

// Whether a listener's queue of connections waiting to be accepted is full:
// the system then drops every further handshake to it. For a listener the
// system's own figures tell it: unacked is the queue's length, sacked its
// bound, and the queue is full once its length is past the bound.
inline bool AcceptQueueFull(const PAL::Socket& listener) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(listener.Get(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return false;
  return info.tcpi_unacked > info.tcpi_sacked;
}

// A listener that never accepts, with its queue of waiting connections
// full: the system drops every further handshake to it without an answer,
// so a connect there waits for the system's retries (a minute or two).
struct FullListener {
  PAL::Socket listener;
  std::vector<PAL::Socket> queued;
  bool full = false;  // the system counts the queue full
};
inline FullListener RawListenFull(int port) {
  FullListener result;
  result.listener = PAL::Socket(PAL::NetOpenSocket(1));
  PAL::NetSetOption(result.listener.Get(), PAL::NetOption::ReuseAddress, true);
  if (!PAL::NetBind(result.listener.Get(), RawAddress(port)) || !PAL::NetListen(result.listener.Get(), 0)) return result;
  // A queue of backlog 0 is full with one connection in it, which joins it
  // once the listener's end has taken in the last step of the handshake.
  // The connect does not wait for that (nor, should the queue somehow be
  // full already, for the system's retries).
  result.queued.emplace_back(PAL::NetOpenSocket(1));
  const int fd = result.queued.back().Get();
  if (!PAL::NetSetNonBlocking(fd, true)) return result;
  if (PAL::NetConnect(fd, RawAddress(port)) != 0 && errno != EINPROGRESS) return result;
  result.full = HalvexTest::WaitUntil([&] { return AcceptQueueFull(result.listener); });
  return result;
}

inline PAL::Socket RawAccept(const PAL::Socket& listener) {
  return PAL::Socket(PAL::NetAccept(listener.Get(), nullptr, false));
}

inline PAL::Socket RawConnect(int port) {
  PAL::Socket socket(PAL::NetOpenSocket(1));
  if (PAL::NetConnect(socket.Get(), RawAddress(port)) != 0) socket.Close();
  return socket;
}

// A connection from 127.0.0.<host>:<localPort> (0: a port the system
// picks): every loopback address is this machine's, so a test has as many
// peer addresses as it needs. A port named is taken with address reuse, so
// that one a reset has just freed can be taken again.
inline PAL::Socket RawConnectFromPort(int host, int localPort, int port) {
  PAL::Socket socket(PAL::NetOpenSocket(1));
  if (localPort != 0) PAL::NetSetOption(socket.Get(), PAL::NetOption::ReuseAddress, true);
  sockaddr_in local = RawAddress(localPort);
  local.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(host));
  if (!PAL::NetBind(socket.Get(), local) || PAL::NetConnect(socket.Get(), RawAddress(port)) != 0) socket.Close();
  return socket;
}

inline PAL::Socket RawConnectFrom(int host, int port) { return RawConnectFromPort(host, 0, port); }

// Ends a connection with a reset rather than an orderly close: the port
// is free again at once, with nothing left of the connection on this side.
inline void RawReset(PAL::Socket& socket) {
  PAL::NetSetLinger(socket.Get(), 0);
  socket.Close();
}

// Sends all of bytes; false once the connection fails. What the socket's
// buffers do not hold waits for the peer to take it: for as long as that
// takes a starved peer, the bound (counted in running time, see
// HalvexTest::WaitBound) only catching one that never reads.
inline bool RawWrite(const PAL::Socket& socket, const std::string& bytes, int boundMs = 30000) {
  HalvexTest::WaitBound bound(boundMs);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = PAL::NetSendSome(socket.Get(), bytes.data() + done, bytes.size() - done);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    const int left = bound.LeftMs();
    if (left == 0) return false;
    PAL::NetWaitFor(socket.Get(), PAL::NetWritable, left);
  }
  return true;
}

inline std::string Framed(std::uint32_t kind, const std::string& payload) {
  std::string bytes(8, '\0');
  auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(0, kind);
  put(4, static_cast<std::uint32_t>(payload.size() + 8));
  return bytes + payload;
}

inline std::string BadHeader(std::uint32_t totalLength) {
  std::string bytes = Framed(1, "");
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((totalLength >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace NetTest
