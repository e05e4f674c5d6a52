// The broadcast beacon: one datagram sent to a broadcast address of the
// local subnet at a fixed period, with a payload that can be replaced while
// it runs.
#include <cstring>
#include <limits>

#include "core/Core_Memory.h"
#include "network/Network_Session.h"

namespace Network {

using PAL::ThreadManager;

// Repeats one framed datagram from a thread of its own through socket 0. StartBroadcast builds the
// packet and its destination, then starts BeaconThread, which looks the socket up afresh on each
// round. UpdateBroadcast changes the payload under the beacon's mutex, which the thread also holds
// while sending, so no half-written packet goes out. StopBeacon waits for the thread to leave
// before it frees the state they share.
Hvx_Broadcast_Data::~Hvx_Broadcast_Data() {
  delete[] packet;
  if (session && mutex) session->GetDispatcher().GetThreadManager().DestroyMutex(mutex);
}

std::uint32_t Hvx_Session::BroadcastDestination(std::uint32_t localNetworkOrder, std::uint32_t mode) {
  std::uint32_t local = ntohl(localNetworkOrder);
  switch (mode) {
    case 1: return htonl(local | 0x000000FFu);
    case 2: return htonl(local | 0x0000FFFFu);
    case 3: return htonl(local | 0x00FFFFFFu);
    default: return 0xFFFFFFFFu;
  }
}

bool Hvx_Session::StartBroadcast(std::uint16_t port, std::uint32_t mode, std::uint32_t periodMs,
                                 std::uint32_t messageKind, const void* data, std::uint32_t size,
                                 int threadPriority) {
  if (!running_ || beacon_.load() || beaconThread_) return false;
  // Keeps size plus the header from wrapping past 32 bits, which would make the total length tiny.
  if (size > std::numeric_limits<std::uint32_t>::max() - MessageHeader::kSize || (size > 0 && !data)) return false;
  if (!OpenSocket(kBeaconSocketId, SocketDatagram, NetAddress(), 0, OptBroadcast | OptReuseAddress | OptNonBlocking)) return false;

  auto* beacon = HVX_NEW Hvx_Broadcast_Data;
  beacon->session = this;
  beacon->mutex = threads_->CreateMutex();
  beacon->packet = MakePacket(messageKind, data, size);
  beacon->periodMs = periodMs;
  beacon->destination = localAddress_;
  beacon->destination.SetIPv4(BroadcastDestination(localAddress_.GetIPv4(), mode));
  beacon->destination.GetSockaddr().sin_port = htons(port);
  if (beacon->mutex && beacon->packet) {
    {
      ThreadManager::WriteLockRWLock(listLock_);
      if (SocketRecord* socket = FindSocket(kBeaconSocketId)) socket->peerAddress = beacon->destination;
      ThreadManager::UnlockRWLock(listLock_);
    }
    // Must come before the thread exists: a reset after it could wipe out the raise of a thread
    // that left early, and StopBeacon would wait forever.
    beaconExit_.Reset();
    beacon_ = beacon;
    beaconThread_ = threads_->CreateThread(&BeaconThread, nullptr, beacon, threadPriority, false);
    if (beaconThread_) return true;
    beacon_ = nullptr;
  }
  delete beacon;
  CloseSocket(kBeaconSocketId, true);
  return false;
}

void Hvx_Session::BeaconThread(PAL::ThreadRecord* record) {
  auto* beacon = static_cast<Hvx_Broadcast_Data*>(record->argument);
  Hvx_Session* session = beacon->session;
  while (ThreadManager::IsThreadRunning(record)) {
    if (ThreadManager::LockMutex(beacon->mutex)) {
      // Socket 0 is looked up each time and held by a use while sending, so
      // closing it never pulls the descriptor from under the beacon.
      ThreadManager::ReadLockRWLock(session->listLock_);
      SocketRecord* socket = session->FindSocket(kBeaconSocketId);
      if (socket) socket->AddUse();
      ThreadManager::UnlockRWLock(session->listLock_);
      if (socket) {
        // The length comes from the packet's own header at offset 4, so a payload that was
        // shortened in place goes out at its new size.
        if (beacon->packet) socket->SendTo(beacon->packet, ReadU32LE(beacon->packet + 4), beacon->destination);
        socket->ReleaseUse();
      }
      ThreadManager::UnlockMutex(beacon->mutex);
    }
    if (!ThreadManager::Sleep(beacon->periodMs, record) && !ThreadManager::IsThreadRunning(record)) break;
  }
  // Must stay the last step, since StopBeacon may free the beacon as soon as this is raised.
  session->beaconExit_.Raise();
}

void Hvx_Session::StopBeacon() {
  if (!beaconThread_) return;
  threads_->StopThread(beaconThread_, false);
  beaconExit_.Wait();
  beaconThread_ = nullptr;
  delete beacon_.exchange(nullptr);
}

bool Hvx_Session::UpdateBroadcast(const void* data, std::uint32_t size) {
  Hvx_Broadcast_Data* beacon = beacon_.load();
  if (!beacon || size > std::numeric_limits<std::uint32_t>::max() - MessageHeader::kSize || (size > 0 && !data))
    return false;
  if (!ThreadManager::LockMutex(beacon->mutex)) return false;
  const std::uint32_t total = size + MessageHeader::kSize;
  // The header's total doubles as the known capacity. After a 100-byte payload is cut to 40, one
  // of 60 gets a new buffer, though the old one would hold it.
  if (total <= ReadU32LE(beacon->packet + 4)) {
    WriteU32LE(beacon->packet + 4, total);
    if (size > 0) std::memmove(beacon->packet + MessageHeader::kSize, data, size);
  } else {
    // The message kind is carried over from the old packet, so this must run before that packet is
    // freed.
    std::uint8_t* grown = MakePacket(ReadU32LE(beacon->packet), data, size);
    delete[] beacon->packet;
    beacon->packet = grown;
  }
  ThreadManager::UnlockMutex(beacon->mutex);
  return true;
}

}  // namespace Network
