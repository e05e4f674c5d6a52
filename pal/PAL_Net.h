#pragma once
// The BSD socket layer under the network engine: descriptor ownership,
// readiness waits, sends that never raise SIGPIPE, host-name resolution
// behind a replaceable resolver, and the loopback guard that tests switch on
// so that nothing they do can reach another machine.

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace PAL {

// ---- Descriptors ------------------------------------------------------------
// Owns one socket descriptor; closes it exactly once.
class Socket {
public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { Close(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  Socket(Socket&& other) noexcept : fd_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept;

  int Get() const { return fd_; }
  bool IsValid() const { return fd_ >= 0; }
  int Release();
  // close() once; never retried after EINTR (the descriptor is gone then).
  void Close();

private:
  int fd_ = -1;
};

// A close-on-exec IPv4 socket: type 1 stream, 2 datagram; -1 on failure.
int NetOpenSocket(int type);
bool NetSetNonBlocking(int fd, bool on);
bool NetIsNonBlocking(int fd);
// Socket options take an int on this system, never a single byte.
bool NetSetIntOption(int fd, int level, int option, int value);
// Bytes waiting (for a datagram socket: the size of the next datagram);
// -1 on error.
int NetBytesAvailable(int fd);
// Readiness bits of the waits below (what is asked for, and what came).
enum : unsigned {
  NetReadable = 0x1,
  NetWritable = 0x2,
  NetHangUp = 0x4,  // answered only
  NetFailed = 0x8,  // answered only: an error or a descriptor that is not open
};
// Waits on one descriptor; answers the NetReadable.. bits that came, 0 on
// time-out, -1 on error. timeoutMs < 0 waits without limit.
int NetWaitFor(int fd, unsigned events, int timeoutMs);
struct NetPollEntry {
  int fd = -1;
  unsigned wanted = 0;
  unsigned ready = 0;  // written by NetPoll
};
// Waits on many descriptors at once (interrupted waits are resumed): the
// number of entries with something ready, 0 on time-out, -1 on error.
int NetPoll(NetPollEntry* entries, std::size_t count, int timeoutMs);
// The pending error of a socket (SO_ERROR), or errno of getsockopt.
int NetPendingError(int fd);

// Socket options this system's sockets are given.
enum class NetOption { Broadcast, Debug, DontRoute, KeepAlive, ReuseAddress, NoDelay };
bool NetSetOption(int fd, NetOption option, bool on);
// SO_LINGER: a close waits up to seconds to deliver what is unsent.
bool NetSetLinger(int fd, int seconds);

bool NetBind(int fd, const sockaddr_in& local);
bool NetListen(int fd, int backlog);
// The next waiting connection (close-on-exec; non-blocking when asked), or
// -1 with errno set. peer may be null.
int NetAccept(int fd, sockaddr_in* peer, bool nonBlocking);
bool NetGetLocalAddress(int fd, sockaddr_in& out);
// Ends both directions; a thread blocked on the socket wakes.
void NetShutdown(int fd);
// recv(); dontWait never blocks. Interrupted calls are repeated.
ssize_t NetReceive(int fd, void* buffer, std::size_t length, bool dontWait);
// One datagram without waiting: answers its real length even when that is
// above length (the rest is cut off), so an oversized datagram can be told
// apart; -1 with errno set when none is waiting or on error.
ssize_t NetReceiveDatagram(int fd, void* buffer, std::size_t length, sockaddr_in& from);

// Wakes a thread waiting in poll() on Fd(): readable until Clear().
class WakeSignal {
public:
  bool Open();
  void Notify();
  void Clear();
  int Fd() const { return fd_.Get(); }

private:
  Socket fd_;
};

// ---- Guarded operations -------------------------------------------------------
// connect(); refused with EACCES when the guard is on and the destination
// is outside 127.0.0.0/8.
int NetConnect(int fd, const sockaddr_in& to);
// connect() that gives up after timeoutMs (-1 with ETIMEDOUT), guarded like
// NetConnect; a negative timeoutMs waits as long as the system does. The
// socket keeps its blocking mode. After a failure the socket's state is
// undefined: the caller closes it.
int NetConnectWithin(int fd, const sockaddr_in& to, int timeoutMs);
// send() with MSG_NOSIGNAL. With the guard on, a socket whose peer is
// outside the loopback range is refused.
ssize_t NetSend(int fd, const void* data, std::size_t length, int flags);
// send() of what fits now (never waits, never raises SIGPIPE), guarded like
// NetSend; -1 with EAGAIN when there is no room.
ssize_t NetSendSome(int fd, const void* data, std::size_t length);
// sendto() of one datagram that never waits for room (-1 with EAGAIN when
// the socket's buffer is full: the datagram is not sent), guarded like
// NetConnect.
ssize_t NetSendDatagram(int fd, const void* data, std::size_t length, const sockaddr_in& to);
// sendto() with MSG_NOSIGNAL, guarded like NetConnect.
ssize_t NetSendTo(int fd, const void* data, std::size_t length, int flags, const sockaddr_in& to);
// Sends every byte, waiting for room on a non-blocking socket up to
// timeoutMs in total. False when the peer failed or time ran out; what was
// already sent stays sent (counted in sentOut), so a stream that got part of
// a message is out of step after a false answer.
bool NetSendAll(int fd, const void* data, std::size_t length, int timeoutMs, std::size_t* sentOut = nullptr);

// The loopback guard: process-wide, off by default.
void SetLoopbackGuard(bool on);
bool IsLoopbackGuardOn();
std::uint64_t GetLoopbackGuardRefusals();
void ResetLoopbackGuardRefusals();
bool IsLoopbackAddress(std::uint32_t addressNetworkOrder);

// ---- Host names -----------------------------------------------------------------
class HostResolver {
public:
  virtual ~HostResolver() = default;
  // The local machine's name.
  virtual bool GetHostName(std::string& name) = 0;
  // The first IPv4 address of a name, in network byte order.
  virtual bool ResolveIPv4(const std::string& name, std::uint32_t& addressNetworkOrder) = 0;
};

// gethostname and getaddrinfo (AF_INET); thread-safe, unlike gethostbyname.
class SystemHostResolver final : public HostResolver {
public:
  bool GetHostName(std::string& name) override;
  bool ResolveIPv4(const std::string& name, std::uint32_t& addressNetworkOrder) override;
};

// Null restores the system resolver. The resolver must outlive its use.
void SetHostResolver(HostResolver* resolver);
HostResolver& GetHostResolver();

// Dotted-quad parsing and formatting (inet_pton / inet_ntop).
bool ParseIPv4(const char* text, std::uint32_t& addressNetworkOrder);
std::string FormatIPv4(std::uint32_t addressNetworkOrder);

}  // namespace PAL
