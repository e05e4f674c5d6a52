#include "network/Network_Session.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>

#include "core/Core_Memory.h"
#include "network/Internal_Clock.h"
#include "network/Internal_InboundCredit.h"
#include "network/Internal_ListLock.h"

namespace Network {

using PAL::ThreadManager;

namespace {
constexpr long long kWatchedNow = std::numeric_limits<long long>::max();

// Holds a session's read mutex for a scope.
class ReadHold {
public:
  explicit ReadHold(PAL::MutexHandle mutex) : mutex_(mutex) { ThreadManager::LockMutex(mutex_); }
  ~ReadHold() { ThreadManager::UnlockMutex(mutex_); }
  ReadHold(const ReadHold&) = delete;
  ReadHold& operator=(const ReadHold&) = delete;

private:
  PAL::MutexHandle mutex_;
};
}  // namespace

Hvx_Session::Hvx_Session() = default;

Hvx_Session::~Hvx_Session() {
  Close();
  for (auto* list : {&closeRequests_, &pendingConnects_, &queuedSends_}) {
    for (NetworkEvent& request : *list) request.FreePacket();
    list->clear();
  }
  for (SocketRecord* record : sockets_) FreeRecord(record);
  for (SocketRecord* record : connections_) FreeRecord(record);
  sockets_.clear();
  connections_.clear();
  if (threads_) {
    selectExit_.Destroy(*threads_);
    beaconExit_.Destroy(*threads_);
    threads_->DestroyRWLock(listLock_);
    threads_->DestroyMutex(readMutex_);
    threads_->DestroyCondition(closeCondition_);
    threads_->DestroyMutex(closeMutex_);
  }
}

NetworkEvent Hvx_Session::MakeEvent(NetworkEventKind kind, std::int32_t id, const NetAddress& address,
                                    std::uint8_t* packet, bool failed, SocketRecord* record) {
  NetworkEvent event(kind, this, callback_, id, address, packet, failed);
  event.record = record;
  if (record && record->isConnection) event.connection = record->number;
  event.ofConnection = kind == ConnectionAccepted || kind == ConnectionClosed;
  return event;
}

NetworkEvent Hvx_Session::MakeClosedEvent(const SocketRecord& record) {
  // The record is about to go: the event names its connection by number.
  NetworkEvent event = MakeEvent(record.isConnection ? ConnectionClosed : SocketClosed, record.id, record.peerAddress);
  if (record.isConnection) event.connection = record.number;
  return event;
}

bool Hvx_Session::ResolveLocalHost() {
  PAL::HostResolver& resolver = PAL::GetHostResolver();
  std::string host;
  std::uint32_t address = 0;
  if (!resolver.GetHostName(host) || !resolver.ResolveIPv4(host, address)) return false;
  hostName_ = Core::ToCoreString(host);
  localAddress_ = NetAddress();
  localAddress_.SetIPv4(address);
  localAddressText_ = Core::ToCoreString(PAL::FormatIPv4(address));
  return true;
}

bool Hvx_Session::Start(const char* name, const char* password, bool hasPassword, NetworkEventCallback callback,
                        int threadPriority, bool threaded, std::uint32_t maxEventThreads, std::uint32_t idleSleepMs,
                        std::uint32_t pollPeriodMs) {
  if (running_ || threads_) return false;
  if (!ResolveLocalHost()) return false;
  PAL::ThreadManager& threads = dispatcher_.GetThreadManager();
  dispatcher_.SetIdleWatcher(&WatchSockets, this);
  if (!dispatcher_.Start(&DispatchEvent, threaded, maxEventThreads, threadPriority, idleSleepMs)) return false;
  threads_ = &threads;
  listLock_ = threads.CreateRWLock();
  readMutex_ = threads.CreateMutex();
  closeMutex_ = threads.CreateMutex();
  closeCondition_ = threads.CreateCondition();
  bool made = listLock_ && readMutex_ && closeMutex_ && closeCondition_ && selectExit_.Create(threads) &&
              beaconExit_.Create(threads) && wake_.Open();
  callback_ = callback;
  threadPriority_ = threadPriority;
  name_ = name ? name : "";
  password_ = password ? password : "";
  hasPassword_ = hasPassword && !password_.empty();
  pollPeriodMs_ = pollPeriodMs == 0 ? 1 : pollPeriodMs;
  if (made) selectThread_ = threads.CreateThread(&SelectThread, nullptr, this, threadPriority, false);
  if (!selectThread_) {
    dispatcher_.Stop();
    return false;  // the destructor frees whatever was made
  }
  running_ = true;
  NetworkEvent started = MakeEvent(SessionStarted, -1, NetAddress());
  DispatchEvent(&started);
  return true;
}

bool Hvx_Session::Close() {
  if (!running_.exchange(false)) return false;
  StopBeacon();
  threads_->StopThread(selectThread_, false);
  wake_.Notify();
  selectExit_.Wait();
  selectThread_ = nullptr;
  ThreadManager::LockMutex(closeMutex_);
  selectGone_ = true;
  // A callback waiting for a close must not wait for ever: it is let go
  // (its close will not happen) so that the dispatcher can end below.
  ThreadManager::SignalCondition(closeCondition_, true);
  ThreadManager::UnlockMutex(closeMutex_);

  // No record may be freed while a call is inside it: first the event
  // threads end (a callback may be sending; what is queued stays and is
  // delivered below), then calls of other threads still holding a use are
  // woken and waited for.
  dispatcher_.Stop();
  WaitUntilUnused();

  std::vector<NetworkEvent> closed;
  {
    ListLock lock(listLock_, true);
    for (SocketRecord* record : sockets_) {
      closed.push_back(MakeClosedEvent(*record));
      FreeRecord(record);
    }
    for (SocketRecord* record : connections_) {
      if (!record->closeReported) closed.push_back(MakeClosedEvent(*record));
      FreeRecord(record);
    }
    sockets_.clear();
    connections_.clear();
    // Every socket is gone, so every close that someone waits for is done.
    for (NetworkEvent& request : closeRequests_)
      if (request.doneFlag) request.doneFlag->done = true;
    closeRequests_.clear();
    pendingConnects_.clear();
    for (NetworkEvent& request : queuedSends_) request.FreePacket();
    queuedSends_.clear();
  }
  hosting_ = false;
  WakeCloseWaiters();

  dispatcher_.PushFront(closed);
  NetworkEvent event;
  while (dispatcher_.TakeNext(event)) DispatchEvent(&event);

  NetworkEvent ended = MakeEvent(SessionClosed, -1, NetAddress());
  DispatchEvent(&ended);
  return true;
}

void Hvx_Session::WaitUntilUnused() {
  for (;;) {
    bool used = false;
    {
      ListLock lock(listLock_, true);
      for (auto* list : {&sockets_, &connections_}) {
        for (SocketRecord* record : *list) {
          record->closing = true;  // no new use can begin
          if (record->useCount.load() == 0) continue;
          used = true;
          if (!record->shutDown && record->handle.IsValid()) {
            PAL::NetShutdown(record->GetHandle());  // a blocked read or write returns
            record->shutDown = true;
          }
        }
      }
    }
    if (!used) return;
    ThreadManager::Sleep(1);
  }
}

void Hvx_Session::FreeRecord(SocketRecord* record) {
  // An event queued before the record went (a message, an accept) is still
  // delivered, naming no record.
  dispatcher_.ForgetRecord(record);
  record->handle.Close();
  if (threads_) record->DestroyLocks(*threads_);
  delete record;
}

void Hvx_Session::WakeCloseWaiters(const std::vector<CloseDoneFlag*>& done) {
  ThreadManager::LockMutex(closeMutex_);
  for (CloseDoneFlag* flag : done) flag->done = true;
  ThreadManager::SignalCondition(closeCondition_, true);
  ThreadManager::UnlockMutex(closeMutex_);
}

void Hvx_Session::WaitForClose(CloseDoneFlag& flag) {
  ThreadManager::LockMutex(closeMutex_);
  // Until the select thread has gone, it may still hold our flag, so we
  // may not leave before that even when the session is closing.
  while (!flag.done && !selectGone_) ThreadManager::WaitCondition(closeCondition_, closeMutex_);
  ThreadManager::UnlockMutex(closeMutex_);
  if (!flag.done) {
    // The session ended under us: make sure nobody writes to our flag later.
    ListLock lock(listLock_, true);
    for (NetworkEvent& request : closeRequests_)
      if (request.doneFlag == &flag) request.doneFlag = nullptr;
  }
}

// One lock and one wake-up for all the events of a pass, not one per message.
void Hvx_Session::Queue(std::vector<NetworkEvent>& events, PAL::ThreadRecord* producer) {
  if (!dispatcher_.PushAll(events, producer)) {
    for (NetworkEvent& event : events) {
      event.ReturnCredit();
      event.FreePacket();
    }
  }
  events.clear();
}

// ---- A consumer reading in the select thread's place ------------------------------

bool Hvx_Session::WatchSockets(void* session, std::uint32_t ms, int wakeFd) {
  return static_cast<Hvx_Session*>(session)->Watch(ms, wakeFd);
}

bool Hvx_Session::IsWatchable(const SocketRecord& socket) const {
  // Only the plain case: a connected stream read as it comes. Whatever needs
  // more (held back at the inbound bound, whole messages already read and
  // waiting, connecting, listening, datagrams) stays the select thread's.
  if (socket.closing || !socket.handle.IsValid() || !socket.IsStream() || socket.listening ||
      socket.connectInProgress || !socket.connected || !(socket.eventFlags & PollRead))
    return false;
  return socket.credit && socket.credit->HasRoom() && !socket.reassembly.HasWholeMessage();
}

bool Hvx_Session::Watch(std::uint32_t ms, int wakeFd) {
  if (!running_.load()) return false;
  thread_local std::vector<PAL::NetPollEntry> fds;
  thread_local std::vector<SocketRecord*> watched;
  thread_local std::vector<NetworkEvent> events;
  fds.clear();
  watched.clear();
  events.clear();
  fds.push_back(PAL::NetPollEntry{wakeFd, PAL::NetReadable, 0});
  {
    ReadHold reading(readMutex_);
    ListLock lock(listLock_, false);
    for (auto* list : {&sockets_, &connections_}) {
      for (SocketRecord* socket : *list) {
        if (!IsWatchable(*socket)) continue;
        // The use keeps the record (and its descriptor) while this thread
        // waits on it without a lock; a close shuts it down, which ends the
        // wait.
        socket->AddUse();
        socket->watchedUntil.store(kWatchedNow);
        fds.push_back(PAL::NetPollEntry{socket->GetHandle(), PAL::NetReadable, 0});
        watched.push_back(socket);
      }
    }
  }
  if (watched.empty()) return false;
  const int ready = PAL::NetPoll(fds.data(), fds.size(), static_cast<int>(ms));
  ReadHold reading(readMutex_);
  for (std::size_t i = 0; i < watched.size(); ++i) {
    SocketRecord* socket = watched[i];
    if (ready > 0 && fds[i + 1].ready && !socket->closing) ReadConnected(socket, events);
  }
  Queue(events, nullptr);
  const long long leaseEnds = NowMs() + kWatchLeaseMs;
  for (SocketRecord* socket : watched) {
    socket->watchedUntil.store(leaseEnds);
    socket->ReleaseUse();  // the last touch: the record may go from here on
  }
  // A poll that failed did not wait: the caller waits on its condition
  // rather than coming straight back.
  return ready >= 0;
}

// ---- The select thread -----------------------------------------------------------

void Hvx_Session::SelectThread(PAL::ThreadRecord* record) {
  auto* self = static_cast<Hvx_Session*>(record->argument);
  std::vector<PAL::NetPollEntry> fds;
  std::vector<SocketRecord*> owners;
  while (ThreadManager::IsThreadRunning(record)) self->SelectPass(record, fds, owners);
  self->selectExit_.Raise();
}

void Hvx_Session::SelectPass(PAL::ThreadRecord* record, std::vector<PAL::NetPollEntry>& fds,
                             std::vector<SocketRecord*>& owners) {
  // Each select thread keeps its lists from pass to pass: no allocation per
  // pass.
  thread_local std::vector<NetworkEvent> events;
  thread_local std::vector<CloseDoneFlag*> closed;
  thread_local std::vector<std::size_t> forced;  // entries to handle without waiting
  // The wake signal stays readable until cleared; clearing it costs a system
  // call, so it is cleared only after a poll that saw it (or on a thread's
  // first pass). One raised after that poll makes the next poll return at
  // once, and that pass clears it.
  thread_local bool wakeSeen = true;
  events.clear();
  closed.clear();
  forced.clear();
  if (wakeSeen) wake_.Clear();
  fds.clear();
  owners.clear();
  fds.push_back(PAL::NetPollEntry{wake_.Fd(), PAL::NetReadable, 0});
  owners.push_back(nullptr);
  bool haveSends;
  long long watchEnds = kWatchedNow;  // the first lease of a consumer to run out
  {
    ReadHold reading(readMutex_);
    ListLock lock(listLock_, true);
    CarryOutCloseRequests(events, closed);
    StartPendingConnects(events);
    // A closing record is never polled: its descriptor may already be shut
    // down, and an unconnected stream socket would report hang-up forever.
    const long long now = NowMs();
    auto add = [&](SocketRecord* socket) {
      if (socket->closing || !socket->handle.IsValid()) return;
      unsigned wanted = 0;
      bool cutReady = false;  // whole messages already read wait for room
      if (socket->connectInProgress) {
        wanted = PAL::NetWritable;
      } else if ((socket->eventFlags & PollRead) && (socket->IsDatagram() || socket->listening || socket->connected)) {
        wanted = PAL::NetReadable;
        if (!socket->listening) {
          MakeCredit(*socket);
          // A datagram socket is read on regardless: what is past the bound
          // is dropped rather than left to pile up in the system.
          if (socket->IsStream() && socket->credit->Pause()) {
            wanted = 0;
            socket->partialSince = 0;  // not the peer's delay
          } else if (socket->IsStream()) {
            cutReady = socket->reassembly.HasWholeMessage();
            // A consumer reads it (or will again in a moment): polling it
            // here as well would only wake this thread for nothing.
            const long long watchedUntil = socket->watchedUntil.load();
            if (!cutReady && watchedUntil > now) {
              wanted = 0;
              watchEnds = std::min(watchEnds, watchedUntil);
            }
          }
        }
      }
      if (socket->IsStream() && socket->connected && !socket->connectInProgress) {
        if (socket->partialSince != 0 && now - socket->partialSince > incompleteTimeoutMs_) {
          RequestCloseRecordLocked(socket);  // a message begun and never finished
          return;
        }
        if (socket->outgoingBytes.load() > 0) {
          if (now - socket->outgoingSince.load() > sendTimeoutMs_) {
            RequestCloseRecordLocked(socket);  // the peer stopped taking what we send
            return;
          }
          wanted |= PAL::NetWritable;
        }
      }
      if (!wanted) return;
      fds.push_back(PAL::NetPollEntry{socket->GetHandle(), wanted, 0});
      owners.push_back(socket);
      if (cutReady) forced.push_back(fds.size() - 1);
    };
    for (SocketRecord* socket : sockets_) add(socket);
    for (SocketRecord* socket : connections_) add(socket);
    haveSends = !queuedSends_.empty();
    // Under the read mutex: a consumer must not queue data of a socket
    // connected in this pass before its ConnectResult.
    Queue(events, record);
  }
  // Waiters are released only once the closed events are queued.
  if (!closed.empty()) WakeCloseWaiters(closed);
  if (haveSends) {
    SendQueued(events);
    Queue(events, record);
  }

  long long timeout = pollPeriodMs_;
  if (!forced.empty())
    timeout = 0;
  else if (watchEnds != kWatchedNow)
    timeout = std::clamp(watchEnds - NowMs(), 1LL, timeout);  // then the socket is this thread's again
  int ready = PAL::NetPoll(fds.data(), fds.size(), static_cast<int>(timeout));
  if (ready < 0) {
    wakeSeen = true;
    return;
  }
  ReadHold reading(readMutex_);
  wakeSeen = fds[0].ready != 0;
  for (std::size_t index : forced) fds[index].ready |= PAL::NetReadable;
  // Records stay valid to the end of the pass: only this thread frees them.
  for (std::size_t i = 1; i < fds.size(); ++i) {
    const unsigned got = fds[i].ready;
    if (!got) continue;
    SocketRecord* socket = owners[i];
    if (socket->closing) continue;
    if (socket->connectInProgress) {
      FinishConnect(socket, events);
    } else if (socket->listening) {
      Accept(socket, events);
    } else if (socket->IsStream()) {
      const bool reading = (fds[i].wanted & PAL::NetReadable) != 0;
      if ((got & PAL::NetWritable) || (!reading && (got & (PAL::NetFailed | PAL::NetHangUp)))) FlushOutgoing(socket);
      if (reading && (got & ~PAL::NetWritable) && !socket->closing) ReadConnected(socket, events);
    } else {
      ReadDatagrams(socket, events);
    }
  }
  Queue(events, record);
}

void Hvx_Session::CarryOutCloseRequests(std::vector<NetworkEvent>& out, std::vector<CloseDoneFlag*>& done) {
  for (auto request = closeRequests_.begin(); request != closeRequests_.end();) {
    bool connection = request->failed != 0;
    std::list<SocketRecord*>& list = connection ? connections_ : sockets_;
    auto found = list.end();
    for (auto it = list.begin(); it != list.end(); ++it) {
      SocketRecord* candidate = *it;
      if (candidate->id == request->socketId && candidate->closing &&
          (!connection || candidate->number == request->connection)) {
        found = it;
        break;
      }
    }
    if (found == list.end()) {
      if (request->doneFlag) done.push_back(request->doneFlag);
      request = closeRequests_.erase(request);
      continue;
    }
    SocketRecord* socket = *found;
    if (socket->useCount.load() > 0) {
      // Someone is inside a call on it: wake any blocked reader or writer,
      // but keep the descriptor until the last use is gone so its number is
      // not handed to another socket under their feet.
      if (!socket->shutDown && socket->handle.IsValid()) {
        PAL::NetShutdown(socket->GetHandle());
        socket->shutDown = true;
      }
      ++request;
      continue;
    }
    // An event that names it may be in a consumer's hands (taken from the
    // queue, its callback reading the record): the record goes once that
    // callback has returned, in a later pass, unless that callback is the
    // one waiting for this close. Events still queued name no record from
    // here on.
    if (!dispatcher_.ForgetRecord(socket, request->doneFlag ? request->doneFlag->waiter : std::thread::id())) {
      ++request;
      continue;
    }
    // Nobody uses the record any more: hand the peer what still fits, so
    // a message sent just before the close is not lost.
    if (socket->outgoingBytes.load() > 0) socket->FlushOutgoing(NowMs());
    if (!socket->closeReported) out.push_back(MakeClosedEvent(*socket));
    list.erase(found);
    FreeRecord(socket);
    if (request->doneFlag) done.push_back(request->doneFlag);
    request = closeRequests_.erase(request);
  }
}

void Hvx_Session::StartPendingConnects(std::vector<NetworkEvent>& out) {
  for (auto request = pendingConnects_.begin(); request != pendingConnects_.end();) {
    SocketRecord* socket = FindSocket(request->socketId);
    if (!socket) {
      out.push_back(MakeEvent(ConnectResult, request->socketId, request->address, nullptr, true));
      request = pendingConnects_.erase(request);
      continue;
    }
    if (socket->connectInProgress) {
      ++request;
      continue;
    }
    socket->connectInProgress = true;
    int result = socket->handle.IsValid() ? PAL::NetConnect(socket->GetHandle(), request->address.GetSockaddr()) : -1;
    if (result == 0) {
      socket->connectInProgress = false;
      socket->peerAddress = request->address;
      socket->connected = true;
      out.push_back(MakeEvent(ConnectResult, socket->id, request->address, nullptr, false, socket));
      request = pendingConnects_.erase(request);
    } else if (errno == EINPROGRESS) {
      ++request;  // completes (or fails) as writable; see FinishConnect
    } else {
      socket->connectInProgress = false;
      out.push_back(MakeEvent(ConnectResult, socket->id, request->address, nullptr, true));
      request = pendingConnects_.erase(request);
    }
  }
}

void Hvx_Session::FinishConnect(SocketRecord* socket, std::vector<NetworkEvent>& out) {
  // Writable only says the attempt is over; whether it worked is in SO_ERROR.
  int error = PAL::NetPendingError(socket->GetHandle());
  ListLock lock(listLock_, true);
  NetAddress address = socket->peerAddress;
  bool haveRequest = false;
  for (auto request = pendingConnects_.begin(); request != pendingConnects_.end(); ++request) {
    if (request->socketId == socket->id) {
      address = request->address;
      haveRequest = true;
      if (error == 0) pendingConnects_.erase(request);
      break;
    }
  }
  socket->connectInProgress = false;
  if (error == 0 && haveRequest) {
    socket->peerAddress = address;
    socket->connected = true;
    out.push_back(MakeEvent(ConnectResult, socket->id, address, nullptr, false, socket));
    return;
  }
  socket->connected = false;
  pendingConnects_.remove_if([socket](const NetworkEvent& request) { return request.socketId == socket->id; });
  out.push_back(MakeEvent(ConnectResult, socket->id, address, nullptr, true));
}

void Hvx_Session::RequestCloseRecord(SocketRecord* socket) {
  ListLock lock(listLock_, true);
  RequestCloseRecordLocked(socket);
}

void Hvx_Session::RequestCloseRecordLocked(SocketRecord* socket) {
  if (socket->closing) return;
  socket->closing = true;
  NetworkEvent request = MakeEvent(CloseRequest, socket->id, socket->isConnection ? socket->peerAddress : NetAddress(),
                                   nullptr, socket->isConnection);
  request.connection = socket->number;
  request.callback = nullptr;
  closeRequests_.push_back(request);
  wake_.Notify();
}

void Hvx_Session::MakeCredit(SocketRecord& socket) {
  if (!socket.credit) socket.credit = HVX_NEW InboundCredit(&wake_, maxQueuedEvents_, maxQueuedBytes_);
}

void Hvx_Session::ReadConnected(SocketRecord* socket, std::vector<NetworkEvent>& out) {
  if (ReadStreamEvents(socket, out)) RequestCloseRecord(socket);
}

bool Hvx_Session::ReadStreamEvents(SocketRecord* socket, std::vector<NetworkEvent>& out) {
  MakeCredit(*socket);
  PacketList packets;
  InboundCredit* credit = socket->credit;
  const std::size_t roomEvents = credit->RoomForEvents();
  const auto roomBytes = static_cast<std::size_t>(credit->RoomForBytes());
  if (!ThreadManager::LockMutex(socket->receiveMutex)) return false;
  if (!(socket->eventFlags & PollRead)) {  // handed to ReceiveNow since the poll began
    ThreadManager::UnlockMutex(socket->receiveMutex);
    return false;
  }
  bool closed = ReadStream(*socket, packets, roomEvents, roomBytes);
  ThreadManager::UnlockMutex(socket->receiveMutex);
  const std::uint32_t keepRequestKind = keepRequestKind_.load();
  for (std::uint8_t* packet : packets) {
    NetworkEvent event = MakeEvent(DataReceived, socket->id, socket->peerAddress, packet, false, socket);
    event.ofConnection = socket->isConnection;
    if (socket->isConnection && keepRequestKind != kNoKeepRequest && event.messageKind == keepRequestKind) {
      // Seen here, before the owner's next frame: from now until the owner
      // answers, the connection holds its slot. Only the first one counts.
      auto none = SocketRecord::KeepRequest::None;
      if (!socket->kept.load() && socket->keepRequest.compare_exchange_strong(none, SocketRecord::KeepRequest::Waiting))
        keepRequests_.fetch_add(1);
    }
    credit->Charge(event.packetLength);
    event.credit = credit;
    out.push_back(event);
  }
  if (!packets.empty()) socket->lastMessageAt.store(NowMs());
  const StreamReassembly& stream = socket->reassembly;
  if (stream.Buffered() == 0 || stream.HasWholeMessage())
    socket->partialSince = 0;
  else if (socket->partialSince == 0 || !packets.empty())
    socket->partialSince = NowMs();  // a new message began
  return closed;
}

void Hvx_Session::FlushOutgoing(SocketRecord* socket) {
  if (!ThreadManager::LockMutex(socket->sendMutex)) return;
  bool alive = socket->FlushOutgoing(NowMs());
  ThreadManager::UnlockMutex(socket->sendMutex);
  if (!alive) RequestCloseRecord(socket);
}

void Hvx_Session::ReadDatagrams(SocketRecord* socket, std::vector<NetworkEvent>& out) {
  // Bounded per pass so that one busy sender cannot starve the others.
  constexpr int kDatagramsPerPass = 64;
  if (!ThreadManager::LockMutex(socket->receiveMutex)) return;
  if (!(socket->eventFlags & PollRead)) {  // handed to ReceiveNow since the poll began
    ThreadManager::UnlockMutex(socket->receiveMutex);
    return;
  }
  std::vector<ReceivedDatagram> datagrams;
  DatagramReadResult result = Network::ReadDatagrams(*socket, kDatagramsPerPass, datagrams);
  ThreadManager::UnlockMutex(socket->receiveMutex);
  InboundCredit* credit = socket->credit;
  for (ReceivedDatagram& datagram : datagrams) {
    NetworkEvent event = MakeEvent(DataReceived, socket->id, datagram.sender, datagram.packet, false, socket);
    if (credit) {
      if (!credit->HasRoom()) {
        event.FreePacket();  // the owner is not keeping up: past the bound
        droppedDatagrams_.fetch_add(1);
        continue;
      }
      credit->Charge(event.packetLength);
      event.credit = credit;
    }
    out.push_back(event);
  }
  if (result.reset && socket->id != kResetTolerantSocketId) RequestCloseRecord(socket);
}

void Hvx_Session::SendQueued(std::vector<NetworkEvent>& out) {
  struct Job {
    NetworkEvent request;
    SocketRecord* target;
  };
  std::vector<Job> jobs;
  {
    ListLock lock(listLock_, true);
    std::list<NetworkEvent> waiting;
    for (NetworkEvent& request : queuedSends_) {
      SocketRecord* socket = FindSocket(request.socketId);
      SocketRecord* target = nullptr;
      if (socket && socket->IsDatagram()) {
        target = socket;
      } else if (socket && socket->IsStream() && socket->connected) {
        if (request.address == socket->peerAddress) target = socket;
      } else if (socket && socket->IsStream() && socket->connectInProgress) {
        waiting.push_back(request);  // sent once the connect is over
        continue;
      } else if (socket && socket->IsStream()) {
        target = FindConnection(request.socketId, request.address, request.connection);
      }
      if (target) target->AddUse();
      jobs.push_back(Job{request, target});
    }
    queuedSends_.swap(waiting);
  }
  for (Job& job : jobs) {
    bool sent = false;
    if (job.target) {
      std::uint32_t length = job.request.packetLength;
      bool closeIt = false;
      bool buffered = false;
      if (ThreadManager::LockMutex(job.target->sendMutex)) {
        if (job.target->IsDatagram()) {
          sent = job.target->SendTo(job.request.packet, length, job.request.address) ==
                 static_cast<ssize_t>(length);
        } else {
          sent = SendFramedLocked(*job.target, job.request.packet, length, closeIt, buffered);
        }
        ThreadManager::UnlockMutex(job.target->sendMutex);
      }
      if (closeIt) RequestCloseRecord(job.target);
      job.target->ReleaseUse();
    }
    job.request.FreePacket();
    out.push_back(MakeEvent(SendResult, job.request.socketId, job.request.address, nullptr, !sent));
    out.back().ofConnection = job.target && job.target->isConnection;
    if (job.target && job.target->isConnection) out.back().connection = job.target->number;
  }
}

}  // namespace Network
