/*
 * Keeps the state of one socket and turns the bytes it receives into whole messages. Bytes the
 * system does not take at once go through AppendOutgoing into a backlog, which FlushOutgoing later
 * sends from the front; both rely on the send mutex, while outgoingBytes repeats the backlog's
 * size so that it can be read without it. Streams are read through the reassembly, which carries
 * partial messages from one call to the next, whereas each datagram has to be a whole message by
 * itself. Buffer 0 serves reading and buffer 1 sending, so the two directions do not share memory.
 */
#include "network/Network_SocketRecord.h"

#include <cerrno>

#include "core/Core_Memory.h"
#include "network/Internal_InboundCredit.h"

namespace Network {

// Gives up only this record's reference to the credit, which queued events may share. The mutexes
// are not destroyed here: that takes the ThreadManager, so DestroyLocks has to be called first.
SocketRecord::~SocketRecord() {
  delete[] buffers_[0];
  delete[] buffers_[1];
  if (credit) credit->DropReference();
}

void SocketRecord::AppendOutgoing(const std::uint8_t* bytes, std::size_t count, long long nowMs) {
  // The sent part is cut off only once it makes up half of the buffer, so moving the rest never
  // costs more than was sent. With 1000 bytes stored, a start of 400 stays and a start of 500
  // moves the last 500 to the front.
  if (outgoingStart > 0 && outgoingStart >= outgoing.size() / 2) {
    outgoing.erase(outgoing.begin(), outgoing.begin() + static_cast<std::ptrdiff_t>(outgoingStart));
    outgoingStart = 0;
  }
  // The clock starts only when the buffer was empty. Adding to a backlog keeps the older time, so
  // a peer that takes nothing does not look active.
  if (outgoing.size() == outgoingStart) outgoingSince = nowMs;
  outgoing.insert(outgoing.end(), bytes, bytes + count);
  outgoingBytes = outgoing.size() - outgoingStart;
}

// A full socket ends the loop and keeps the rest for a later call. Any other result that is not
// positive counts as a failed peer: the backlog is dropped, and sendFailed makes later sends
// refuse.
bool SocketRecord::FlushOutgoing(long long nowMs) {
  bool alive = true;
  while (outgoingStart < outgoing.size() && handle.IsValid()) {
    ssize_t sent = PAL::NetSendSome(handle.Get(), outgoing.data() + outgoingStart, outgoing.size() - outgoingStart);
    if (sent > 0) {
      outgoingStart += static_cast<std::size_t>(sent);
      outgoingSince = nowMs;
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    alive = false;
    break;
  }
  if (!alive || outgoingStart >= outgoing.size()) {
    outgoing.clear();
    outgoing.shrink_to_fit();  // a burst does not keep its memory
    outgoingStart = 0;
  }
  if (!alive) sendFailed = true;
  outgoingBytes = outgoing.size() - outgoingStart;
  return alive;
}

bool SocketRecord::Create(std::int32_t type_, const sockaddr_in& local, bool reuseAddress) {
  if (handle.IsValid()) return true;
  // The new socket moves into the record only after the bind, so a failed Create leaves the record
  // as it was. Failing to set address reuse is fatal only when the caller asked for it; a plain
  // stream socket goes on to the bind.
  PAL::Socket created(PAL::NetOpenSocket(type_));
  if (!created.IsValid()) return false;
  // Winsock lets a listener bind its port again while old connections of it
  // linger in TIME_WAIT; on this system that takes SO_REUSEADDR. It still
  // refuses a second listener on the same port. Datagram sockets that ask
  // for it share their port (every game on a machine hears the
  // advertisements).
  if ((type_ == SocketStream || reuseAddress) &&
      !PAL::NetSetOption(created.Get(), PAL::NetOption::ReuseAddress, true) && reuseAddress)
    return false;
  if (!PAL::NetBind(created.Get(), local)) return false;
  handle = std::move(created);
  type = type_;
  RefreshLocalAddress();
  return true;
}

bool SocketRecord::EnsureBuffer(std::uint32_t size, int index) {
  if (index < 0 || index > 1) return false;
  if (capacities_[index] >= size && buffers_[index]) return true;
  // Pointer and capacity are cleared before the allocation, so if that throws the record does not
  // point at freed memory.
  delete[] buffers_[index];
  buffers_[index] = nullptr;
  capacities_[index] = 0;
  // A size of 0 still gets one byte, so the buffer is never null after success.
  buffers_[index] = HVX_NEW std::uint8_t[size == 0 ? 1 : size];
  capacities_[index] = size;
  return true;
}

ssize_t SocketRecord::Receive(void* buffer, std::size_t length) {
  // A length of 0 is refused because its result of 0 would look like the end of the stream.
  if (!handle.IsValid() || !buffer || length < 1) return -1;
  return PAL::NetReceive(handle.Get(), buffer, length, true);
}

ssize_t SocketRecord::SendTo(const void* buffer, std::size_t length, const NetAddress& to) {
  if (!handle.IsValid() || !buffer) return -1;
  return PAL::NetSendDatagram(handle.Get(), buffer, length, to.GetSockaddr());
}

// If the system gives no answer, the address stored before is kept.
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

// Errors not named here, such as an interrupted call, leave the connection open: ReadStream then
// answers false.
bool IsConnectionLost(int error) {
  return error == ECONNRESET || error == ECONNABORTED || error == EPIPE || error == ETIMEDOUT ||
         error == ENOTCONN || error == EHOSTUNREACH || error == ENETUNREACH;
}

bool ReadStream(SocketRecord& record, PacketList& out, std::size_t maxMessages, std::size_t maxBytes) {
  // Bounded per pass so that one busy peer cannot starve the others.
  constexpr std::size_t kChunk = 64 * 1024;
  // With 64 KiB chunks this allows at most 1 MiB per call.
  constexpr int kChunksPerPass = 16;
  StreamReassembly& stream = record.reassembly;
  std::size_t messagesLeft = maxMessages;
  std::size_t bytesLeft = maxBytes;
  auto cutWithin = [&] {
    std::size_t before = out.size();
    if (!stream.Cut(out, messagesLeft, bytesLeft)) return false;
    for (std::size_t i = before; i < out.size(); ++i) {
      std::size_t length = ReadU32LE(out[i] + 4);
      // Stops at zero instead of wrapping: with 100 bytes left, a message of 150 leaves 0, and
      // reading ends.
      bytesLeft = bytesLeft > length ? bytesLeft - length : 0;
    }
    messagesLeft -= out.size() - before;
    return true;
  };
  // Messages left whole by an earlier, bounded call go out before anything new is read. A failed
  // cut means the stream can no longer be followed, so the connection counts as closed.
  if (!cutWithin()) return true;
  for (int pass = 0; pass < kChunksPerPass; ++pass) {
    // The bound is reached: what the peer sends next waits in the socket,
    // and TCP slows the peer down.
    if (messagesLeft == 0 || bytesLeft == 0 || stream.HasWholeMessage()) return false;
    std::uint8_t* space = stream.Reserve(kChunk);
    ssize_t got = record.Receive(space, kChunk);
    if (got == 0) {
      // The peer ended the stream: whatever whole messages it sent count.
      stream.Cut(out);
      return true;
    }
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
      return IsConnectionLost(errno);
    }
    stream.Commit(static_cast<std::size_t>(got));
    if (!cutWithin()) return true;
    // A chunk that was not filled means the socket is empty for now, which saves another call just
    // to learn that.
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
    // Any error ends the call. One that is neither "nothing waiting" nor a reset leaves both flags
    // false.
    if (got < 0) {
      result.drained = errno == EAGAIN || errno == EWOULDBLOCK;
      result.reset = errno == ECONNRESET || errno == ECONNREFUSED;
      return result;
    }
    // Datagrams do not depend on each other, so skipping a bad one does not disturb the next.
    if (static_cast<std::size_t>(got) > kDatagramBuffer || !IsWholeDatagram(buffer, static_cast<std::size_t>(got)))
      continue;
    // The message is copied because the next attempt overwrites the buffer.
    ReceivedDatagram datagram{CopyPacket(buffer, static_cast<std::uint32_t>(got)), NetAddress()};
    datagram.sender.GetSockaddr() = from;
    datagram.sender.SetHostFromAddress();
    out.push_back(datagram);
    ++result.read;
  }
  // Reached when the limit is used up; drained stays false, as more may be waiting.
  return result;
}

}  // namespace Network
