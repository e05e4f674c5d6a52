#pragma once
// One socket or accepted connection of a session, with its buffers, locks
// and the reassembly state of its byte stream.

#include <atomic>
#include <cstdint>
#include <vector>

#include "network/Network_NetAddress.h"
#include "network/Network_Wire.h"
#include "pal/PAL_Net.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

// Event flags.
enum : std::uint32_t {
  PollRead = 0x01,    // the select thread reads this socket
  QueueSends = 0x02,  // sends are handed to the select thread
};

// Option bits, applied in ascending order when a socket is opened.
enum : std::uint32_t {
  OptBroadcast = 0x01,
  OptDebug = 0x02,
  OptDontRoute = 0x04,
  OptKeepAlive = 0x08,
  OptReuseAddress = 0x10,
  OptNoDelay = 0x20,
  OptNonBlocking = 0x40,
  OptLinger = 0x80,  // stream sockets only
};

// Socket types.
enum : std::int32_t { SocketStream = 1, SocketDatagram = 2 };

// Socket ids the engine gives a meaning of its own.
enum : std::int32_t {
  kBeaconSocketId = 0,          // sends the broadcast beacon
  kBeaconListenerSocketId = 1,  // hears other sessions' beacons
  kHostSocketId = 2,            // a host's listening socket
  // The game's datagram socket: a reset reported on it (an earlier datagram
  // to a peer that has gone) does not close it, as it serves every peer.
  kResetTolerantSocketId = 4,
};

class InboundCredit;

class SocketRecord {
public:
  SocketRecord() = default;
  ~SocketRecord();
  SocketRecord(const SocketRecord&) = delete;
  SocketRecord& operator=(const SocketRecord&) = delete;

  // True at once when the record already has a socket; else makes and binds
  // one (closing it again when the bind fails) and reads back the bound
  // address.
  // reuseAddress takes effect before the bind, where the system looks at
  // it: set only afterwards, a second listener on the port is refused.
  bool Create(std::int32_t type, const sockaddr_in& local, bool reuseAddress = false);
  // Grows the buffer to at least size bytes (contents not kept); never shrinks.
  bool EnsureBuffer(std::uint32_t size, int index);
  std::uint8_t* GetBuffer(int index) const { return buffers_[index]; }
  std::uint32_t GetCapacity(int index) const { return capacities_[index]; }

  void AddUse() { useCount.fetch_add(1); }
  void ReleaseUse() { useCount.fetch_sub(1); }

  // Never waits; -1 with errno set (EAGAIN when nothing is waiting).
  ssize_t Receive(void* buffer, std::size_t length);
  // One datagram, never waiting for room: a full socket buffer drops it
  // (-1), as the network would, instead of stalling the sending thread.
  ssize_t SendTo(const void* buffer, std::size_t length, const NetAddress& to);
  NetAddress& RefreshLocalAddress();

  bool MakeLocks(PAL::ThreadManager& threads);
  void DestroyLocks(PAL::ThreadManager& threads);

  int GetHandle() const { return handle.Get(); }
  bool IsStream() const { return type == SocketStream; }
  bool IsDatagram() const { return type == SocketDatagram; }

  PAL::Socket handle;
  std::int32_t type = -1;
  PAL::MutexHandle receiveMutex = nullptr;
  PAL::MutexHandle sendMutex = nullptr;
  std::int32_t id = -1;
  std::atomic<std::uint32_t> eventFlags{0};
  std::uint32_t options = 0;
  NetAddress localAddress;
  std::atomic<std::int32_t> useCount{0};
  bool isConnection = false;
  std::atomic<bool> connectInProgress{false};
  std::atomic<bool> connected{false};
  std::atomic<bool> closing{false};
  std::atomic<bool> listening{false};
  bool shutDown = false;  // select thread only
  // Its ConnectionClosed has been queued already (a new connection from the
  // same peer address ended it): its close queues no second one.
  bool closeReported = false;  // select thread only
  NetAddress peerAddress;
  StreamReassembly reassembly;

  // ---- Inbound bound (select thread) ----
  // What this socket has waiting in the event queue; made when the select
  // thread first reads the socket, shared with the events it queues.
  InboundCredit* credit = nullptr;
  // When the message now being assembled began arriving (monotonic ms), 0
  // when none is incomplete or reading is held back.
  long long partialSince = 0;
  // Until when (monotonic ms) an idle consumer reads this socket in the
  // select thread's place (see Hvx_Session::Watch); the select thread
  // leaves it alone until then. The largest value while one is watching.
  std::atomic<long long> watchedUntil{0};
  // When the peer last completed a message (monotonic ms; the accept time
  // until then). Written by the select thread and by ReceiveNow's caller.
  std::atomic<long long> lastMessageAt{0};
  // When it was accepted (monotonic ms; select thread only).
  long long acceptedAt = 0;
  // The owner keeps this connection (its peer has joined something): it is
  // never closed to make room, however long it stays quiet.
  std::atomic<bool> kept{false};
  // The session's number for an accepted connection, from 1 up and never
  // given to another connection of the session: a later connection from
  // the same peer address and port is told apart by it.
  std::uint64_t number = 0;
  // Where its peer's request to be kept stands (see
  // Hvx_Session::SetKeepRequestKind). Set where the stream is read, under
  // the session's read mutex; answered on the owner's thread.
  enum class KeepRequest : std::uint8_t {
    None,      // none has come
    Waiting,   // one came, and the owner has not answered it yet
    Answered,  // the owner answered one: later ones hold nothing
  };
  std::atomic<KeepRequest> keepRequest{KeepRequest::None};
  // Neither kept nor waiting for its owner's answer: a connection that may
  // give its slot to a newcomer.
  bool MayGiveWay() const { return !kept.load() && keepRequest.load() != KeepRequest::Waiting; }

  // ---- Outgoing buffer ----
  // Bytes the peer has not taken yet, in order, from outgoingStart on; under
  // the send mutex. The select thread sends them as the socket takes them.
  std::vector<std::uint8_t> outgoing;
  std::size_t outgoingStart = 0;
  bool sendFailed = false;  // under the send mutex: the buffer overflowed or the peer failed
  std::atomic<std::size_t> outgoingBytes{0};
  std::atomic<long long> outgoingSince{0};  // last time the peer took bytes (or the buffer filled)
  // Appends bytes to the outgoing buffer; the caller holds the send mutex.
  void AppendOutgoing(const std::uint8_t* bytes, std::size_t count, long long nowMs);
  // Sends what the socket takes now; false when the peer failed (the buffer
  // is dropped then). The caller holds the send mutex, or is the only user.
  bool FlushOutgoing(long long nowMs);

private:
  std::uint8_t* buffers_[2] = {nullptr, nullptr};
  std::uint32_t capacities_[2] = {0, 0};
};

// Reads what a connected stream socket has waiting into its reassembly and
// appends complete messages to out: at most maxMessages, and no more once
// maxBytes were cut; then it stops reading, leaving the rest in the socket
// (and whole messages already read in the reassembly) for a later call.
// Answers true when the connection is to be treated as closed: the peer
// ended it, reset it, or sent a header that cannot be trusted.
bool ReadStream(SocketRecord& record, PacketList& out, std::size_t maxMessages = static_cast<std::size_t>(-1),
                std::size_t maxBytes = static_cast<std::size_t>(-1));

// One whole message read from a datagram socket, and who sent it.
struct ReceivedDatagram {
  std::uint8_t* packet;
  NetAddress sender;
};

struct DatagramReadResult {
  int read = 0;            // whole messages appended
  bool drained = false;    // nothing more was waiting
  bool reset = false;      // the system reported a reset or refusal
};

// Reads what a datagram socket has waiting, without waiting, at most
// maxDatagrams datagrams (skipped ones count), appending each whole message to out. Empty, short, oversized
// or mislabelled datagrams are skipped (they are no messages). The caller
// holds the record's receive mutex.
DatagramReadResult ReadDatagrams(SocketRecord& record, int maxDatagrams, std::vector<ReceivedDatagram>& out);

// errno values that mean the connection is gone.
bool IsConnectionLost(int error);

}  // namespace Network
