#pragma once
// What one socket has waiting in its session's event queue. The select
// thread charges each message it queues and stops reading the socket once
// the count or the bytes reach the session's bound; the event gives its
// share back as it leaves the queue, and the select thread is woken when
// room opens again. A peer that sends faster than the owner handles events
// is so slowed down by TCP itself instead of growing memory.
//
// Shared by the socket's record and every event it queued: each holds one
// reference, and the last one frees it, so events may outlive the record.

#include <atomic>
#include <cstdint>

#include "pal/PAL_Net.h"

namespace Network {

class InboundCredit {
public:
  InboundCredit(PAL::WakeSignal* wake, std::uint32_t maxEvents, std::uint64_t maxBytes)
      : wake_(wake), maxEvents_(maxEvents), maxBytes_(maxBytes) {}
  InboundCredit(const InboundCredit&) = delete;
  InboundCredit& operator=(const InboundCredit&) = delete;

  void AddReference() { references_.fetch_add(1); }
  void DropReference() {
    if (references_.fetch_sub(1) == 1) delete this;
  }

  // One more queued message of the given size; the event that carries it
  // takes a reference.
  void Charge(std::uint32_t bytes) {
    events_.fetch_add(1);
    bytes_.fetch_add(bytes);
    AddReference();
  }
  // The message has left the queue; drops the event's reference (this may
  // free the credit).
  void Return(std::uint32_t bytes) {
    events_.fetch_sub(1);
    bytes_.fetch_sub(bytes);
    if (paused_.load() && HasRoom() && paused_.exchange(false) && wake_) wake_->Notify();
    DropReference();
  }

  bool HasRoom() const {
    return events_.load() < maxEvents_ && bytes_.load() < maxBytes_;
  }
  // Messages that may still be queued before the bound is reached.
  std::uint32_t RoomForEvents() const {
    std::uint32_t queued = events_.load();
    return queued >= maxEvents_ ? 0 : maxEvents_ - queued;
  }
  std::uint64_t RoomForBytes() const {
    std::uint64_t queued = bytes_.load();
    return queued >= maxBytes_ ? 0 : maxBytes_ - queued;
  }
  // The select thread stops reading; the next Return that opens room wakes
  // it. Answers whether the bound is still reached (so reading stays off).
  bool Pause() {
    paused_.store(true);
    if (HasRoom()) {
      paused_.store(false);
      return false;
    }
    return true;
  }
  std::uint32_t QueuedEvents() const { return events_.load(); }

private:
  ~InboundCredit() = default;

  PAL::WakeSignal* wake_;  // the session's; it outlives every queued event
  const std::uint32_t maxEvents_;
  const std::uint64_t maxBytes_;
  std::atomic<std::uint32_t> events_{0};
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<bool> paused_{false};
  std::atomic<std::int32_t> references_{1};  // the record's
};

}  // namespace Network
