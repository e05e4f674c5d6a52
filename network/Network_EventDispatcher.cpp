#include "network/Network_EventDispatcher.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>

#include "core/Core_Memory.h"
#include "core/Core_Time.h"

namespace Network {

using PAL::ThreadManager;

namespace {
// Waits on the condition for at most ms milliseconds. Conditions are made
// with the default attributes, which time their waits on the real-time
// clock; a wait cut short or stretched by a clock step only ends a pass
// early or late.
void WaitConditionFor(PAL::ConditionHandle condition, PAL::MutexHandle mutex, std::uint32_t ms) {
  timespec until{};
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += static_cast<time_t>(ms / 1000);
  until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  pthread_cond_timedwait(condition, mutex, &until);
}

// How long an idle dispatcher thread watches the sockets before it looks
// again at which ones to watch. A push or Stop ends the watch sooner.
constexpr std::uint32_t kDispatcherWatchMs = 50;
}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  Stop();
  FreeQueue();
  DestroyLocks();
  // The thread manager, destroyed after this body, waits for any thread
  // still registered.
}

void EventDispatcher::DestroyLocks() {
  dispatcherExit_.Destroy(threads_);
  threads_.DestroyCondition(workCondition_);
  threads_.DestroyMutex(queueMutex_);
  workCondition_ = nullptr;
  queueMutex_ = nullptr;
}

bool EventDispatcher::Start(DispatchCallback callback, bool threaded, std::uint32_t maxEventThreads,
                            int threadPriority, std::uint32_t idleSleepMs) {
  if (!callback || started_) return false;
  queueMutex_ = threads_.CreateMutex();
  workCondition_ = threads_.CreateCondition();
  if (!queueMutex_ || !workCondition_ || !dispatcherExit_.Create(threads_)) {
    DestroyLocks();
    return false;
  }
  callback_ = callback;
  idleSleepMs_ = idleSleepMs;
  stopping_ = false;
  // Mode 2's event threads never watch. Without its wake descriptor a
  // watching consumer could miss a push: it waits on the condition instead.
  if (watcher_ && ((threaded && maxEventThreads > 0) || !watcherWake_.Open())) watcher_ = nullptr;
  if (!threaded) {
    mode_ = 0;
    started_ = true;
    return true;
  }
  maxEventThreads_ = maxEventThreads;
  mode_ = maxEventThreads > 0 ? 2 : 1;
  started_ = true;
  dispatcherThread_ =
      threads_.CreateThread(mode_ == 2 ? &SpawnThread : &DispatchThread, nullptr, this, threadPriority, false);
  if (!dispatcherThread_) {
    started_ = false;
    callback_ = nullptr;
    DestroyLocks();
    return false;
  }
  return true;
}

void EventDispatcher::Stop() {
  if (!dispatcherThread_ || !queueMutex_) return;
  ThreadManager::LockMutex(queueMutex_);
  if (stopping_) {
    ThreadManager::UnlockMutex(queueMutex_);
    return;
  }
  stopping_ = true;
  WakeWatcherLocked(true);
  threads_.StopThread(dispatcherThread_, false);
  ThreadManager::SignalCondition(workCondition_, true);
  ThreadManager::UnlockMutex(queueMutex_);
  dispatcherExit_.Wait();
  dispatcherThread_ = nullptr;
  // Event threads finish the callback they run; wait until every one has
  // left so that nothing of ours runs after Stop.
  ThreadManager::LockMutex(queueMutex_);
  while (eventThreads_ > 0) ThreadManager::WaitCondition(workCondition_, queueMutex_);
  ThreadManager::UnlockMutex(queueMutex_);
}

bool EventDispatcher::IsStopping() const { return stopping_; }

bool EventDispatcher::Push(const NetworkEvent& event, PAL::ThreadRecord* producer) {
  if (!queueMutex_ || stopping_) return false;
  if (producer && !ThreadManager::IsThreadRunning(producer)) return false;
  if (!ThreadManager::LockMutex(queueMutex_)) return false;
  if (stopping_ || (producer && !ThreadManager::IsThreadRunning(producer))) {
    ThreadManager::UnlockMutex(queueMutex_);
    return false;
  }
  queue_.PushBack(event);
  WakeWatcherLocked(false);
  ThreadManager::UnlockMutex(queueMutex_);
  // Woken after the unlock: a waiter woken under the lock would run only to
  // block on it again, one more switch per hand-off.
  ThreadManager::SignalCondition(workCondition_, true);
  return true;
}

bool EventDispatcher::PushAll(const std::vector<NetworkEvent>& events, PAL::ThreadRecord* producer) {
  if (events.empty()) return true;
  if (!queueMutex_ || stopping_) return false;
  if (producer && !ThreadManager::IsThreadRunning(producer)) return false;
  if (!ThreadManager::LockMutex(queueMutex_)) return false;
  if (stopping_ || (producer && !ThreadManager::IsThreadRunning(producer))) {
    ThreadManager::UnlockMutex(queueMutex_);
    return false;
  }
  for (const NetworkEvent& event : events) queue_.PushBack(event);
  WakeWatcherLocked(false);
  ThreadManager::UnlockMutex(queueMutex_);
  ThreadManager::SignalCondition(workCondition_, true);  // after the unlock, as in Push
  return true;
}

void EventDispatcher::PushFront(std::vector<NetworkEvent>& events) {
  if (events.empty()) return;
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  queue_.PushFront(events);
  events.clear();
  if (locked) {
    WakeWatcherLocked(true);
    ThreadManager::SignalCondition(workCondition_, true);
    ThreadManager::UnlockMutex(queueMutex_);
  }
}

bool EventDispatcher::ForgetRecord(const SocketRecord* record, std::thread::id closer) {
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  queue_.ForgetRecord(record);
  const bool free = std::none_of(delivering_.begin(), delivering_.end(), [&](const Delivery& delivery) {
    return delivery.record == record && delivery.thread != closer;
  });
  if (locked) ThreadManager::UnlockMutex(queueMutex_);
  return free;
}

void EventDispatcher::WakeWatcherLocked(bool evenOwnThread) {
  // The watching thread's own pushes need no wake: it looks at the queue as
  // soon as its watch returns.
  if (!watching_ || watcherWoken_ || (!evenOwnThread && pthread_equal(watchingThread_, pthread_self()))) return;
  watcherWoken_ = true;
  watcherWake_.Notify();
}

bool EventDispatcher::WatchIdle(std::uint32_t ms) {
  if (!watcher_ || !queueMutex_) return false;
  ThreadManager::LockMutex(queueMutex_);
  if (!queue_.Empty() || stopping_ || watching_) {
    ThreadManager::UnlockMutex(queueMutex_);
    return false;
  }
  watching_ = true;
  watchingThread_ = pthread_self();
  ThreadManager::UnlockMutex(queueMutex_);
  const bool waited = watcher_(watcherContext_, ms, watcherWake_.Fd());
  ThreadManager::LockMutex(queueMutex_);
  watching_ = false;
  // Cleared under the lock: a later watcher's wake cannot be eaten here.
  if (watcherWoken_) watcherWake_.Clear();
  watcherWoken_ = false;
  ThreadManager::UnlockMutex(queueMutex_);
  return waited;
}

NetworkEvent EventDispatcher::PopFront() {
  return queue_.PopFront();
}

NetworkEvent EventDispatcher::PopForDelivery() {
  NetworkEvent event = queue_.PopFront();
  if (event.record) delivering_.push_back({event.record, std::this_thread::get_id()});
  return event;
}

void EventDispatcher::Delivered(const SocketRecord* record) {
  if (!record) return;
  ThreadManager::LockMutex(queueMutex_);
  DeliveredLocked(record);
  ThreadManager::UnlockMutex(queueMutex_);
}

void EventDispatcher::DeliveredLocked(const SocketRecord* record) {
  if (!record) return;
  const std::thread::id thread = std::this_thread::get_id();
  auto found = std::find_if(delivering_.begin(), delivering_.end(), [&](const Delivery& delivery) {
    return delivery.record == record && delivery.thread == thread;
  });
  if (found != delivering_.end()) delivering_.erase(found);
}

bool EventDispatcher::TakeNext(NetworkEvent& out) {
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  bool any = !queue_.Empty();
  if (any) out = PopFront();
  if (locked) ThreadManager::UnlockMutex(queueMutex_);
  if (any) out.ReturnCredit();
  return any;
}

std::size_t EventDispatcher::GetQueuedCount() {
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  std::size_t count = queue_.Size();
  if (locked) ThreadManager::UnlockMutex(queueMutex_);
  return count;
}

std::uint64_t EventDispatcher::GetMostTurnsWaited() {
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  const std::uint64_t turns = queue_.GetMostTurnsWaited();
  if (locked) ThreadManager::UnlockMutex(queueMutex_);
  return turns;
}

std::size_t EventDispatcher::GetMostLanes() {
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  const std::size_t lanes = queue_.GetMostLanes();
  if (locked) ThreadManager::UnlockMutex(queueMutex_);
  return lanes;
}

std::uint32_t EventDispatcher::GetLiveEventThreads() {
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  std::uint32_t count = liveEventThreads_;
  if (locked) ThreadManager::UnlockMutex(queueMutex_);
  return count;
}

std::uint32_t EventDispatcher::GetEventThreadCount() {
  bool locked = queueMutex_ && ThreadManager::LockMutex(queueMutex_);
  std::uint32_t count = eventThreads_;
  if (locked) ThreadManager::UnlockMutex(queueMutex_);
  return count;
}

void EventDispatcher::FreeQueue() {
  NetworkEvent event;
  while (TakeNext(event)) event.FreePacket();
}

void EventDispatcher::Drain(std::uint32_t budgetMs, std::uint32_t idleWaitMs, std::uint32_t& delivered,
                            std::uint32_t& waiting) {
  delivered = 0;
  if (!queueMutex_ || !callback_) return;
  const double start = Core::GetTime();
  auto elapsed = [start]() {
    double ms = Core::GetTime() - start;
    return ms <= 0.0 ? std::uint32_t{0} : static_cast<std::uint32_t>(ms);
  };
  do {
    NetworkEvent event;
    bool have = false;
    ThreadManager::LockMutex(queueMutex_);
    if (!queue_.Empty()) {
      event = PopForDelivery();
      waiting = static_cast<std::uint32_t>(queue_.Size());
      have = true;
    }
    ThreadManager::UnlockMutex(queueMutex_);
    if (have) {
      const SocketRecord* record = event.record;
      event.ReturnCredit();
      callback_(&event);  // with no lock held
      Delivered(record);
      ++delivered;
    } else {
      const std::uint32_t idle = elapsed();
      if (idle >= idleWaitMs) return;
      // Waits on the queue's condition rather than sleeping: an event
      // pushed meanwhile ends the wait at once instead of at the next
      // pass, and the thread leaves the processor to the select thread.
      std::uint32_t slice = std::min(idleWaitMs - idle, idleSleepMs_);
      if (slice == 0) slice = 1;
      if (!WatchIdle(slice)) {
        ThreadManager::LockMutex(queueMutex_);
        if (queue_.Empty() && !stopping_) WaitConditionFor(workCondition_, queueMutex_, slice);
        ThreadManager::UnlockMutex(queueMutex_);
      }
    }
  } while (elapsed() < budgetMs);
}

void EventDispatcher::DispatchThread(PAL::ThreadRecord* record) {
  auto* self = static_cast<EventDispatcher*>(record->argument);
  for (;;) {
    // Idle, it reads the sockets itself while there are any to read; after
    // a watch it looks at the queue (and watches again) first.
    if (ThreadManager::IsThreadRunning(record) && self->WatchIdle(kDispatcherWatchMs)) continue;
    ThreadManager::LockMutex(self->queueMutex_);
    while (self->queue_.Empty() && !self->stopping_ && ThreadManager::IsThreadRunning(record))
      ThreadManager::WaitCondition(self->workCondition_, self->queueMutex_);
    if (self->stopping_ || !ThreadManager::IsThreadRunning(record)) {
      ThreadManager::UnlockMutex(self->queueMutex_);
      break;
    }
    NetworkEvent event = self->PopForDelivery();
    ThreadManager::UnlockMutex(self->queueMutex_);
    const SocketRecord* delivering = event.record;
    event.ReturnCredit();
    self->callback_(&event);
    self->Delivered(delivering);
  }
  self->dispatcherExit_.Raise();
}

void EventDispatcher::SpawnThread(PAL::ThreadRecord* record) {
  auto* self = static_cast<EventDispatcher*>(record->argument);
  for (;;) {
    // A new event thread only when events wait, none of the threads is free
    // and the maximum is not reached.
    ThreadManager::LockMutex(self->queueMutex_);
    while ((self->queue_.Empty() || self->idleEventThreads_ > 0 || self->eventThreads_ >= self->maxEventThreads_) &&
           !self->stopping_ && ThreadManager::IsThreadRunning(record))
      ThreadManager::WaitCondition(self->workCondition_, self->queueMutex_);
    if (self->stopping_ || !ThreadManager::IsThreadRunning(record)) {
      ThreadManager::UnlockMutex(self->queueMutex_);
      break;
    }
    ++self->eventThreads_;
    ++self->idleEventThreads_;  // it takes work as soon as it runs
    ThreadManager::UnlockMutex(self->queueMutex_);
    if (self->threads_.CreateThread(&EventThreadRun, &EventThreadExit, self, 0, true)) continue;

    ThreadManager::LockMutex(self->queueMutex_);
    --self->eventThreads_;
    --self->idleEventThreads_;
    // No thread to be had: with none at all, deliver here rather than leave
    // the event waiting; otherwise the existing ones carry on.
    bool deliverHere = self->eventThreads_ == 0 && !self->queue_.Empty();
    NetworkEvent event;
    if (deliverHere) {
      event = self->PopForDelivery();
      ++self->liveEventThreads_;
    }
    ThreadManager::UnlockMutex(self->queueMutex_);
    if (deliverHere) {
      const SocketRecord* delivering = event.record;
      event.ReturnCredit();
      self->callback_(&event);
      ThreadManager::LockMutex(self->queueMutex_);
      self->DeliveredLocked(delivering);
      --self->liveEventThreads_;
      ThreadManager::UnlockMutex(self->queueMutex_);
    } else {
      ThreadManager::Sleep(1, record);  // wait for a thread to become free
    }
  }
  self->dispatcherExit_.Raise();
}

void EventDispatcher::EventThreadRun(PAL::ThreadRecord* record) {
  auto* self = static_cast<EventDispatcher*>(record->argument);
  ThreadManager::LockMutex(self->queueMutex_);
  for (;;) {
    while (self->queue_.Empty() && !self->stopping_ && ThreadManager::IsThreadRunning(record))
      ThreadManager::WaitCondition(self->workCondition_, self->queueMutex_);
    if (self->stopping_ || !ThreadManager::IsThreadRunning(record)) break;
    NetworkEvent event = self->PopForDelivery();
    --self->idleEventThreads_;
    ++self->liveEventThreads_;
    // More waiting and nobody free: the dispatcher thread may add a thread.
    if (!self->queue_.Empty() && self->idleEventThreads_ == 0) ThreadManager::SignalCondition(self->workCondition_, true);
    ThreadManager::UnlockMutex(self->queueMutex_);
    const SocketRecord* delivering = event.record;
    event.ReturnCredit();
    self->callback_(&event);
    ThreadManager::LockMutex(self->queueMutex_);
    self->DeliveredLocked(delivering);
    --self->liveEventThreads_;
    ++self->idleEventThreads_;
  }
  ThreadManager::UnlockMutex(self->queueMutex_);
}

void EventDispatcher::EventThreadExit(PAL::ThreadRecord* record) {
  auto* self = static_cast<EventDispatcher*>(record->argument);
  if (!self) return;
  record->argument = nullptr;
  ThreadManager::LockMutex(self->queueMutex_);
  --self->idleEventThreads_;
  --self->eventThreads_;
  ThreadManager::SignalCondition(self->workCondition_, true);
  ThreadManager::UnlockMutex(self->queueMutex_);
}

}  // namespace Network
