#pragma once
// The queue between a session's select thread and its owner. Events are
// handed on in one of three ways: the owner drains them (mode 0), one
// dispatcher thread delivers them (mode 1), or up to a maximum of event
// threads deliver them side by side (mode 2). In mode 2 the dispatcher
// thread starts event threads as the queue needs them, never more than the
// maximum; they stay until Stop, so the number of threads alive is bounded
// however fast events come.
// Callbacks never run while the queue mutex is held, so a callback may send,
// close sockets or push without deadlocking against the select thread.
// Each event leaves the queue with its inbound credit returned (see
// InboundCredit), which lets the select thread read its socket again.
// The sources of events take turns (see TurnQueue): one source's events keep
// their order, and a source that floods delays another's by one event a turn.
//
// A consumer with nothing to deliver (the owner in Drain, the dispatcher
// thread in mode 1) may wait by reading the session's sockets itself through
// the idle watcher, instead of waiting for the select thread to read them
// and wake it: one thread switch per message instead of two. The events it
// reads go through the queue like every other, so the order holds. One
// consumer watches at a time; a push from another thread while it watches
// ends its wait through a wake descriptor it polls.

#include <pthread.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "network/Internal_ThreadLatch.h"
#include "network/Internal_TurnQueue.h"
#include "network/Network_NetworkEvent.h"
#include "pal/PAL_Net.h"
#include "pal/PAL_ThreadManager.h"

namespace Network {

// Waits up to ms for the sockets it watches, polling wakeFd beside them,
// and queues what it reads. Answers false at once, without waiting, when it
// has nothing to watch.
using IdleWatcher = bool (*)(void* context, std::uint32_t ms, int wakeFd);

class EventDispatcher {
public:
  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Mode 0 when not threaded; else mode 2 when maxEventThreads > 0, mode 1
  // otherwise. False without a callback or when a lock or thread cannot be
  // made.
  bool Start(DispatchCallback callback, bool threaded, std::uint32_t maxEventThreads, int threadPriority,
             std::uint32_t idleSleepMs);
  // Ends the dispatcher thread and every event thread and waits until they
  // have left. Events still queued stay. Nothing in mode 0.
  void Stop();
  // Set before Start; used in modes 0 and 1.
  void SetIdleWatcher(IdleWatcher watcher, void* context) {
    watcher_ = watcher;
    watcherContext_ = context;
  }

  // Queues a copy; the queue then owns its packet. Refused when stopping,
  // not started, or when the producer thread has been told to stop (a null
  // producer is the owner's own thread); the caller keeps the packet then.
  bool Push(const NetworkEvent& event, PAL::ThreadRecord* producer);
  // Queues all of them in order under one lock, waking the consumers once;
  // on refusal (as Push) none is queued and the caller keeps them all.
  bool PushAll(const std::vector<NetworkEvent>& events, PAL::ThreadRecord* producer);
  // Puts events ahead of everything queued, keeping their order (a closing
  // session reports its sockets' ends first). Accepted even while stopping.
  void PushFront(std::vector<NetworkEvent>& events);
  // Queued events that name the record name none from now on (it is
  // about to be freed). False while a consumer other than closer is
  // delivering an event that names it (taken from the queue, its callback
  // running): the record must outlive that callback, so the caller frees it
  // later. The closer's own callback is not waited for: it is the one
  // waiting for the close.
  bool ForgetRecord(const SocketRecord* record, std::thread::id closer = {});
  // Removes the next event (the one whose turn it is); false when none.
  bool TakeNext(NetworkEvent& out);

  // Delivers on the calling thread for up to budgetMs; while the queue is
  // empty it waits for events until idleWaitMs have passed since the call
  // began. delivered counts the events handed on; waiting is written after
  // each delivery with the number still queued.
  void Drain(std::uint32_t budgetMs, std::uint32_t idleWaitMs, std::uint32_t& delivered, std::uint32_t& waiting);

  PAL::ThreadManager& GetThreadManager() { return threads_; }
  std::uint32_t GetMode() const { return mode_; }
  bool IsStopping() const;
  std::size_t GetQueuedCount();
  // How the queue has shared its turns so far (see TurnQueue).
  std::uint64_t GetMostTurnsWaited();
  std::size_t GetMostLanes();
  // Event threads inside a callback now (mode 2).
  std::uint32_t GetLiveEventThreads();
  // Event threads alive now, busy or waiting (mode 2); never above the maximum.
  std::uint32_t GetEventThreadCount();
  // Frees the packets of everything queued and empties the queue.
  void FreeQueue();

private:
  static void DispatchThread(PAL::ThreadRecord* record);
  static void SpawnThread(PAL::ThreadRecord* record);
  static void EventThreadRun(PAL::ThreadRecord* record);
  static void EventThreadExit(PAL::ThreadRecord* record);
  void DestroyLocks();
  // Takes the first event; the caller holds the queue mutex.
  NetworkEvent PopFront();
  // The same for a delivery: the event's record counts as in a callback
  // until Delivered (or DeliveredLocked, with the queue mutex held).
  NetworkEvent PopForDelivery();
  void Delivered(const SocketRecord* record);
  void DeliveredLocked(const SocketRecord* record);
  // Waits up to ms through the idle watcher while the queue is empty and no
  // other consumer watches. False when it did not wait (the caller waits on
  // the condition then).
  bool WatchIdle(std::uint32_t ms);
  // Ends a watching consumer's wait; the caller holds the queue mutex.
  void WakeWatcherLocked(bool evenOwnThread);

  TurnQueue queue_;
  std::uint32_t mode_ = 0;
  bool stopping_ = false;  // under the queue mutex
  bool started_ = false;
  PAL::ThreadManager threads_;
  PAL::MutexHandle queueMutex_ = nullptr;
  PAL::ConditionHandle workCondition_ = nullptr;  // queue changed, a slot freed, or stop
  ThreadLatch dispatcherExit_;
  PAL::ThreadRecord* dispatcherThread_ = nullptr;
  DispatchCallback callback_ = nullptr;
  // Under the queue mutex: the records of the events being delivered now,
  // once for each.
  struct Delivery {
    const SocketRecord* record;
    std::thread::id thread;
  };
  std::vector<Delivery> delivering_;
  std::uint32_t liveEventThreads_ = 0;   // in a callback
  std::uint32_t eventThreads_ = 0;       // alive (counted until their exit function ran)
  std::uint32_t idleEventThreads_ = 0;   // waiting for an event
  std::uint32_t maxEventThreads_ = 0;
  std::uint32_t idleSleepMs_ = 0;
  IdleWatcher watcher_ = nullptr;
  void* watcherContext_ = nullptr;
  PAL::WakeSignal watcherWake_;
  // Under the queue mutex: a consumer is in the watcher, which thread, and
  // whether its wake descriptor was raised (and must be cleared).
  bool watching_ = false;
  pthread_t watchingThread_{};
  bool watcherWoken_ = false;
};

}  // namespace Network
