#include "network/Network_SocketRecord.h"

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
  if (type_ == SocketStream) PAL::NetSetOption(created.Get(), PAL::NetOption::ReuseAddress, true);
  if (!PAL::NetBind(created.Get(), local)) return false;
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

ssize_t SocketRecord::Receive(void* buffer, std::size_t length) {
  if (!handle.IsValid() || !buffer || length < 1) return -1;
  return PAL::NetReceive(handle.Get(), buffer, length, true);
}

ssize_t SocketRecord::SendTo(const void* buffer, std::size_t length, const NetAddress& to) {
  if (!handle.IsValid() || !buffer) return -1;
  return PAL::NetSendTo(handle.Get(), buffer, length, 0, to.GetSockaddr());
}

NetAddress& SocketRecord::RefreshLocalAddress() {
  if (handle.IsValid()) {
    sockaddr_in bound{};
    if (PAL::NetGetLocalAddress(handle.Get(), bound)) {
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
    ssize_t got = record.Receive(space, kChunk);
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

DatagramReadResult ReadDatagrams(SocketRecord& record, int maxDatagrams, std::vector<ReceivedDatagram>& out) {
  // The largest datagram IPv4 carries; a bigger one cannot arrive, so no
  // message is ever cut by this buffer.
  constexpr std::uint32_t kDatagramBuffer = 64 * 1024;
  DatagramReadResult result;
  if (!record.EnsureBuffer(kDatagramBuffer, 0)) return result;
  std::uint8_t* buffer = record.GetBuffer(0);
  for (int attempt = 0; attempt < maxDatagrams; ++attempt) {
    sockaddr_in from{};
    ssize_t got = PAL::NetReceiveDatagram(record.GetHandle(), buffer, kDatagramBuffer, from);
    if (got < 0) {
      result.drained = errno == EAGAIN || errno == EWOULDBLOCK;
      result.reset = errno == ECONNRESET || errno == ECONNREFUSED;
      return result;
    }
    if (static_cast<std::size_t>(got) > kDatagramBuffer || !IsWholeDatagram(buffer, static_cast<std::size_t>(got)))
      continue;
    ReceivedDatagram datagram{CopyPacket(buffer, static_cast<std::uint32_t>(got)), NetAddress()};
    datagram.sender.GetSockaddr() = from;
    datagram.sender.SetHostFromAddress();
    out.push_back(datagram);
    ++result.read;
  }
  return result;
}

}  // namespace Network
