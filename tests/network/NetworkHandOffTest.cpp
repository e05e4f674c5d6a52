// The consumer that waits for events (the owner in DeliverEvents, or the
// dispatcher thread) reads its streams itself while it waits, and the
// select thread reads them while it does not: whoever reads, every message
// arrives once and in order on the thread that delivers, a push from
// elsewhere still ends a long wait, and a close still finishes.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

using namespace NetTest;
using Network::Hvx_Session;
using Network::NetAddress;

// What arrived, in the order delivered, and on which threads.
struct Arrivals {
  std::mutex mutex;
  std::vector<std::uint32_t> numbers;
  std::vector<std::thread::id> threads;
  bool damaged = false;
  std::size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return numbers.size();
  }
};
Arrivals arrivals;

// A message is its number (4 bytes) and filler bytes that all equal the
// number's low byte.
bool RecordNumbered(Network::NetworkEvent* event) {
  Recorder::Record(event);
  if (event->kind != Network::DataReceived) return true;
  std::lock_guard<std::mutex> lock(arrivals.mutex);
  const std::uint32_t number = Network::ReadU32LE(event->payload);
  for (std::uint32_t i = 4; i < event->payloadLength; ++i)
    if (event->payload[i] != static_cast<std::uint8_t>(number)) arrivals.damaged = true;
  arrivals.numbers.push_back(number);
  arrivals.threads.push_back(std::this_thread::get_id());
  return true;
}

std::string Numbered(std::uint32_t number, std::size_t size) {
  std::string payload(size, static_cast<char>(number & 0xFF));
  for (int i = 0; i < 4; ++i) payload[static_cast<std::size_t>(i)] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return Framed(7, payload);
}

class HandOffTest : public NetworkTest {
protected:
  void SetUp() override {
    NetworkTest::SetUp();
    std::lock_guard<std::mutex> lock(arrivals.mutex);
    arrivals.numbers.clear();
    arrivals.threads.clear();
    arrivals.damaged = false;
  }
};

struct ReaderCase {
  const char* name;
  bool threaded;  // the dispatcher thread delivers (and watches), not the owner
  int port;
};

class HandOffOrder : public HandOffTest, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(HandOffOrder, MessagesReadByTheConsumerOrTheSelectThreadArriveOnceAndInOrder) {
  const ReaderCase& param = GetParam();
  const int port = TestPort(param.port);
  Hvx_Session* server = manager.CreateSession("server", "", false, &RecordNumbered, 0, param.threaded, 0, 1, 1);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(client.IsValid());
  auto waitFor = [&](std::size_t count) {
    WaitBound bound(10000);
    while (arrivals.Count() < count && !bound.Over()) {
      std::uint32_t delivered = 0, waiting = 0;
      // The threaded session's own thread delivers: the test only waits.
      if (param.threaded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      else
        server->DeliverEvents(2, 1, delivered, waiting);
    }
    return arrivals.Count() >= count;
  };

  // Bursts of sizes that end mid-message in a read (one is larger than a
  // read chunk), some taken while the consumer waits and reads, some while
  // it is away long enough for the select thread to take the socket back.
  constexpr std::uint32_t kBursts = 24;
  constexpr std::uint32_t kPerBurst = 20;
  const std::size_t sizes[] = {4, 61, 1500, 70 * 1024, 9};
  std::uint32_t number = 0;
  for (std::uint32_t burst = 0; burst < kBursts; ++burst) {
    std::string bytes;
    for (std::uint32_t i = 0; i < kPerBurst; ++i, ++number) bytes += Numbered(number, sizes[number % 5]);
    ASSERT_TRUE(RawWrite(client, bytes)) << "burst " << burst;
    if (burst % 2 == 0) {
      ASSERT_TRUE(waitFor(number)) << "burst " << burst;
    } else if (!param.threaded) {
      // The owner stays away until the select thread has taken the socket
      // back and read the burst.
      ASSERT_TRUE(WaitUntil([&] { return server->GetDispatcher().GetQueuedCount() == number - arrivals.Count(); }))
          << "burst " << burst;
    } else {
      // The dispatcher thread delivers (and watches) by itself: the next
      // burst comes a little later.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // A last message, sent once every other one has arrived: a duplicate of
  // any of them would have come before it.
  ASSERT_TRUE(waitFor(number));
  ASSERT_TRUE(RawWrite(client, Numbered(number, 4)));
  ++number;
  ASSERT_TRUE(waitFor(number));

  std::lock_guard<std::mutex> lock(arrivals.mutex);
  EXPECT_FALSE(arrivals.damaged);
  std::vector<std::uint32_t> expected(number);
  for (std::uint32_t i = 0; i < number; ++i) expected[i] = i;
  EXPECT_EQ(arrivals.numbers, expected);
  // One delivering thread throughout: the owner's, or the dispatcher's.
  for (const std::thread::id& thread : arrivals.threads) ASSERT_EQ(thread, arrivals.threads.front());
  EXPECT_EQ(arrivals.threads.front() == std::this_thread::get_id(), !param.threaded);
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectionClosed, server), 0u);
}

INSTANTIATE_TEST_SUITE_P(Readers, HandOffOrder,
                         ::testing::Values(ReaderCase{"OwnerDelivers", false, 21080},
                                           ReaderCase{"DispatcherThreadDelivers", true, 21081}),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST_F(HandOffTest, AnEventQueuedByTheSelectThreadEndsALongWait) {
  const int port = TestPort(21082);
  // Waits of up to ten seconds at a time.
  Hvx_Session* server = manager.CreateSession("server", "", false, &Recorder::Record, 0, false, 0, 10000, 1);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket first = RawConnect(port);
  ASSERT_TRUE(first.IsValid());
  // A message read makes the first connection one the owner watches.
  ASSERT_TRUE(RawWrite(first, Framed(1, "hello")));
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::DataReceived, server) == 1; }));

  // The connect comes once the owner sleeps in its long wait.
  PAL::Socket second;
  const pid_t owner = static_cast<pid_t>(::gettid());
  std::thread connector([&] {
    WaitUntil([&] { return ThreadSleeps(owner); }, 30000);
    second = RawConnect(port);
  });
  WaitBound fiveSeconds(5000);
  WaitBound thirtySeconds(30000);
  std::uint32_t delivered = 0, waiting = 0;
  while (Recorder::Get().Count(Network::ConnectionAccepted, server) < 2 && !thirtySeconds.Over())
    server->DeliverEvents(0, 10000, delivered, waiting);
  connector.join();
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectionAccepted, server), 2u);
  // The accept ended the wait, not the wait's own end (ten seconds of a
  // machine with cores to spare).
  EXPECT_FALSE(fiveSeconds.Over());
}

// Records the event and the thread that delivered it.
std::atomic<pid_t> deliverer{0};
bool RecordWithDeliverer(Network::NetworkEvent* event) {
  deliverer = static_cast<pid_t>(::gettid());
  return Recorder::Record(event);
}

TEST_F(HandOffTest, ClosingAConnectionTheDispatcherThreadWatchesFinishes) {
  const int port = TestPort(21083);
  deliverer = 0;
  Hvx_Session* server = manager.CreateSession("server", "", false, &RecordWithDeliverer, 0, true, 0, 1, 1);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(client.IsValid());
  ASSERT_TRUE(RawWrite(client, Framed(1, "hello")));
  WaitUntil([&] { return Recorder::Get().Count(Network::DataReceived, server) >= 1; });
  ASSERT_EQ(Recorder::Get().Count(Network::DataReceived, server), 1u);
  const NetAddress peer = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[0].address;
  // The dispatcher thread is back to watching: asleep in its wait.
  ASSERT_TRUE(WaitUntil([&] { return ThreadSleeps(deliverer.load()); }));

  ASSERT_TRUE(server->CloseConnection(Network::kHostSocketId, peer, true));
  WaitUntil([&] { return Recorder::Get().Count(Network::ConnectionClosed, server) >= 1; });
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectionClosed, server), 1u);
  // The peer sees the end.
  char byte;
  EXPECT_GT(WaitReady(client.Get(), PAL::NetReadable, 5000), 0);
  EXPECT_EQ(PAL::NetReceive(client.Get(), &byte, 1, true), 0);
}

}  // namespace
