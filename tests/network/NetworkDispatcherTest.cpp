// The event queue and its three ways of handing events on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Core_Time.h"
#include "network/Network_EventDispatcher.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

using Network::EventDispatcher;
using Network::NetworkEvent;

NetworkEvent Numbered(std::int32_t n) {
  NetworkEvent event;
  event.kind = Network::SocketOpened;
  event.socketId = n;
  return event;
}

// A clock that moves only when a callback says so.
double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

struct Delivered {
  std::mutex mutex;
  std::vector<std::int32_t> ids;
  std::vector<std::thread::id> threads;
  void Add(std::int32_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    ids.push_back(id);
    threads.push_back(std::this_thread::get_id());
  }
  std::size_t Size() {
    std::lock_guard<std::mutex> lock(mutex);
    return ids.size();
  }
};
Delivered* delivered = nullptr;
EventDispatcher* pushBackTo = nullptr;

void RecordAndTick(NetworkEvent* event) {
  delivered->Add(event->socketId);
  fakeNow += 1.0;
}

// Pushes a follow-up from inside the callback: a callback run under the
// queue mutex would deadlock here.
void RecordAndPushFollowUp(NetworkEvent* event) {
  delivered->Add(event->socketId);
  if (event->socketId < 100) pushBackTo->Push(Numbered(event->socketId + 100), nullptr);
}


class DispatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    delivered = &log;
    fakeNow = 0.0;
    Core::SetClock(&FakeClock);
  }
  void TearDown() override {
    Core::SetClock(nullptr);
    delivered = nullptr;
    pushBackTo = nullptr;
  }
  Delivered log;
};

TEST_F(DispatcherTest, StartWithoutCallbackFails) {
  EventDispatcher dispatcher;
  EXPECT_FALSE(dispatcher.Start(nullptr, false, 0, 0, 0));
  EXPECT_FALSE(dispatcher.Push(Numbered(1), nullptr));
}

TEST_F(DispatcherTest, DrainRespectsBudgetAndReportsWhatIsLeft) {
  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&RecordAndTick, false, 0, 0, 0));
  EXPECT_EQ(dispatcher.GetMode(), 0u);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(dispatcher.Push(Numbered(i), nullptr));

  std::uint32_t count = 0, waiting = 12345;
  dispatcher.Drain(0, 0, count, waiting);  // at most one
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(waiting, 999u);

  dispatcher.Drain(5, 0, count, waiting);  // each callback costs 1 ms of fake time
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(waiting, 994u);
  ASSERT_EQ(log.ids.size(), 6u);
  for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(log.ids[i], i);
  dispatcher.FreeQueue();
}

// A select pass queues all its events at once: behind what is queued, in
// their order, or (refused) none of them.
TEST_F(DispatcherTest, PushAllQueuesEveryEventInOrderOrNone) {
  EventDispatcher unstarted;
  EXPECT_FALSE(unstarted.PushAll({Numbered(1), Numbered(2)}, nullptr));
  EXPECT_EQ(unstarted.GetQueuedCount(), 0u);

  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&RecordAndTick, false, 0, 0, 0));
  ASSERT_TRUE(dispatcher.Push(Numbered(0), nullptr));
  EXPECT_TRUE(dispatcher.PushAll({}, nullptr));
  ASSERT_TRUE(dispatcher.PushAll({Numbered(1), Numbered(2), Numbered(3)}, nullptr));
  EXPECT_EQ(dispatcher.GetQueuedCount(), 4u);
  std::uint32_t count = 0, waiting = 0;
  dispatcher.Drain(100, 0, count, waiting);
  EXPECT_EQ(log.ids, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

// Sources take turns: each accepted connection (told apart by its peer),
// and each socket whatever the address its events name. One source's events
// keep their order; a source that queued much holds up another's next
// event by one of its own; events put in front go before every source.
TEST_F(DispatcherTest, SourcesTakeTurnsAndKeepTheirOwnOrder) {
  struct Queued {
    std::int32_t socketId;
    int port;
    bool ofConnection;
  };
  auto event = [](const Queued& queued, std::uint32_t tag) {
    NetworkEvent made;
    made.kind = Network::DataReceived;
    made.socketId = queued.socketId;
    made.address = Network::NetAddress("127.0.0.1", queued.port);
    made.ofConnection = queued.ofConnection ? 1 : 0;
    made.messageKind = tag;
    return made;
  };
  const Queued flooder{2, 1001, true};
  const Queued polite{2, 1002, true};
  const Queued socket{3, 0, false};
  const Queued socketElsewhere{3, 1003, false};  // the same socket: its own order
  std::vector<NetworkEvent> pushed;
  for (std::uint32_t tag = 10; tag < 15; ++tag) pushed.push_back(event(flooder, tag));
  pushed.push_back(event(polite, 20));
  pushed.push_back(event(socket, 30));
  pushed.push_back(event(socketElsewhere, 31));
  pushed.push_back(event(polite, 21));

  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&RecordAndTick, false, 0, 0, 0));
  ASSERT_TRUE(dispatcher.PushAll(pushed, nullptr));
  std::vector<NetworkEvent> front = {event(flooder, 1), event(socket, 2)};
  dispatcher.PushFront(front);
  std::vector<std::uint32_t> order;
  NetworkEvent next;
  while (dispatcher.TakeNext(next)) order.push_back(next.messageKind);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 2, 10, 20, 30, 11, 21, 31, 12, 13, 14}));
  // The socket's first event waited longest: behind the two put in front
  // and the next one of each other source, though the flooder had queued
  // five.
  EXPECT_EQ(dispatcher.GetMostTurnsWaited(), 4u);
  EXPECT_EQ(dispatcher.GetMostLanes(), 3u);

  // A source that comes back after its lane emptied waits behind the ones
  // already waiting.
  ASSERT_TRUE(dispatcher.PushAll({event(flooder, 40), event(flooder, 41), event(polite, 50)}, nullptr));
  ASSERT_TRUE(dispatcher.TakeNext(next));
  ASSERT_TRUE(dispatcher.Push(event(socket, 60), nullptr));
  order.clear();
  while (dispatcher.TakeNext(next)) order.push_back(next.messageKind);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{50, 41, 60}));
  EXPECT_EQ(dispatcher.GetQueuedCount(), 0u);
}

TEST_F(DispatcherTest, AnEventPushedWhileDrainWaitsEndsTheWaitAtOnce) {
  // An idle sleep of a minute and a clock that stands still until the
  // callback: only the push itself can end the wait.
  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&RecordAndTick, false, 0, 0, 60000));
  // The push comes once this thread sleeps in the drain's wait: it is to
  // end a wait, not to be found queued before one starts.
  const pid_t drainer = static_cast<pid_t>(::gettid());
  std::thread pusher([&dispatcher, drainer] {
    NetTest::WaitUntil([drainer] { return NetTest::ThreadSleeps(drainer); }, 30000);
    dispatcher.Push(Numbered(5), nullptr);
  });
  // Half the idle sleep, counted in the time this process could run: a
  // wait that only the minute's end finished outlasts it on any machine.
  NetTest::WaitBound halfTheIdleSleep(30000);
  std::uint32_t count = 0, waiting = 0;
  dispatcher.Drain(1, 1, count, waiting);
  const bool endedLate = halfTheIdleSleep.Over();
  pusher.join();
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(log.ids, (std::vector<std::int32_t>{5}));
  EXPECT_FALSE(endedLate);
}

TEST_F(DispatcherTest, DrainOnAnEmptyQueueReturnsAtOnceWithoutTouchingWaiting) {
  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&RecordAndTick, false, 0, 0, 0));
  std::uint32_t count = 7, waiting = 77;
  dispatcher.Drain(1000, 0, count, waiting);  // the fake clock never moves: would loop if it waited
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(waiting, 77u);
}

// What every mode promises, whatever the interleaving: a callback can use
// the queue (so none runs under its lock), every event arrives exactly once,
// a follow-up never before the event that caused it, and with a single
// consumer (modes 0 and 1) each source's events in the order it queued them.
// The main thread's 0, 1, 2 and the callbacks' 100, 101, 102 are two sources.
TEST_F(DispatcherTest, CallbacksRunWithoutTheQueueLockInEveryMode) {
  struct Mode {
    const char* name;
    bool threaded;
    std::uint32_t maxThreads;
    bool oneConsumer;
  } modes[] = {{"drained by the owner", false, 0, true},
               {"one dispatcher thread", true, 0, true},
               {"event threads", true, 3, false}};
  Core::SetClock(nullptr);  // real time for the threaded modes
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    Delivered local;
    delivered = &local;
    EventDispatcher dispatcher;
    pushBackTo = &dispatcher;
    ASSERT_TRUE(dispatcher.Start(&RecordAndPushFollowUp, mode.threaded, mode.maxThreads, 0, 1));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(dispatcher.Push(Numbered(i), nullptr));
    if (!mode.threaded) {
      std::uint32_t count = 0, waiting = 0;
      dispatcher.Drain(1000, 0, count, waiting);
      EXPECT_EQ(count, 6u);
    }
    // A callback run under the queue lock would deadlock on its own push.
    ASSERT_TRUE(NetTest::WaitUntil([&] { return local.Size() >= 6; })) << "only " << local.Size() << " of 6 delivered";
    dispatcher.Stop();
    std::vector<std::int32_t> ids = local.ids;
    std::vector<std::int32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 100, 101, 102})) << "each event exactly once";
    auto at = [&](std::int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_LT(at(i), at(i + 100)) << "follow-up of " << i << " came first";
    if (mode.oneConsumer) {
      for (std::int32_t i = 0; i < 2; ++i) {
        EXPECT_LT(at(i), at(i + 1)) << "queued order of the main thread";
        EXPECT_LT(at(i + 100), at(i + 101)) << "queued order of the callbacks";
      }
    }
    if (mode.threaded) {
      EXPECT_FALSE(dispatcher.Push(Numbered(9), nullptr)) << "accepted after Stop";
    }
    dispatcher.FreeQueue();
  }
}

TEST_F(DispatcherTest, DispatcherThreadDeliversOffTheCallersThread) {
  Core::SetClock(nullptr);
  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&RecordAndTick, true, 0, 0, 1));
  EXPECT_EQ(dispatcher.GetMode(), 1u);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(dispatcher.Push(Numbered(i), nullptr));
  ASSERT_TRUE(NetTest::WaitUntil([&] { return log.Size() == 50; }));
  dispatcher.Stop();
  for (std::int32_t i = 0; i < 50; ++i) EXPECT_EQ(log.ids[i], i);
  for (auto id : log.threads) EXPECT_NE(id, std::this_thread::get_id());
}

// Mode 2: callbacks that block until released.
std::mutex gateMutex;
std::condition_variable gateChanged;
bool gateOpen = false;
std::atomic<int> insideCallback{0};
void BlockUntilReleased(NetworkEvent* event) {
  ++insideCallback;
  std::unique_lock<std::mutex> lock(gateMutex);
  gateChanged.wait(lock, [] { return gateOpen; });
  --insideCallback;
  delivered->Add(event->socketId);
}

TEST_F(DispatcherTest, ThreadPerEventModeRunsAtMostTheMaximumAtOnce) {
  Core::SetClock(nullptr);
  gateOpen = false;
  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&BlockUntilReleased, true, 2, 0, 1));
  EXPECT_EQ(dispatcher.GetMode(), 2u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(dispatcher.Push(Numbered(i), nullptr));
  ASSERT_TRUE(NetTest::WaitUntil([&] { return insideCallback.load() == 2; }));
  EXPECT_EQ(dispatcher.GetQueuedCount(), 1u);  // the third waits for a free slot
  EXPECT_EQ(dispatcher.GetLiveEventThreads(), 2u);
  {
    std::lock_guard<std::mutex> lock(gateMutex);
    gateOpen = true;
  }
  gateChanged.notify_all();
  ASSERT_TRUE(NetTest::WaitUntil([&] { return log.Size() == 3; }));
  dispatcher.Stop();
  EXPECT_EQ(dispatcher.GetLiveEventThreads(), 0u);  // Stop returns only once every event thread left
}

TEST_F(DispatcherTest, StopInModeZeroKeepsQueuedEventsAndRefusesStoppedProducers) {
  EventDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Start(&RecordAndTick, false, 0, 0, 0));
  ASSERT_TRUE(dispatcher.Push(Numbered(1), nullptr));
  dispatcher.Stop();
  EXPECT_EQ(dispatcher.GetQueuedCount(), 1u);

  // A producer whose thread was told to stop is refused.
  PAL::ThreadManager threads;
  std::atomic<bool> refused{false};
  std::atomic<bool> stopSeen{false};
  struct Context {
    EventDispatcher* dispatcher;
    std::atomic<bool>* refused;
    std::atomic<bool>* stopSeen;
  } context{&dispatcher, &refused, &stopSeen};
  PAL::ThreadRecord* producer = threads.CreateThread(
      [](PAL::ThreadRecord* record) {
        auto* c = static_cast<Context*>(record->argument);
        while (PAL::ThreadManager::IsThreadRunning(record)) PAL::ThreadManager::Sleep(1);
        *c->refused = !c->dispatcher->Push(Numbered(2), record);
        *c->stopSeen = true;
      },
      nullptr, &context, 0, false);
  ASSERT_NE(producer, nullptr);
  threads.StopThread(producer, false);
  ASSERT_TRUE(NetTest::WaitUntil([&] { return stopSeen.load(); }));
  EXPECT_TRUE(refused.load());
  EXPECT_EQ(dispatcher.GetQueuedCount(), 1u);
  dispatcher.FreeQueue();
}

}  // namespace
