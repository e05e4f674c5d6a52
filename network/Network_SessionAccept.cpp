// Taking in a listening socket's connections, and choosing the one that
// gives its slot to a newcomer at the cap.
#include <cerrno>

#include <vector>

#include "core/Core_Memory.h"
#include "network/Internal_Clock.h"
#include "network/Internal_GiveWay.h"
#include "network/Internal_ListLock.h"
#include "network/Network_Session.h"

namespace Network {

void Hvx_Session::Accept(SocketRecord* listener, std::vector<NetworkEvent>& out) {
  for (int accepted = 0; accepted < 16; ++accepted) {
    sockaddr_in peer{};
    // Accepted sockets do not inherit non-blocking mode here.
    int fd = PAL::NetAccept(listener->GetHandle(), &peer, (listener->options & OptNonBlocking) != 0);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK)
        out.push_back(MakeEvent(ConnectionAccepted, listener->id, NetAddress(), nullptr, true));
      return;
    }
    // Only this thread adds to or removes from the connection list, but the
    // owner marks connections kept, and answers their requests to be kept,
    // on its own thread, under the read lock (KeepConnection, which refuses
    // one already closing). The look at which may give way and the close of
    // the one that does are one step under the write lock: a connection kept
    // before it is never the one to go, and one chosen to go is never kept
    // (its owner learns it is gone, and tells its peer nothing).
    ListLock choosing(listLock_, true);
    const long long now = NowMs();
    const long long keepDeadline = keepDeadlineMs_.load();
    NetAddress peerAddress;
    peerAddress.GetSockaddr() = peer;
    for (SocketRecord* connection : connections_) {
      if (connection->id == listener->id && !connection->closeReported && connection->peerAddress == peerAddress) {
        // The system holds one connection per peer address and port: a
        // record of this one is a connection that has ended, its port taken
        // again (on loopback at once) before its end was read here. It is
        // reported closed now, ahead of the newcomer; the owner tells the
        // two apart by their numbers.
        RequestCloseRecordLocked(connection);
        connection->closeReported = true;
        out.push_back(MakeClosedEvent(*connection));
      }
    }
    std::size_t open = 0;
    bool evicted = false;
    for (;;) {
      SocketRecord* givesWay = nullptr;
      open = SurveyConnections(now, keepDeadline, peer.sin_addr.s_addr, givesWay);
      if (open < maxConnections_ || maxConnections_ == 0 || !givesWay) break;
      // A request to be kept that reached this host before the choice holds
      // the slot, read or not: the one chosen is read first, and chosen
      // again when that shows one (or its peer's end).
      if (keepRequestKind_.load() != kNoKeepRequest && ReadForKeepRequest(*givesWay, out)) continue;
      RequestCloseRecordLocked(givesWay);  // its slot goes to the newcomer
      evicted = true;
      --open;
      break;
    }
    choosing.Unlock();
    if (open >= maxConnections_) {
      PAL::Socket(fd).Close();  // accepted only to be closed: the peer sees the end at once
      refusedConnections_.fetch_add(1);
      continue;
    }
    auto* connection = HVX_NEW SocketRecord;
    connection->handle = PAL::Socket(fd);
    connection->type = SocketStream;
    connection->id = listener->id;
    connection->eventFlags = listener->eventFlags.load();
    connection->options = listener->options;
    connection->localAddress = listener->localAddress;
    connection->isConnection = true;
    connection->number = ++lastConnectionNumber_;
    connection->connected = true;
    connection->lastMessageAt.store(now);
    connection->acceptedAt = now;
    connection->peerAddress.GetSockaddr() = peer;
    connection->peerAddress.SetHostFromAddress();
    connection->reassembly.SetMaxMessageSize(maxMessageSize_);
    if (listener->options & OptNoDelay) PAL::NetSetOption(fd, PAL::NetOption::NoDelay, true);
    peerAddress = connection->peerAddress;
    if (!connection->MakeLocks(*threads_)) {
      delete connection;
      if (evicted) evictedIdle_.fetch_add(1);
      out.push_back(MakeEvent(ConnectionAccepted, listener->id, peerAddress, nullptr, true));
      continue;
    }
    {
      ListLock lock(listLock_, true);
      connections_.push_back(connection);
    }
    // Counted once the newcomer holds the slot: whoever reads the count
    // finds the connections open back at the cap.
    if (evicted) evictedIdle_.fetch_add(1);
    out.push_back(MakeEvent(ConnectionAccepted, listener->id, peerAddress, nullptr, false, connection));
  }
}

std::size_t Hvx_Session::SurveyConnections(long long now, long long keepDeadline, std::uint32_t newcomerHost,
                                           SocketRecord*& givesWay) {
  std::size_t open = 0;
  SocketRecord* idlest = nullptr;  // without a keep deadline: the one to give way
  thread_local std::vector<UnkeptConnection> unkept;  // with one: every connection that may give way
  unkept.clear();
  for (SocketRecord* connection : connections_) {
    if (connection->closing) continue;
    ++open;
    // A joined player, however quiet, or a peer whose request to be kept
    // waits for its owner's answer.
    if (!connection->MayGiveWay()) continue;
    if (keepDeadline > 0) {
      unkept.push_back(UnkeptConnection{connection->peerAddress.GetIPv4(), static_cast<std::uint32_t>(unkept.size()),
                                        now - connection->acceptedAt > keepDeadline, connection});
      continue;
    }
    const long long last = connection->lastMessageAt.load();
    if (now - last > idleTimeoutMs_ && (!idlest || last < idlest->lastMessageAt.load())) idlest = connection;
  }
  // See Internal_GiveWay.h for who gives way where the owner keeps
  // connections: never is a newcomer turned away for one not kept.
  givesWay = keepDeadline > 0 ? ChooseGivingWay(unkept, newcomerHost) : idlest;
  return open;
}

bool Hvx_Session::ReadForKeepRequest(SocketRecord& connection, std::vector<NetworkEvent>& out) {
  if (ReadStreamEvents(&connection, out)) RequestCloseRecordLocked(&connection);
  return !connection.MayGiveWay() || connection.closing;
}

}  // namespace Network
