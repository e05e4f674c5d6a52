// The session's operations that open, configure, connect, query and close
// sockets.
#include <cerrno>

#include <utility>

#include "core/Core_Memory.h"
#include "network/Internal_ListLock.h"
#include "network/Network_Session.h"

namespace Network {

using PAL::ThreadManager;

namespace {

// How long a close lingers to deliver unsent data. Short, because the
// select thread does the closing and must not stall the other sockets.
constexpr int kLingerSeconds = 2;

}  // namespace

// Callers hold listLock_, in either mode. A record marked closing counts as absent here, so its id
// can be opened again while the old record is still in the list.
SocketRecord* Hvx_Session::FindSocket(std::int32_t id) {
  for (SocketRecord* socket : sockets_)
    if (socket->id == id && !socket->closing) return socket;
  return nullptr;
}

// The use is counted before the lock is let go, so there is no gap in which the record is found
// but not yet counted. Every path of a caller that gets a record has to end in ReleaseUse.
SocketRecord* Hvx_Session::UseSocket(std::int32_t id) {
  if (!running_) return nullptr;
  ListLock lock(listLock_, false);
  SocketRecord* socket = FindSocket(id);
  if (socket) socket->AddUse();
  return socket;
}

// Accepted connections share the id of their listening socket, so the peer address, and if need be
// the number, picks one out. Number 0 matches whichever live connection of that peer comes first.
// If a peer came back from the same port and number 3 gave way to 7, asking for 3 finds nothing
// while 0 finds 7.
SocketRecord* Hvx_Session::FindConnection(std::int32_t id, const NetAddress& peer, std::uint64_t number) {
  for (SocketRecord* connection : connections_)
    if (connection->id == id && !connection->closing && connection->peerAddress == peer &&
        (number == 0 || connection->number == number))
      return connection;
  return nullptr;
}

// Stops at the first option the system refuses. Options set before that stay on the handle, so the
// caller has to give up the socket, as OpenSocket does. Bits that are not set leave the system's
// default alone.
bool Hvx_Session::ApplyOptions(SocketRecord& socket) {
  const int fd = socket.GetHandle();
  const std::uint32_t options = socket.options;
  using PAL::NetOption;
  const std::pair<std::uint32_t, NetOption> flagged[] = {
      {OptBroadcast, NetOption::Broadcast},       {OptDebug, NetOption::Debug},
      {OptDontRoute, NetOption::DontRoute},       {OptKeepAlive, NetOption::KeepAlive},
      {OptReuseAddress, NetOption::ReuseAddress}, {OptNoDelay, NetOption::NoDelay},
  };
  for (const auto& [bit, option] : flagged)
    if ((options & bit) && !PAL::NetSetOption(fd, option, true)) return false;
  if ((options & OptNonBlocking) && !PAL::NetSetNonBlocking(fd, true)) return false;
  // On a datagram socket OptLinger is passed over and is no failure.
  if ((options & OptLinger) && socket.IsStream() && !PAL::NetSetLinger(fd, kLingerSeconds)) return false;
  return true;
}

SocketRecord* Hvx_Session::OpenSocket(std::int32_t id, std::int32_t type, const NetAddress& localAddress,
                                      std::uint32_t eventFlags, std::uint32_t options) {
  if (!running_) return nullptr;
  SocketRecord* socket = nullptr;
  {
    // The write lock spans both the check for the id and the push_back, so two threads opening the
    // same id cannot both succeed.
    ListLock lock(listLock_, true);
    if (FindSocket(id)) return nullptr;
    socket = HVX_NEW SocketRecord;
    socket->id = id;
    socket->eventFlags = eventFlags;
    socket->options = options;
    socket->reassembly.SetMaxMessageSize(maxMessageSize_);
    // The order matters: ApplyOptions needs the handle that Create makes, and address reuse is
    // also passed to Create because it has to be set before the bind.
    bool made = socket->Create(type, localAddress.GetSockaddr(), (options & OptReuseAddress) != 0) && socket->MakeLocks(*threads_) &&
                ApplyOptions(*socket);
    if (!made) {
      // Nobody else can have seen the record while the lock was held, so
      // it goes at once and the id can be opened again straight away.
      FreeRecord(socket);
      return nullptr;
    }
    socket->localAddress = localAddress;  // as requested; GetLocalAddress reads the bound one
    sockets_.push_back(socket);
  }
  // From here on the list lock is free, so the event is not dispatched with the lists locked.
  wake_.Notify();
  NetworkEvent opened = MakeEvent(SocketOpened, id, NetAddress());
  DispatchEvent(&opened);
  return socket;
}

// The flag is set only once the system listens, and the select thread is woken after that, so it
// finds the flag in place.
bool Hvx_Session::Listen(std::int32_t id, int backlog) {
  SocketRecord* socket = UseSocket(id);
  if (!socket) return false;
  bool listening = socket->handle.IsValid() && PAL::NetListen(socket->GetHandle(), backlog);
  if (listening) socket->listening = true;
  socket->ReleaseUse();
  if (listening) wake_.Notify();
  return listening;
}

bool Hvx_Session::Host(const NetAddress& address, std::uint32_t maxPlayers, std::uint32_t, std::uint32_t) {
  if (hosting_ || !running_) return false;
  if (!OpenSocket(kHostSocketId, SocketStream, address, PollRead, OptNonBlocking)) return false;
  // Set before Listen, so the limit is in place by the time a first peer can connect. The same
  // number serves as the backlog.
  maxPlayers_ = maxPlayers;
  if (Listen(kHostSocketId, static_cast<int>(maxPlayers))) {
    hosting_ = true;
    return true;
  }
  CloseSocket(kHostSocketId, true);
  return false;
}

bool Hvx_Session::StopHosting(bool wait) {
  bool closed = CloseSocket(kHostSocketId, wait);
  if (closed) hosting_ = false;
  return closed;
}

bool Hvx_Session::ListenForBroadcasts(int port) {
  return OpenSocket(kBeaconListenerSocketId, SocketDatagram, NetAddress(nullptr, port), PollRead,
                    OptBroadcast | OptReuseAddress | OptNonBlocking) != nullptr;
}

bool Hvx_Session::StopListeningForBroadcasts(bool wait) { return CloseSocket(kBeaconListenerSocketId, wait); }

// The socket's mode decides what true means. A non-blocking socket only has its request queued for
// the select thread, and timeoutMs plays no part. A blocking one connects on the calling thread,
// and true means connected.
bool Hvx_Session::Connect(std::int32_t id, const NetAddress& address, std::int32_t timeoutMs) {
  SocketRecord* socket = UseSocket(id);
  if (!socket) return false;
  if (socket->options & OptNonBlocking) {
    bool queued = false;
    {
      ListLock lock(listLock_, true);
      // At most one request per id waits: a second Connect before the first is taken off the list
      // answers false.
      bool pending = false;
      for (const NetworkEvent& request : pendingConnects_)
        if (request.socketId == id) pending = true;
      if (!pending) {
        NetworkEvent request = MakeEvent(ConnectRequest, id, address);
        request.callback = nullptr;
        pendingConnects_.push_back(request);
        queued = true;
      }
    }
    socket->ReleaseUse();
    if (queued) wake_.Notify();
    return queued;
  }
  bool connected =
      socket->handle.IsValid() && PAL::NetConnectWithin(socket->GetHandle(), address.GetSockaddr(), timeoutMs) == 0;
  if (connected) {
    ListLock lock(listLock_, true);
    // The address goes in before the flag, because Send tests connected and then compares
    // peerAddress without taking the list lock.
    socket->peerAddress = address;
    socket->connected = true;
  }
  socket->ReleaseUse();
  if (connected) wake_.Notify();
  return connected;
}

bool Hvx_Session::CloseSocket(std::int32_t id, bool wait) { return RequestClose(id, nullptr, 0, wait); }

bool Hvx_Session::CloseConnection(std::int32_t id, const NetAddress& peer, bool wait, std::uint64_t number) {
  return RequestClose(id, &peer, number, wait);
}

// Without a peer this closes the socket with that id, with one it closes an accepted connection.
// True says that the request was queued, false that no live record matched or the session is not
// running.
bool Hvx_Session::RequestClose(std::int32_t id, const NetAddress* peer, std::uint64_t number, bool wait) {
  if (!running_) return false;
  // The queued request points at this local variable, so with wait set the function may not return
  // before WaitForClose does.
  CloseDoneFlag flag;
  {
    // Waits for the lock: answering "closed" while nothing was queued would
    // report a failure as success.
    ListLock lock(listLock_, true);
    SocketRecord* socket = peer ? FindConnection(id, *peer, number) : FindSocket(id);
    if (!socket) return false;
    // Marked under the write lock, so a second close no longer finds the record and one record
    // gets one request from here.
    socket->closing = true;
    NetworkEvent request = MakeEvent(CloseRequest, id, peer ? *peer : NetAddress(), nullptr, peer != nullptr);
    // The id and peer alone could also match a later connection from the same address; the number
    // ties the request to this one.
    request.connection = socket->number;
    request.callback = nullptr;
    request.doneFlag = wait ? &flag : nullptr;
    closeRequests_.push_back(request);
  }
  wake_.Notify();
  if (wait) WaitForClose(flag);
  return true;
}

// Asks the system again instead of trusting the stored address: a socket opened with port 0
// reports the port it was really given.
bool Hvx_Session::GetLocalAddress(std::int32_t id, NetAddress& out) {
  if (!running_) return false;
  ListLock lock(listLock_, true);  // the refresh writes the record
  SocketRecord* socket = FindSocket(id);
  if (!socket) return false;
  out = socket->RefreshLocalAddress();
  return true;
}

bool Hvx_Session::GetPeerAddress(std::int32_t id, NetAddress& out) {
  if (!running_) return false;
  ListLock lock(listLock_, false);
  SocketRecord* socket = FindSocket(id);
  if (!socket) return false;
  out = socket->peerAddress;
  return true;
}

bool Hvx_Session::SetEventFlags(std::int32_t id, std::uint32_t flags) {
  SocketRecord* socket = UseSocket(id);
  if (!socket) return false;
  // The exchange yields the old flags in one step. Going from 0x03 to 0x02 drops PollRead and
  // gives true; going from 0x01 to 0x03 gives false.
  const bool stopsPolling = (socket->eventFlags.exchange(flags) & PollRead) && !(flags & PollRead);
  // The select thread reads under the receive mutex and checks the flag
  // there: once this returns, it reads the socket no more, so the caller's
  // own reads (ReceiveNow) see every byte.
  if (stopsPolling && ThreadManager::LockMutex(socket->receiveMutex)) ThreadManager::UnlockMutex(socket->receiveMutex);
  socket->ReleaseUse();
  wake_.Notify();
  return true;
}

// Either value of keep settles a waiting request. With false the connection is neither kept nor
// waiting, so MayGiveWay becomes true for it.
bool Hvx_Session::KeepConnection(std::int32_t id, const NetAddress& peer, bool keep, std::uint64_t number) {
  if (!running_) return false;
  ListLock lock(listLock_, false);
  SocketRecord* connection = FindConnection(id, peer, number);
  if (!connection || connection->closing) return false;
  connection->kept = keep;
  connection->keepRequest = SocketRecord::KeepRequest::Answered;
  return true;
}

// Settles the request without touching kept, so a connection that was not kept may give way from
// now on.
bool Hvx_Session::AnswerKeepRequest(std::int32_t id, const NetAddress& peer, std::uint64_t number) {
  if (!running_) return false;
  // The read lock is enough: the choice of who gives way holds the write
  // lock, so it sees the request either waiting or answered, never between.
  ListLock lock(listLock_, false);
  SocketRecord* connection = FindConnection(id, peer, number);
  if (!connection) return false;
  connection->keepRequest = SocketRecord::KeepRequest::Answered;
  return true;
}

std::size_t Hvx_Session::GetConnectionCount(std::int32_t id) {
  if (!running_) return 0;
  ListLock lock(listLock_, false);
  std::size_t count = 0;
  for (SocketRecord* connection : connections_)
    if (connection->id == id && !connection->closing) ++count;
  return count;
}

}  // namespace Network
