/*
 * Fills an event's packet fields from the packet's own header, and settles who frees the packet
 * once the event has been delivered or its list is dropped.
 */
#include "network/Network_NetworkEvent.h"

#include "network/Internal_InboundCredit.h"
#include "network/Network_Wire.h"

namespace Network {

NetworkEvent::NetworkEvent(NetworkEventKind kind_, Hvx_Session* session_, NetworkEventCallback callback_,
                           std::int32_t socketId_, const NetAddress& address_, std::uint8_t* packet_, bool failed_)
    : callback(callback_), kind(kind_), session(session_), socketId(socketId_), address(address_),
      failed(failed_ ? 1 : 0) {
  SetPacket(packet_);
}

void NetworkEvent::SetPacket(std::uint8_t* packet_) {
  packet = packet_;
  if (!packet) {
    ClearPacket();
    return;
  }
  // The length comes from the header alone, so totalLength must be at least kSize: payloadLength
  // is unsigned and would wrap below zero.
  MessageHeader header = ReadHeader(packet);
  packetLength = header.totalLength;
  messageKind = header.messageKind;
  payload = packet + MessageHeader::kSize;
  payloadLength = header.totalLength - MessageHeader::kSize;
}

void NetworkEvent::ClearPacket() {
  packet = nullptr;
  packetLength = 0;
  messageKind = 0xFFFFFFFFu;
  payload = nullptr;
  payloadLength = 0;
}

void NetworkEvent::FreePacket() {
  // Deleting null does nothing, so a repeated call is harmless; a copy of the event still holds
  // the old pointer.
  delete[] packet;
  ClearPacket();
}

void NetworkEvent::ReturnCredit() {
  if (!credit) return;
  // Must run before FreePacket or ClearPacket, which zero the packetLength given back here.
  credit->Return(packetLength);
  credit = nullptr;
}

void DispatchEvent(NetworkEvent* event) {
  if (!event) return;
  if (event->kind == DataReceived) {
    // Without a callback keep is false, so the packet is freed.
    bool keep = event->callback && !event->callback(event);
    // Whether the callback took the packet or not, this event must not free
    // it again later.
    if (keep)
      event->ClearPacket();
    else
      event->FreePacket();
    return;
  }
  if (event->callback) event->callback(event);
}

void DispatchEventList(NetworkEventList& events) {
  for (NetworkEvent& event : events) DispatchEvent(&event);
}

void FreeEventList(NetworkEventList& events) {
  // Events already dispatched hold null here if they were DataReceived.
  for (NetworkEvent& event : events) event.FreePacket();
  events.clear();
}

}  // namespace Network
