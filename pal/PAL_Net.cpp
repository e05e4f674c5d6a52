/*
 * Wraps Linux IPv4 sockets, polling, an eventfd wake signal and host name lookup in small calls
 * that mostly hand back the system's result and leave the reason in errno. Connects and sends
 * first ask a process-wide guard, which while on refuses peers outside the loopback range and
 * counts the refusals. Timed operations measure against a monotonic deadline and wait through
 * NetWaitFor, which is NetPoll with one entry. The guard's switch, its counter and the resolver
 * pointer are atomics shared by all threads.
 */
#include "pal/PAL_Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace PAL {

// ---- Descriptors ------------------------------------------------------------

Socket& Socket::operator=(Socket&& other) noexcept {
  // Without this check a self-move would close the descriptor before Release could hand it over.
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

// Ownership passes to the caller, who must now close the descriptor; this object forgets it, so it
// is not closed twice.
int Socket::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Makes a second Close do nothing. Otherwise it could close an unrelated descriptor that had
    // been given the same number.
    fd_ = -1;
  }
}

int NetOpenSocket(int type) {
  // Type 1 is a stream and 2 a datagram socket. Any other value returns -1 before a system call,
  // so errno says nothing about it.
  int kind = type == 1 ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : -1;
  if (kind < 0) return -1;
  // Close-on-exec keeps the socket from leaking into programs this process starts.
  return ::socket(AF_INET, kind | SOCK_CLOEXEC, 0);
}

bool NetSetNonBlocking(int fd, bool on) {
  // The flags are read first and written back whole, so the other status flags survive.
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

bool NetIsNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  // A failed query reads as blocking.
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

bool NetSetIntOption(int fd, int level, int option, int value) {
  return ::setsockopt(fd, level, option, &value, sizeof value) == 0;
}

int NetBytesAvailable(int fd) {
  int count = 0;  // FIONREAD writes an int here, never a long
  if (::ioctl(fd, FIONREAD, &count) != 0) return -1;
  return count;
}

namespace {
short ToPollEvents(unsigned wanted) {
  short events = 0;
  if (wanted & NetReadable) events |= POLLIN;
  if (wanted & NetWritable) events |= POLLOUT;
  return events;
}

// poll reports hang-ups and errors without being asked, so the result can hold NetHangUp or
// NetFailed even when only reading was wanted.
unsigned FromPollEvents(short revents) {
  unsigned ready = 0;
  if (revents & POLLIN) ready |= NetReadable;
  if (revents & POLLOUT) ready |= NetWritable;
  if (revents & POLLHUP) ready |= NetHangUp;
  if (revents & (POLLERR | POLLNVAL)) ready |= NetFailed;
  return ready;
}
}  // namespace

// Negative on failure, 0 on timeout, otherwise the ready bits of the one descriptor.
int NetWaitFor(int fd, unsigned events, int timeoutMs) {
  NetPollEntry entry{fd, events, 0};
  int result = NetPoll(&entry, 1, timeoutMs);
  return result <= 0 ? result : static_cast<int>(entry.ready);
}

int NetPoll(NetPollEntry* entries, std::size_t count, int timeoutMs) {
  // Kept per thread so that repeated polls reuse the memory; each call fills the entries it uses
  // anew.
  thread_local std::vector<pollfd> fds;
  fds.resize(count);
  for (std::size_t i = 0; i < count; ++i) fds[i] = pollfd{entries[i].fd, ToPollEvents(entries[i].wanted), 0};
  int result;
  do {
    result = ::poll(fds.data(), static_cast<nfds_t>(count), timeoutMs);
  } while (result < 0 && errno == EINTR);
  // On timeout or failure the ready bits are cleared, so a caller that reuses its entries does not
  // see those of the last call.
  for (std::size_t i = 0; i < count; ++i) entries[i].ready = result > 0 ? FromPollEvents(fds[i].revents) : 0;
  return result;
}

bool NetSetOption(int fd, NetOption option, bool on) {
  int level = SOL_SOCKET;
  int name = 0;
  switch (option) {
    case NetOption::Broadcast: name = SO_BROADCAST; break;
    case NetOption::Debug: name = SO_DEBUG; break;
    case NetOption::DontRoute: name = SO_DONTROUTE; break;
    case NetOption::KeepAlive: name = SO_KEEPALIVE; break;
    case NetOption::ReuseAddress: name = SO_REUSEADDR; break;
    case NetOption::NoDelay:
      // The one option here that lives at the TCP level instead of the socket level.
      level = IPPROTO_TCP;
      name = TCP_NODELAY;
      break;
  }
  return NetSetIntOption(fd, level, name, on ? 1 : 0);
}

bool NetSetLinger(int fd, int seconds) {
  // The first field switches lingering on. With 0 seconds, closing a TCP socket discards unsent
  // data and resets the connection.
  linger value{1, seconds};
  return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0;
}

bool NetBind(int fd, const sockaddr_in& local) {
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool NetListen(int fd, int backlog) { return ::listen(fd, backlog) == 0; }

int NetAccept(int fd, sockaddr_in* peer, bool nonBlocking) {
  sockaddr_in ignored{};
  sockaddr_in* into = peer ? peer : &ignored;
  socklen_t length = sizeof *into;
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so it has to be
  // asked for here.
  return ::accept4(fd, reinterpret_cast<sockaddr*>(into), &length, SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
}

bool NetGetLocalAddress(int fd, sockaddr_in& out) {
  // Filled locally first, so out keeps its value when the call fails.
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return false;
  out = bound;
  return true;
}

void NetShutdown(int fd) { ::shutdown(fd, SHUT_RDWR); }

// On a stream, 0 means the peer has finished sending; -1 leaves the reason in errno, which is
// never EINTR because of the retry.
ssize_t NetReceive(int fd, void* buffer, std::size_t length, bool dontWait) {
  ssize_t got;
  do {
    got = ::recv(fd, buffer, length, dontWait ? MSG_DONTWAIT : 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

ssize_t NetReceiveDatagram(int fd, void* buffer, std::size_t length, sockaddr_in& from) {
  ssize_t got;
  do {
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    // MSG_TRUNC makes the result the datagram's real length: 1500 bytes arriving for a 512-byte
    // buffer return 1500 with 512 stored. A result above length therefore means the tail was lost,
    // and callers must not read that far.
    got = ::recvfrom(fd, buffer, length, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&sender), &size);
    if (got >= 0) from = sender;
  } while (got < 0 && errno == EINTR);
  return got;
}

int NetPendingError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR also clears it, so a second call does not repeat the error. If the query
  // itself fails, its errno stands in.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

bool WakeSignal::Open() {
  // Non-blocking, so that Clear returns at once when nothing was signalled.
  fd_ = Socket(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  return fd_.IsValid();
}

void WakeSignal::Notify() {
  std::uint64_t one = 1;
  // Adds one to the eventfd's counter, which keeps the descriptor readable until Clear. Several
  // calls before a Clear merge into one wake.
  if (fd_.IsValid()) [[maybe_unused]] ssize_t written = ::write(fd_.Get(), &one, sizeof one);
}

void WakeSignal::Clear() {
  std::uint64_t count = 0;
  // One read takes the whole count and resets it to zero, so three Notify calls need a single
  // Clear.
  if (fd_.IsValid()) [[maybe_unused]] ssize_t got = ::read(fd_.Get(), &count, sizeof count);
}

// ---- Guard ------------------------------------------------------------------------

namespace {
std::atomic<bool> guardOn{false};
std::atomic<std::uint64_t> guardRefusals{0};

// Counts the refusal and sets EACCES, so callers can return -1 just as for a refusal by the
// system.
bool GuardRefuses(std::uint32_t addressNetworkOrder) {
  if (!guardOn.load(std::memory_order_relaxed) || IsLoopbackAddress(addressNetworkOrder)) return false;
  guardRefusals.fetch_add(1);
  errno = EACCES;
  return true;
}

// A connected socket's peer; an unconnected one has none to check.
bool PeerRefused(int fd) {
  // Tested first to spare each send a getpeername call while the guard is off.
  if (!guardOn.load(std::memory_order_relaxed)) return false;
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) return false;
  return GuardRefuses(peer.sin_addr.s_addr);
}

long long NowMs() {
  // The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
}  // namespace

bool IsLoopbackAddress(std::uint32_t addressNetworkOrder) { return (ntohl(addressNetworkOrder) >> 24) == 127; }
void SetLoopbackGuard(bool on) { guardOn.store(on); }
bool IsLoopbackGuardOn() { return guardOn.load(); }
std::uint64_t GetLoopbackGuardRefusals() { return guardRefusals.load(); }
void ResetLoopbackGuardRefusals() { guardRefusals.store(0); }

int NetConnect(int fd, const sockaddr_in& to) {
  if (GuardRefuses(to.sin_addr.s_addr)) return -1;
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

int NetConnectWithin(int fd, const sockaddr_in& to, int timeoutMs) {
  // A negative timeout leaves the wait to the system, and a socket that is already non-blocking
  // keeps its own behaviour: connect returns at once, usually with EINPROGRESS.
  if (timeoutMs < 0 || NetIsNonBlocking(fd)) return NetConnect(fd, to);
  // A blocking connect to an address that drops the handshake (a host whose
  // queue of waiting connections is full, a route to nowhere) waits for the
  // system's retries, a minute or two: connect without blocking instead, and
  // wait for the answer only as long as asked.
  if (GuardRefuses(to.sin_addr.s_addr) || !NetSetNonBlocking(fd, true)) return -1;
  int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // In both cases the handshake goes on in the background, so its outcome is waited for instead of
  // calling connect again.
  if (result != 0 && (errno == EINPROGRESS || errno == EINTR)) {
    const long long deadline = NowMs() + timeoutMs;
    int ready = 0;
    // The remaining time is worked out anew for each wait. With a timeout of 0 the loop does not
    // run, and the result is ETIMEDOUT.
    for (long long left = timeoutMs; ready == 0 && left > 0; left = deadline - NowMs())
      ready = NetWaitFor(fd, NetWritable, static_cast<int>(left));
    if (ready < 0) return -1;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    // A socket also becomes writable when its connect fails, so only the pending error tells
    // success from failure.
    const int error = NetPendingError(fd);
    if (error != 0) {
      errno = error;
      return -1;
    }
    result = 0;
  }
  if (result != 0) return -1;
  const int saved = errno;
  if (!NetSetNonBlocking(fd, false)) return -1;
  errno = saved;
  return 0;
}

ssize_t NetSend(int fd, const void* data, std::size_t length, int flags) {
  if (PeerRefused(fd)) return -1;
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; otherwise SIGPIPE would by
    // default end the process.
    sent = ::send(fd, data, length, flags | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

ssize_t NetSendSome(int fd, const void* data, std::size_t length) {
  if (PeerRefused(fd)) return -1;
  ssize_t sent;
  do {
    // Does not wait for room: a full buffer gives -1 with EAGAIN, and on a stream fewer bytes than
    // asked may be taken.
    sent = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

ssize_t NetSendTo(int fd, const void* data, std::size_t length, int flags, const sockaddr_in& to) {
  // A datagram names its own target, so that address is checked and not a connected peer.
  if (GuardRefuses(to.sin_addr.s_addr)) return -1;
  ssize_t sent;
  do {
    sent = ::sendto(fd, data, length, flags | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  return sent;
}

ssize_t NetSendDatagram(int fd, const void* data, std::size_t length, const sockaddr_in& to) {
  return NetSendTo(fd, data, length, MSG_DONTWAIT, to);
}

bool NetSendAll(int fd, const void* data, std::size_t length, int timeoutMs, std::size_t* sentOut) {
  std::size_t done = 0;
  // Its destructor writes the count on every return path. If 600 of 1000 bytes went out before the
  // timeout, the caller gets false and 600; a refused peer gives 0.
  struct Report {
    std::size_t* out;
    std::size_t& done;
    ~Report() {
      if (out) *out = done;
    }
  } report{sentOut, done};
  if (PeerRefused(fd)) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // One deadline covers the whole buffer, not each piece.
  long long deadline = NowMs() + timeoutMs;
  while (done < length) {
    ssize_t sent = ::send(fd, bytes + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Time is checked only when the send buffer is full, so even a timeout of 0 sends whatever
      // fits at once.
      long long left = deadline - NowMs();
      if (left <= 0) return false;
      int ready = NetWaitFor(fd, NetWritable, static_cast<int>(left));
      // A timed-out wait goes round again for one more send before the deadline ends the loop. An
      // error or hang-up that still shows as writable also goes on, so that send can report the
      // reason.
      if (ready < 0 || (ready > 0 && (ready & (NetFailed | NetHangUp)) && !(ready & NetWritable))) return false;
      continue;
    }
    return false;
  }
  return true;
}

// ---- Host names -----------------------------------------------------------------

bool SystemHostResolver::GetHostName(std::string& name) {
  char buffer[256];
  // One byte is held back for the terminator set below.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return false;
  buffer[sizeof buffer - 1] = '\0';  // a cut-off name has no terminator
  name = buffer;
  return true;
}

bool SystemHostResolver::ResolveIPv4(const std::string& name, std::uint32_t& addressNetworkOrder) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
  bool found = false;
  for (addrinfo* entry = result; entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr) {
      // The first IPv4 entry wins; on failure the caller's value is left alone.
      addressNetworkOrder = reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
      found = true;
      break;
    }
  }
  ::freeaddrinfo(result);
  return found;
}

namespace {
SystemHostResolver systemResolver;
// Null stands for systemResolver. Only the pointer is stored, so an installed resolver must
// outlive its use.
std::atomic<HostResolver*> currentResolver{nullptr};
}  // namespace

void SetHostResolver(HostResolver* resolver) { currentResolver.store(resolver); }

HostResolver& GetHostResolver() {
  HostResolver* resolver = currentResolver.load();
  return resolver ? *resolver : systemResolver;
}

bool ParseIPv4(const char* text, std::uint32_t& addressNetworkOrder) {
  in_addr parsed{};
  // inet_pton takes only four decimal parts, so a short form such as 127.1 is rejected. The output
  // is written only on success.
  if (!text || ::inet_pton(AF_INET, text, &parsed) != 1) return false;
  addressNetworkOrder = parsed.s_addr;
  return true;
}

std::string FormatIPv4(std::uint32_t addressNetworkOrder) {
  char buffer[INET_ADDRSTRLEN] = {};
  in_addr address{};
  address.s_addr = addressNetworkOrder;
  if (!::inet_ntop(AF_INET, &address, buffer, sizeof buffer)) return "0.0.0.0";
  return buffer;
}

}  // namespace PAL
