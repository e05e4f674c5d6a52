#include "network/Network_SocketRecord.h"

#include <sys/socket.h>

#include <cerrno>

#include "core/Core_Memory.h"

namespace Network {

SocketRecord::~SocketRecord() {
  delete[] buffers_[0];
  delete[] buffers_[1];
}

bool SocketRecord::Create(std::int32_t type_, const sockaddr_in& local) {
  if (handle.IsValid()) return true;
  PAL::Socket created(PAL::NetOpenSocket(type_));
  if (!created.IsValid()) return false;
  // Winsock lets a listener bind its port again while old connections of it
  // linger in TIME_WAIT; on this system that takes SO_REUSEADDR. It still
  // refuses a second listener on the same port.
  if (type_ == SocketStream) PAL::NetSetIntOption(created.Get(), SOL_SOCKET, SO_REUSEADDR, 1);
  if (::bind(created.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return false;
  handle = std::move(created);
  type = type_;
  RefreshLocalAddress();
  return true;
}

bool SocketRecord::EnsureBuffer(std::uint32_t size, int index) {
  if (index < 0 || index > 1) return false;
  if (capacities_[index] >= size && buffers_[index]) return true;
  delete[] buffers_[index];
  buffers_[index] = nullptr;
  capacities_[index] = 0;
  buffers_[index] = HVX_NEW std::uint8_t[size == 0 ? 1 : size];
  capacities_[index] = size;
  return true;
}

ssize_t SocketRecord::Receive(void* buffer, std::size_t length, int flags) {
  if (!handle.IsValid() || !buffer || length < 1) return -1;
  ssize_t got;
  do {
    got = ::recv(handle.Get(), buffer, length, flags);
  } while (got < 0 && errno == EINTR);
  return got;
}

ssize_t SocketRecord::SendRaw(const void* buffer, std::size_t length, int flags) {
  if (!handle.IsValid() || !buffer || length < 1) return -1;
  return PAL::NetSend(handle.Get(), buffer, length, flags);
}

ssize_t SocketRecord::SendTo(const void* buffer, std::size_t length, const NetAddress& to, int flags) {
  if (!handle.IsValid() || !buffer) return -1;
  return PAL::NetSendTo(handle.Get(), buffer, length, flags, to.GetSockaddr());
}

NetAddress& SocketRecord::RefreshLocalAddress() {
  if (handle.IsValid()) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(handle.Get(), reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
      localAddress.GetSockaddr() = bound;
      localAddress.SetHostFromAddress();
    }
  }
  return localAddress;
}

bool SocketRecord::MakeLocks(PAL::ThreadManager& threads) {
  receiveMutex = threads.CreateMutex();
  sendMutex = receiveMutex ? threads.CreateMutex() : nullptr;
  if (receiveMutex && sendMutex) return true;
  DestroyLocks(threads);
  return false;
}

void SocketRecord::DestroyLocks(PAL::ThreadManager& threads) {
  threads.DestroyMutex(receiveMutex);
  threads.DestroyMutex(sendMutex);
  receiveMutex = nullptr;
  sendMutex = nullptr;
}

bool IsConnectionLost(int error) {
  return error == ECONNRESET || error == ECONNABORTED || error == EPIPE || error == ETIMEDOUT ||
         error == ENOTCONN || error == EHOSTUNREACH || error == ENETUNREACH;
}

bool ReadStream(SocketRecord& record, PacketList& out) {
  // Bounded per pass so that one busy peer cannot starve the others.
  constexpr std::size_t kChunk = 64 * 1024;
  constexpr int kChunksPerPass = 16;
  for (int pass = 0; pass < kChunksPerPass; ++pass) {
    std::uint8_t* space = record.reassembly.Reserve(kChunk);
    ssize_t got = record.Receive(space, kChunk, MSG_DONTWAIT);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
      return IsConnectionLost(errno);
    }
    record.reassembly.Commit(static_cast<std::size_t>(got));
    if (!record.reassembly.Cut(out)) return true;
    if (static_cast<std::size_t>(got) < kChunk) return false;
  }
  return false;
}

}  // namespace Network
