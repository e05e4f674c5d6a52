// Sending, synchronous receiving and handing queued events to the owner.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "network/Internal_Clock.h"
#include "network/Network_Session.h"

namespace Network {

using PAL::ThreadManager;

namespace {
constexpr std::uint32_t kDatagramBuffer = 64 * 1024;
// Socket waits are cut into slices so that a close request is noticed.
constexpr long long kWaitSliceMs = 50;
}  // namespace

void Hvx_Session::DeliverEvents(std::uint32_t budgetMs, std::uint32_t idleWaitMs, std::uint32_t& delivered,
                                std::uint32_t& waiting) {
  dispatcher_.Drain(budgetMs, idleWaitMs, delivered, waiting);
}

// The caller holds the target's send mutex. True means that the system or the outgoing buffer has
// taken every byte, not that the peer has them. Of 100 bytes of which the system takes 60, the
// last 40 are buffered. The caller acts on closeIt and buffered after unlocking.
bool Hvx_Session::SendFramedLocked(SocketRecord& target, const std::uint8_t* frame, std::uint32_t total,
                                   bool& closeIt, bool& buffered) {
  closeIt = false;
  buffered = false;
  if (target.sendFailed || !target.handle.IsValid()) return false;
  std::size_t done = 0;
  // With bytes already waiting, a direct send would overtake them and mix up the stream, so the
  // whole frame joins the buffer instead.
  if (target.outgoingBytes.load() == 0) {
    // Nothing waits ahead of it: hand the system what it takes now.
    ssize_t sent = PAL::NetSendSome(target.GetHandle(), frame, total);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;  // the peer failed; nothing went
    done = sent > 0 ? static_cast<std::size_t>(sent) : 0;
    if (done == total) return true;
  }
  // The rest waits for the select thread; past the bound the peer is not
  // reading, and the connection goes (a message half sent would put the
  // stream out of step in any case).
  const std::size_t rest = total - done;
  // Filling the buffer exactly to the bound is still allowed. With a bound of 1000 and 900
  // waiting, a rest of 100 fits and one of 101 ends the connection.
  if (target.outgoingBytes.load() + rest > maxOutgoingBytes_) {
    target.sendFailed = true;
    closeIt = true;
    return false;
  }
  target.AppendOutgoing(frame + done, rest, NowMs());  // the clock only when something waits
  buffered = true;
  return true;
}

// Header and payload are put together in buffer 1 and sent under the send mutex, so frames from
// different threads cannot interleave. The caller holds a use on target and has checked the size.
bool Hvx_Session::SendOn(SocketRecord& target, std::uint32_t messageKind, const void* data, std::uint32_t size,
                         std::int32_t* sentOut) {
  const std::uint32_t total = size + MessageHeader::kSize;
  if (!ThreadManager::LockMutex(target.sendMutex)) return false;
  bool sent = false;
  bool closeIt = false;
  bool buffered = false;
  if (target.EnsureBuffer(total, 1)) {
    std::uint8_t* buffer = target.GetBuffer(1);
    WriteHeader(buffer, messageKind, total);
    if (size > 0) std::memcpy(buffer + MessageHeader::kSize, data, size);
    sent = SendFramedLocked(target, buffer, total, closeIt, buffered);
  }
  ThreadManager::UnlockMutex(target.sendMutex);
  // The close request and the wake-up both come after the unlock, so neither is made with the send
  // mutex held.
  if (closeIt) RequestCloseRecord(&target);
  if (buffered) wake_.Notify();  // the select thread sends the rest
  // The count includes the header and also any bytes that are only buffered so far.
  if (sent && sentOut) *sentOut = static_cast<std::int32_t>(total);
  return sent;
}

// The socket's flags and state choose the path: queued for the select thread, straight to the one
// peer of a connected stream, to an accepted connection of a listening stream, or as a single
// datagram. The use taken on the socket is released at the one exit below, so no branch may return
// early.
bool Hvx_Session::Send(std::int32_t id, std::uint32_t messageKind, const void* data, std::uint32_t size,
                       const NetAddress& address, std::int32_t* sentOut, bool, std::uint64_t connectionNumber) {
  // The header size is taken off the limit rather than added to size, so a huge size cannot wrap
  // around and pass.
  if (size > maxMessageSize_ - MessageHeader::kSize || (size > 0 && !data)) return false;
  SocketRecord* socket = UseSocket(id);
  if (!socket) return false;
  bool sent = false;
  // True means only that the send was queued; sentOut stays untouched on this path.
  if (socket->eventFlags & QueueSends) {
    // The packet is built before the lock is taken, which keeps the copying out of the time the
    // lists are locked.
    std::uint8_t* packet = MakePacket(messageKind, data, size);
    if (packet) {
      {
        ThreadManager::WriteLockRWLock(listLock_);
        queuedSends_.push_back(MakeEvent(SendRequest, id, address, packet));
        queuedSends_.back().connection = connectionNumber;
        ThreadManager::UnlockRWLock(listLock_);
      }
      wake_.Notify();
      sent = true;
    }
  } else if (socket->IsStream() && socket->connected) {
    // A connected stream has a single peer, so any other address makes the send fail.
    if (address == socket->peerAddress) sent = SendOn(*socket, messageKind, data, size, sentOut);
  } else if (socket->IsStream()) {
    // The connection gets its own use while the list is locked; the lock is then dropped, so that
    // sending does not hold up the lists.
    ThreadManager::ReadLockRWLock(listLock_);
    SocketRecord* connection = FindConnection(id, address, connectionNumber);
    if (connection) connection->AddUse();
    ThreadManager::UnlockRWLock(listLock_);
    if (connection) {
      sent = SendOn(*connection, messageKind, data, size, sentOut);
      connection->ReleaseUse();
    }
  } else if (socket->IsDatagram() && ThreadManager::LockMutex(socket->sendMutex)) {
    const std::uint32_t total = size + MessageHeader::kSize;
    if (socket->EnsureBuffer(total, 1)) {
      std::uint8_t* buffer = socket->GetBuffer(1);
      WriteHeader(buffer, messageKind, total);
      if (size > 0) std::memcpy(buffer + MessageHeader::kSize, data, size);
      ssize_t result = socket->SendTo(buffer, total, address);
      sent = result == static_cast<ssize_t>(total);
      if (result >= 0 && sentOut) *sentOut = static_cast<std::int32_t>(result);
    }
    ThreadManager::UnlockMutex(socket->sendMutex);
  }
  socket->ReleaseUse();
  return sent;
}

// A deadline that has already come still gives one check without waiting. With 120 ms left the
// waits are 50, 50 and 20, then a last check of 0. A close is noticed after at most one slice.
bool Hvx_Session::WaitReadable(SocketRecord& socket, long long deadline) {
  for (;;) {
    if (socket.closing) return false;
    long long left = deadline - NowMs();
    int ready = PAL::NetWaitFor(socket.GetHandle(), PAL::NetReadable, static_cast<int>(std::clamp(left, 0LL, kWaitSliceMs)));
    if (ready > 0) return true;
    if (ready < 0 || left <= 0) return false;
  }
}

// Runs under the receive mutex once the socket is readable. False means nothing could be read;
// true with failed set means the stream broke off after some bytes. The early returns leave failed
// alone, so callers start it at false.
bool Hvx_Session::ReadMessages(SocketRecord& connection, std::int32_t eventId, long long deadline,
                               NetworkEventList& events, bool& failed) {
  // No state is kept between calls: every call starts at a message boundary
  // and reads exactly up to the end of the last message it began.
  StreamReassembly stream(maxMessageSize_);
  PacketList packets;
  int waiting = PAL::NetBytesAvailable(connection.GetHandle());
  if (waiting <= 0) return false;  // readable with nothing waiting: the peer closed
  std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(waiting), std::max(maxMessageSize_, kDatagramBuffer));
  ssize_t got = connection.Receive(stream.Reserve(want), want);
  if (got <= 0) return false;
  stream.Commit(static_cast<std::size_t>(got));
  failed = !stream.Cut(packets);
  // Finishes a message whose beginning has been read. If 30 bytes of a 100-byte message are in, it
  // asks for the missing 70 and nothing beyond them.
  while (!failed && stream.BytesMissing() > 0) {
    if (!WaitReadable(connection, deadline)) {
      failed = true;
      break;
    }
    std::size_t missing = stream.BytesMissing();
    got = connection.Receive(stream.Reserve(missing), missing);
    // Receive never waits, so a socket reported readable may still have nothing; the loop then
    // waits again, up to the same deadline.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got <= 0) {
      failed = true;  // closed or reset in the middle of a message
      break;
    }
    stream.Commit(static_cast<std::size_t>(got));
    failed = !stream.Cut(packets);
  }
  // Messages completed before a failure are handed over all the same.
  for (std::uint8_t* packet : packets)
    events.push_back(MakeEvent(DataReceived, eventId, connection.peerAddress, packet, false, &connection));
  if (!packets.empty()) connection.lastMessageAt.store(NowMs());
  return true;
}

// The receive mutex is held during the wait as well, so no other reader can take the datagram
// being waited for.
bool Hvx_Session::ReceiveDatagrams(SocketRecord& socket, long long deadline, NetworkEventList& events) {
  if (!ThreadManager::LockMutex(socket.receiveMutex)) return false;
  std::vector<ReceivedDatagram> datagrams;
  for (;;) {
    DatagramReadResult result = Network::ReadDatagrams(socket, std::numeric_limits<int>::max(), datagrams);
    // Waits only for the first message; afterwards it takes what is there.
    if (result.drained && datagrams.empty() && WaitReadable(socket, deadline)) continue;
    break;
  }
  ThreadManager::UnlockMutex(socket.receiveMutex);
  for (ReceivedDatagram& datagram : datagrams)
    events.push_back(MakeEvent(DataReceived, socket.id, datagram.sender, datagram.packet, false, &socket));
  return !datagrams.empty();
}

// Reads on the caller's thread, and only while PollRead is off: with two readers, each would get
// pieces of the other's messages. On false, events may still hold messages that were completed
// before a failure.
bool Hvx_Session::ReceiveNow(std::int32_t id, NetworkEventList& events) {
  SocketRecord* socket = UseSocket(id);
  if (!socket) return false;
  if (socket->eventFlags & PollRead) {
    socket->ReleaseUse();
    return false;
  }
  const bool nonBlocking = (socket->options & OptNonBlocking) != 0;
  const long long now = NowMs();
  const long long deadline = now + receiveTimeoutMs_;
  // Two limits apply. At time 10000 with a timeout of 2000, a non-blocking socket looks once for a
  // first message, but a message already begun may take until 12000 to complete.
  const long long firstWait = nonBlocking ? now : deadline;
  bool received = false;

  if (socket->IsStream() && socket->connected) {
    if (WaitReadable(*socket, firstWait) && ThreadManager::LockMutex(socket->receiveMutex)) {
      bool failed = false;
      received = ReadMessages(*socket, id, deadline, events, failed) && !failed;
      ThreadManager::UnlockMutex(socket->receiveMutex);
    }
  } else if (socket->IsStream()) {
    std::vector<SocketRecord*> taken;
    ThreadManager::ReadLockRWLock(listLock_);
    for (SocketRecord* connection : connections_) {
      if (connection->id == id && !connection->closing) {
        // Each connection is counted while the list is locked, and the loop below leaves by break
        // alone, so every use is released after it.
        connection->AddUse();
        taken.push_back(connection);
      }
    }
    ThreadManager::UnlockRWLock(listLock_);
    std::vector<PAL::NetPollEntry> fds;
    for (SocketRecord* connection : taken) fds.push_back(PAL::NetPollEntry{connection->GetHandle(), PAL::NetReadable, 0});
    while (!taken.empty()) {
      bool readAny = false;
      bool failed = false;
      for (std::size_t i = 0; i < taken.size() && !failed; ++i) {
        SocketRecord* connection = taken[i];
        // A check without waiting, so a quiet connection does not delay those that have data.
        if (connection->closing || PAL::NetWaitFor(connection->GetHandle(), PAL::NetReadable, 0) <= 0) continue;
        if (!ThreadManager::LockMutex(connection->receiveMutex)) {
          failed = true;
          break;
        }
        bool cutFailed = false;
        bool read = ReadMessages(*connection, id, deadline, events, cutFailed);
        ThreadManager::UnlockMutex(connection->receiveMutex);
        failed = !read || cutFailed;
        readAny = readAny || read;
      }
      if (failed || readAny) {
        received = readAny && !failed;
        break;
      }
      // For a non-blocking socket this is never above zero, so it makes a single round.
      long long left = (nonBlocking ? now : deadline) - NowMs();
      if (left <= 0) break;
      // The poll only ends the pause early; the next round finds out for itself which connections
      // have data.
      if (PAL::NetPoll(fds.data(), fds.size(), static_cast<int>(std::min(left, kWaitSliceMs))) < 0) break;
    }
    for (SocketRecord* connection : taken) connection->ReleaseUse();
  } else if (socket->IsDatagram()) {
    received = ReceiveDatagrams(*socket, firstWait, events);
  }
  socket->ReleaseUse();
  return received;
}

}  // namespace Network
