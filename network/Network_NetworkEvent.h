#pragma once
// The record through which a session reports what happened, and the
// functions that hand events to the owner's callback.

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "network/Network_NetAddress.h"

namespace Network {

class Hvx_Session;
class InboundCredit;
class SocketRecord;
struct NetworkEvent;

// Answers false for a DataReceived event when it keeps the packet (it then
// frees it with delete[] itself); the answer of any other event is ignored.
using NetworkEventCallback = bool (*)(NetworkEvent* event);
using DispatchCallback = void (*)(NetworkEvent* event);

enum NetworkEventKind : std::uint32_t {
  SessionStarted = 0,
  ConnectionAccepted = 1,
  ConnectResult = 2,
  DataReceived = 3,
  SendResult = 4,
  SocketOpened = 5,
  SocketClosed = 6,
  ConnectionClosed = 7,
  SessionClosed = 8,
  ConnectRequest = 9,
  SendRequest = 10,
  CloseRequest = 11,
};

// Raised by the select thread once a close request was carried out; owned
// by the caller waiting in CloseSocket/CloseConnection.
struct CloseDoneFlag {
  std::atomic<bool> done{false};
  // The waiting thread: when it is itself delivering an event of the record
  // (a callback closing its own connection), the close does not wait for
  // that callback to return, which would be never.
  std::thread::id waiter = std::this_thread::get_id();
};

struct NetworkEvent {
  NetworkEvent() = default;
  // The packet fields are derived from the packet's header; the event owns
  // the packet (copying an event copies the pointer: one holder frees it).
  NetworkEvent(NetworkEventKind kind, Hvx_Session* session, NetworkEventCallback callback, std::int32_t socketId,
               const NetAddress& address, std::uint8_t* packet, bool failed);

  void SetPacket(std::uint8_t* packet);
  // Forgets the packet without freeing it.
  void ClearPacket();
  void FreePacket();
  // Gives the event's share of its socket's inbound bound back (once the
  // event has left the queue, or was never queued); nothing without one.
  void ReturnCredit();

  NetworkEventCallback callback = nullptr;
  std::uint8_t* packet = nullptr;
  std::uint32_t packetLength = 0;
  std::uint32_t kind = SessionStarted;
  Hvx_Session* session = nullptr;
  std::int32_t socketId = -1;
  // The socket or connection record concerned: the new connection of an
  // accept, the socket of a connect that worked, the socket or connection
  // a message came in on; null for every other event. It lives while its
  // session keeps it, which a closed event's record no longer does: an
  // event still queued when its record is freed arrives with null.
  SocketRecord* record = nullptr;
  // The session's number of the accepted connection the event is of (an
  // accept, a message, a send's result, a close): see SocketRecord::number.
  // 0 for every other event. Unlike the record, it stays with the event.
  std::uint64_t connection = 0;
  NetAddress address;
  std::uint32_t messageKind = 0xFFFFFFFFu;
  std::uint8_t* payload = nullptr;
  std::uint32_t payloadLength = 0;
  std::uint8_t failed = 0;
  // CloseRequest only: the requester's done flag (null when nobody waits).
  CloseDoneFlag* doneFlag = nullptr;
  // DataReceived read by the select thread: what it charged to its socket.
  InboundCredit* credit = nullptr;
  // The event is one accepted connection's (its peer address tells it from
  // the listening socket's other connections): each connection takes its
  // own turns in the event queue.
  std::uint8_t ofConnection = 0;
};

using NetworkEventList = std::vector<NetworkEvent>;

// Delivers one event. A DataReceived packet is freed unless the callback
// answered false, in which case it took the packet; either way the event
// no longer refers to it afterwards.
void DispatchEvent(NetworkEvent* event);
void DispatchEventList(NetworkEventList& events);
// Frees every packet still held, then empties the list.
void FreeEventList(NetworkEventList& events);

}  // namespace Network
