#pragma once
// One network endpoint: sockets named by small whole numbers of the
// caller's choosing, the connections accepted on its listening sockets, an
// event queue and the select thread that does all the waiting on the
// network. Ids 0 (beacon), 1 (beacon listener) and 2 (a host's listening
// socket) are the engine's; the datagram socket with id 4 survives resets
// (see SocketRecord.h).

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Internal_ThreadLatch.h"
#include "network/Network_EventDispatcher.h"
#include "network/Network_NetAddress.h"
#include "network/Network_NetworkEvent.h"
#include "network/Network_SocketRecord.h"
#include "pal/PAL_Net.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

class Hvx_Broadcast_Data;

class Hvx_Session : public Core::Object {
public:
  Hvx_Session();
  ~Hvx_Session() override;
  Hvx_Session(const Hvx_Session&) = delete;
  Hvx_Session& operator=(const Hvx_Session&) = delete;

  // Resolves the local host, starts the event queue (see EventDispatcher)
  // and the select thread, then delivers SessionStarted on this thread.
  bool Start(const char* name, const char* password, bool hasPassword, NetworkEventCallback callback,
             int threadPriority, bool threaded, std::uint32_t maxEventThreads, std::uint32_t idleSleepMs,
             std::uint32_t pollPeriodMs);
  // Stops the beacon, the select thread and the event threads and waits
  // until they have left (a callback still running finishes first), waits
  // for calls of other threads still inside a socket, closes every socket,
  // delivers one SocketClosed per socket and one ConnectionClosed per
  // connection, then every event still queued, then SessionClosed, all on
  // this thread. False when not running.
  bool Close();

  bool ResolveLocalHost();
  const Core::String& GetLocalAddressText() const { return localAddressText_; }
  const Core::String& GetHostName() const { return hostName_; }
  const NetAddress& GetLocalHostAddress() const { return localAddress_; }
  const Core::String& GetName() const { return name_; }
  const Core::String& GetPassword() const { return password_; }
  bool HasPassword() const { return hasPassword_; }
  bool IsRunning() const { return running_.load(); }
  bool IsHosting() const { return hosting_.load(); }

  // ---- Sockets ----
  SocketRecord* OpenSocket(std::int32_t id, std::int32_t type, const NetAddress& localAddress,
                           std::uint32_t eventFlags, std::uint32_t options);
  bool Listen(std::int32_t id, int backlog);
  // Opens socket 2 (stream, PollRead, non-blocking) at address and listens
  // with maxPlayers as backlog; the last two arguments are not read.
  bool Host(const NetAddress& address, std::uint32_t maxPlayers, std::uint32_t eventFlags = PollRead,
            std::uint32_t options = OptNonBlocking);
  bool StopHosting(bool wait);
  bool ListenForBroadcasts(int port);
  bool StopListeningForBroadcasts(bool wait);
  // A non-blocking socket connects on the select thread and reports a
  // ConnectResult; a blocking one connects here and reports nothing,
  // giving up after timeoutMs when that is not negative.
  bool Connect(std::int32_t id, const NetAddress& address, std::int32_t timeoutMs = -1);
  // Ask the select thread to close a socket or one accepted connection.
  // With wait, returns once it was closed (or the session ended).
  //
  // The calls that name an accepted connection take its peer address and
  // its number (NetworkEvent::connection): they act on that connection
  // only, never on a later one from the same address and port, which has
  // a number of its own. Number 0 names whichever open connection has the
  // address.
  bool CloseSocket(std::int32_t id, bool wait);
  bool CloseConnection(std::int32_t id, const NetAddress& peer, bool wait, std::uint64_t number = 0);
  // The caller holds the socket-list lock.
  SocketRecord* FindConnection(std::int32_t id, const NetAddress& peer, std::uint64_t number = 0);
  bool GetLocalAddress(std::int32_t id, NetAddress& out);
  bool GetPeerAddress(std::int32_t id, NetAddress& out);
  bool SetEventFlags(std::int32_t id, std::uint32_t flags);
  // Open accepted connections of a listening socket.
  std::size_t GetConnectionCount(std::int32_t id);

  // ---- Sending and receiving ----
  // Frames the payload and sends it now on this thread, or, for a
  // QueueSends socket, leaves it to the select thread (SendResult follows).
  // flag is not read. A message larger than the maximum message size is
  // refused. On a listening socket, connection names the accepted
  // connection by number as well as by address (see CloseConnection).
  bool Send(std::int32_t id, std::uint32_t messageKind, const void* data, std::uint32_t size,
            const NetAddress& address, std::int32_t* sentOut = nullptr, bool flag = true,
            std::uint64_t connection = 0);
  // Reads a socket that the select thread does not read, appending one
  // DataReceived event per whole message. Waits for data (at most the
  // receive timeout) unless the socket is non-blocking. False when nothing
  // was read, or when the peer closed, sent a bad header or did not finish
  // its message in time; events appended stay the caller's.
  bool ReceiveNow(std::int32_t id, NetworkEventList& events);
  void DeliverEvents(std::uint32_t budgetMs, std::uint32_t idleWaitMs, std::uint32_t& delivered,
                     std::uint32_t& waiting);
  // How long a stream stays with the consumer that watched it once its watch
  // is over: long enough that the owner's next call to deliver events, coming
  // back at once, finds it still its own (the select thread's poll is not
  // rebuilt around it every time), short enough that a consumer gone off to
  // other work leaves the socket unread for no longer than a poll period.
  static constexpr long long kWatchLeaseMs = 2;

  // ---- Broadcast beacon ----
  bool StartBroadcast(std::uint16_t port, std::uint32_t mode, std::uint32_t periodMs, std::uint32_t messageKind,
                      const void* data, std::uint32_t size, int threadPriority);
  bool UpdateBroadcast(const void* data, std::uint32_t size);
  bool IsBroadcasting() const { return beacon_.load() != nullptr; }
  // a.b.c.255 (mode 1), a.b.255.255 (2), a.255.255.255 (3), else
  // 255.255.255.255; addresses in network order.
  static std::uint32_t BroadcastDestination(std::uint32_t localNetworkOrder, std::uint32_t mode);

  // ---- Settings (set before use) ----
  // Streams whose header announces more are dropped; sends above it refused.
  void SetMaxMessageSize(std::uint32_t bytes) { maxMessageSize_ = bytes < MessageHeader::kSize ? MessageHeader::kSize : bytes; }
  std::uint32_t GetMaxMessageSize() const { return maxMessageSize_; }
  // How long ReceiveNow waits for data and for the rest of a message.
  void SetReceiveTimeout(std::uint32_t ms) { receiveTimeoutMs_ = ms; }
  // How long unsent bytes of a connection may wait without the peer taking
  // any of them before the connection is closed.
  void SetSendTimeout(std::uint32_t ms) { sendTimeoutMs_ = ms; }

  // ---- Limits against peers that flood, stall or hoard (set before use) ----
  // The defaults are far above what a game on a LAN uses; they bound what
  // one misbehaving peer can cost everyone else.
  //
  // Messages and bytes one socket may have waiting in the event queue. At
  // the bound the select thread stops reading a stream (TCP then slows its
  // peer down) until the owner has taken events; datagrams past it are
  // dropped and counted.
  void SetIncomingLimits(std::uint32_t maxEvents, std::uint32_t maxBytes) {
    maxQueuedEvents_ = maxEvents == 0 ? 1 : maxEvents;
    maxQueuedBytes_ = maxBytes == 0 ? 1 : maxBytes;
  }
  // Unsent bytes one connection may hold. A send is taken at once; what the
  // peer does not take yet waits in the connection's buffer, which the
  // select thread sends on. A send that would overflow it fails and closes
  // the connection (its peer is not reading).
  void SetMaxOutgoingBytes(std::uint32_t bytes) { maxOutgoingBytes_ = bytes; }
  // Accepted connections open at once, over all listening sockets; a
  // connection past it is accepted and closed at once, and counted, unless
  // another gives it its slot (see SetIdleConnectionTimeout and
  // SetKeepDeadline).
  static constexpr std::uint32_t kDefaultMaxConnections = 256;
  void SetMaxConnections(std::uint32_t count) { maxConnections_ = count; }
  // A stream whose message stays incomplete for longer is closed (a peer
  // that announces a message and withholds the rest holds its buffer).
  void SetIncompleteMessageTimeout(std::uint32_t ms) { incompleteTimeoutMs_ = ms == 0 ? 1 : ms; }
  // Without a keep deadline: a connection that has completed no message for
  // longer is idle, and when a new connection finds every slot taken, the
  // longest idle one is closed to make room, so peers that connect and say
  // nothing cannot hold the cap; with none idle, the newcomer is turned
  // away. Below the cap nothing is closed for being quiet, and a kept
  // connection (see KeepConnection) never is. With a keep deadline this
  // timeout plays no part: the deadline's rule below covers quiet peers.
  void SetIdleConnectionTimeout(std::uint32_t ms) { idleTimeoutMs_ = ms == 0 ? 1 : ms; }
  // For owners that keep the connections of peers that join (0, the
  // default, sets none, for owners that keep no connections). With a
  // deadline, a newcomer that finds every slot taken is turned away only
  // when every open connection is kept or waits for its owner's answer to
  // its request to be kept (see SetKeepRequestKind): otherwise one of the
  // others gives it its slot, whatever its age and however much it sends.
  // First one its owner has not kept this long after its accept; else, of
  // all but the newest half of them, the longest-waiting one of the peer
  // address holding the most (see Internal_GiveWay.h). So a newcomer that
  // has not asked yet stays for at least half as many later connections as
  // there are such slots, whatever their addresses (one fewer than there
  // are such slots when all come from its own address), one that has asked
  // stays until its owner answers, and a peer that replaces its
  // connections, at any age and rate, never pushes out one of an address
  // holding fewer once one of its own is older than the newest half (as
  // one is once it holds more than half of the slots).
  void SetKeepDeadline(std::uint32_t ms) { keepDeadlineMs_.store(ms); }
  // Marks an accepted connection as one its owner keeps (a player who has
  // joined), or no longer keeps: a kept one ends only by its peer's close,
  // the send or message timeouts, or the owner's close. Either answers its
  // peer's request to be kept. False when there is no such connection, or
  // when it is closing: one chosen to give way to a newcomer is never kept,
  // and one kept is never chosen (the choice and the keep never
  // interleave).
  bool KeepConnection(std::int32_t id, const NetAddress& peer, bool keep, std::uint64_t number = 0);
  // The kind of message with which a peer asks its owner to keep its
  // connection (a join); none by default. From the moment the session has
  // such a message whole from a connection not kept, read or still in the
  // system's buffer, until its owner answers it (KeepConnection, or
  // AnswerKeepRequest when it keeps it not), the connection never gives
  // way to a newcomer: it counts as kept, and the keep deadline does not
  // apply to it. Only a connection's first request counts: once answered,
  // it is one not kept as any other. Set before connections come.
  static constexpr std::uint32_t kNoKeepRequest = 0xFFFFFFFFu;
  void SetKeepRequestKind(std::uint32_t messageKind) { keepRequestKind_.store(messageKind); }
  // The owner has answered a connection's request to be kept without
  // keeping it (or has handled a message of that kind it could not read):
  // the request holds its slot no longer. A kept connection stays kept.
  // False when there is no such connection.
  bool AnswerKeepRequest(std::int32_t id, const NetAddress& peer, std::uint64_t number = 0);
  // Connections closed to make room for a newcomer: idle ones without a
  // keep deadline, ones not kept with one.
  std::uint64_t GetEvictedIdleConnections() const { return evictedIdle_.load(); }
  // Requests to be kept that have held a slot: the first of each connection
  // not kept (see SetKeepRequestKind), counted as the session has them.
  std::uint64_t GetKeepRequests() const { return keepRequests_.load(); }
  std::uint64_t GetDroppedDatagrams() const { return droppedDatagrams_.load(); }
  std::uint64_t GetRefusedConnections() const { return refusedConnections_.load(); }
  void SetUserData(void* data) { userData_ = data; }
  void* GetUserData() const { return userData_; }
  EventDispatcher& GetDispatcher() { return dispatcher_; }

private:
  static void SelectThread(PAL::ThreadRecord* record);
  static void BeaconThread(PAL::ThreadRecord* record);
  void SelectPass(PAL::ThreadRecord* record, std::vector<PAL::NetPollEntry>& fds, std::vector<SocketRecord*>& owners);
  void CarryOutCloseRequests(std::vector<NetworkEvent>& out, std::vector<CloseDoneFlag*>& done);
  void StartPendingConnects(std::vector<NetworkEvent>& out);
  void SendQueued(std::vector<NetworkEvent>& out);
  void FinishConnect(SocketRecord* record, std::vector<NetworkEvent>& out);
  void Accept(SocketRecord* listener, std::vector<NetworkEvent>& out);
  // Counts the open connections and names the one that gives way to a
  // newcomer at the cap (null when none may); the caller holds the
  // socket-list lock for writing.
  std::size_t SurveyConnections(long long now, long long keepDeadline, std::uint32_t newcomerHost,
                                SocketRecord*& givesWay);
  // Reads a connection chosen to give way, with the socket-list lock held:
  // true when that showed a request to be kept, or its peer's end.
  bool ReadForKeepRequest(SocketRecord& connection, std::vector<NetworkEvent>& out);
  void ReadConnected(SocketRecord* record, std::vector<NetworkEvent>& out);
  // What ReadConnected reads; true when the stream is to be closed.
  bool ReadStreamEvents(SocketRecord* socket, std::vector<NetworkEvent>& out);
  // The socket's inbound bound, made the first time it is read.
  void MakeCredit(SocketRecord& socket);
  void ReadDatagrams(SocketRecord* record, std::vector<NetworkEvent>& out);
  void Queue(std::vector<NetworkEvent>& events, PAL::ThreadRecord* producer);
  // The dispatcher's idle watcher: a consumer with nothing to deliver polls
  // the connected streams itself, for up to ms, and queues what it reads.
  static bool WatchSockets(void* session, std::uint32_t ms, int wakeFd);
  bool Watch(std::uint32_t ms, int wakeFd);
  // Whether an idle consumer may read this stream; the caller holds the read
  // mutex and the socket-list lock.
  bool IsWatchable(const SocketRecord& record) const;
  bool RequestClose(std::int32_t id, const NetAddress* peer, std::uint64_t number, bool wait);
  // The select thread's own close of a record it found dead.
  void RequestCloseRecord(SocketRecord* record);
  // The same with the socket-list lock held for writing.
  void RequestCloseRecordLocked(SocketRecord* record);
  // Sends on what the peer has not taken yet (select thread).
  void FlushOutgoing(SocketRecord* record);
  // Frames held in the record's send buffer, sent now or left in its
  // outgoing buffer; the caller holds the send mutex. closeIt is set when
  // the connection must be closed (overflow, or a message half sent).
  bool SendFramedLocked(SocketRecord& target, const std::uint8_t* frame, std::uint32_t total, bool& closeIt,
                        bool& buffered);
  bool ApplyOptions(SocketRecord& record);
  bool WaitReadable(SocketRecord& record, long long deadline);
  void WaitForClose(CloseDoneFlag& flag);
  void WakeCloseWaiters(const std::vector<CloseDoneFlag*>& done = {});
  void FreeRecord(SocketRecord* record);
  // Marks every record closing and waits until no call holds a use on any.
  void WaitUntilUnused();
  void StopBeacon();
  SocketRecord* FindSocket(std::int32_t id);  // caller holds the lock
  SocketRecord* UseSocket(std::int32_t id);   // look-up + use, or null
  bool SendOn(SocketRecord& target, std::uint32_t messageKind, const void* data, std::uint32_t size,
              std::int32_t* sentOut);
  bool ReadMessages(SocketRecord& connection, std::int32_t eventId, long long deadline, NetworkEventList& events,
                    bool& failed);
  bool ReceiveDatagrams(SocketRecord& record, long long deadline, NetworkEventList& events);
  NetworkEvent MakeEvent(NetworkEventKind kind, std::int32_t id, const NetAddress& address,
                         std::uint8_t* packet = nullptr, bool failed = false, SocketRecord* record = nullptr);
  // SocketClosed or ConnectionClosed of a record about to go.
  NetworkEvent MakeClosedEvent(const SocketRecord& record);

  EventDispatcher dispatcher_;
  PAL::ThreadManager* threads_ = nullptr;
  std::atomic<bool> running_{false};
  bool hasPassword_ = false;
  std::atomic<bool> hosting_{false};
  int threadPriority_ = 0;
  std::uint32_t maxPlayers_ = 0;
  Core::String hostName_;
  Core::String localAddressText_;
  NetAddress localAddress_;
  Core::String name_;
  Core::String password_;
  std::list<SocketRecord*> sockets_;
  std::list<SocketRecord*> connections_;
  std::list<NetworkEvent> closeRequests_;
  std::list<NetworkEvent> pendingConnects_;
  std::list<NetworkEvent> queuedSends_;
  PAL::ThreadRecord* selectThread_ = nullptr;
  PAL::RWLockHandle listLock_ = nullptr;
  // Held by whoever reads the sockets (the select thread, or a watching
  // consumer) from the look at a socket's read state until the events it
  // read are queued: so the messages of one socket are queued in the order
  // they came, whoever read them. Taken before the socket-list lock.
  PAL::MutexHandle readMutex_ = nullptr;
  ThreadLatch selectExit_;
  ThreadLatch beaconExit_;
  PAL::MutexHandle closeMutex_ = nullptr;
  PAL::ConditionHandle closeCondition_ = nullptr;
  bool selectGone_ = false;  // under closeMutex_: no close request can finish any more
  PAL::WakeSignal wake_;
  std::uint32_t pollPeriodMs_ = 1;
  NetworkEventCallback callback_ = nullptr;
  std::atomic<Hvx_Broadcast_Data*> beacon_{nullptr};
  PAL::ThreadRecord* beaconThread_ = nullptr;
  std::uint32_t maxMessageSize_ = kDefaultMaxMessageSize;
  std::uint32_t receiveTimeoutMs_ = 10000;
  std::uint32_t sendTimeoutMs_ = 5000;
  std::uint32_t maxQueuedEvents_ = 1024;
  std::uint32_t maxQueuedBytes_ = 8u << 20;
  std::uint32_t maxOutgoingBytes_ = 4u << 20;
  std::uint32_t maxConnections_ = kDefaultMaxConnections;
  std::uint32_t incompleteTimeoutMs_ = 30000;
  std::uint32_t idleTimeoutMs_ = 10000;
  std::atomic<std::uint32_t> keepDeadlineMs_{0};  // set while the select thread runs
  std::atomic<std::uint32_t> keepRequestKind_{kNoKeepRequest};
  std::uint64_t lastConnectionNumber_ = 0;  // select thread only
  std::atomic<std::uint64_t> droppedDatagrams_{0};
  std::atomic<std::uint64_t> refusedConnections_{0};
  std::atomic<std::uint64_t> evictedIdle_{0};
  std::atomic<std::uint64_t> keepRequests_{0};
  void* userData_ = nullptr;
};

// The beacon's state; the session owns it and frees it once the beacon
// thread has left.
class Hvx_Broadcast_Data : public Core::Object {
public:
  ~Hvx_Broadcast_Data() override;
  Hvx_Session* session = nullptr;
  PAL::MutexHandle mutex = nullptr;  // guards the packet
  std::uint8_t* packet = nullptr;
  std::uint32_t periodMs = 0;
  NetAddress destination;
};

}  // namespace Network
