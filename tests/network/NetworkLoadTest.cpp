// Peers that flood, stall or hoard, and many busy clients: the bounds on
// threads, queued events, unsent bytes, connections and incomplete messages
// hold, and a well-behaved client stays served. Figures measured here are
// printed, never compared with a clock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {

// ThreadSanitizer's runtime starts a background thread of its own once the
// process has threads; it is not one of the engine's.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kRuntimeThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr std::size_t kRuntimeThreads = 1;
#else
constexpr std::size_t kRuntimeThreads = 0;
#endif
#else
constexpr std::size_t kRuntimeThreads = 0;
#endif

using namespace NetTest;
using Network::Hvx_Session;
using Network::NetAddress;
using Clock = std::chrono::steady_clock;

std::size_t ThreadsOfThisProcess() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Resident memory of the process in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Answers every message with the same message; counts what it could not send.
std::atomic<int> echoFailures{0};
std::atomic<int> connectionsClosed{0};
bool EchoUnderLoad(Network::NetworkEvent* event) {
  if (event->kind == Network::DataReceived &&
      !event->session->Send(event->socketId, event->messageKind, event->payload, event->payloadLength, event->address))
    ++echoFailures;
  if (event->kind == Network::ConnectionClosed) ++connectionsClosed;
  return true;
}

// Reads framed messages off a raw socket without waiting; answers how many
// whole ones arrived (their bytes are dropped). False once the peer ended.
struct RawReader {
  std::string held;
  bool Poll(const PAL::Socket& socket, int& messages) {
    char buffer[16384];
    for (;;) {
      ssize_t got = PAL::NetReceive(socket.Get(), buffer, sizeof buffer, true);
      if (got == 0) return false;
      if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      held.append(buffer, static_cast<std::size_t>(got));
      while (held.size() >= 8) {
        std::uint32_t length = Network::ReadU32LE(reinterpret_cast<const std::uint8_t*>(held.data()) + 4);
        if (held.size() < length) break;
        held.erase(0, length);
        ++messages;
      }
    }
  }
};

class LoadTest : public NetworkTest {
protected:
  void SetUp() override {
    NetworkTest::SetUp();
    echoFailures = 0;
    connectionsClosed = 0;
  }
  Hvx_Session* EchoServer(int port, std::uint32_t maxEventThreads) {
    Hvx_Session* server = manager.CreateSession("server", "", false, &EchoUnderLoad, 0, true, maxEventThreads, 1, 1);
    if (server && !server->Host(Loopback(port), 64)) return nullptr;
    return server;
  }
};

TEST_F(LoadTest, FourEventThreadsServeFiftyBusyClientsWithABoundedThreadCount) {
  const int port = TestPort(21100);
  constexpr int kClients = 50;
  constexpr int kMessagesEach = 40;
  const std::size_t before = ThreadsOfThisProcess();
  Hvx_Session* server = EchoServer(port, 4);
  ASSERT_NE(server, nullptr);

  std::vector<PAL::Socket> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(RawConnect(port));
    ASSERT_TRUE(clients.back().IsValid());
    ASSERT_TRUE(PAL::NetSetNonBlocking(clients.back().Get(), true));
  }
  std::vector<RawReader> readers(kClients);
  std::vector<int> echoed(kClients, 0);
  std::size_t most = 0;
  std::uint32_t mostEventThreads = 0;
  WaitBound bound(20000);
  for (int round = 0; round < kMessagesEach; ++round) {
    for (int i = 0; i < kClients; ++i) ASSERT_TRUE(RawWrite(clients[i], Framed(1, std::string(32, 'a' + i % 26))));
    for (int i = 0; i < kClients; ++i) readers[i].Poll(clients[i], echoed[i]);
    most = std::max(most, ThreadsOfThisProcess());
    mostEventThreads = std::max(mostEventThreads, server->GetDispatcher().GetEventThreadCount());
  }
  auto allEchoed = [&] {
    return std::all_of(echoed.begin(), echoed.end(), [](int n) { return n == kMessagesEach; });
  };
  while (!allEchoed() && !bound.Over()) {
    for (int i = 0; i < kClients; ++i) ASSERT_TRUE(readers[i].Poll(clients[i], echoed[i]));
    most = std::max(most, ThreadsOfThisProcess());
    mostEventThreads = std::max(mostEventThreads, server->GetDispatcher().GetEventThreadCount());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(allEchoed()) << "some echoes never came";
  EXPECT_EQ(echoFailures.load(), 0);
  EXPECT_LE(mostEventThreads, 4u);
  // The four event threads, the dispatcher thread and the select thread.
  EXPECT_LE(most, before + 6 + kRuntimeThreads) << "threads before: " << before;
  std::printf("[ measured ] %d clients x %d echoes: at most %zu threads (%zu before the server)\n", kClients,
              kMessagesEach, most, before);
}

TEST_F(LoadTest, AFloodingPeerAndOneThatNeverReadsLeaveOthersServed) {
  const int port = TestPort(21101);
  Hvx_Session* server = EchoServer(port, 0);  // one dispatcher thread delivers every event
  ASSERT_NE(server, nullptr);
  const long residentBefore = ResidentKiB();
  std::atomic<bool> stop{false};
  std::atomic<long> flooded{0};
  std::atomic<long> hoarded{0};
  std::thread flooder, hoarder;
  struct StopAndJoin {  // also when an assertion leaves the test early
    std::atomic<bool>& stop;
    std::thread& a;
    std::thread& b;
    ~StopAndJoin() {
      stop = true;
      if (a.joinable()) a.join();
      if (b.joinable()) b.join();
    }
  } joiner{stop, flooder, hoarder};

  // Empty messages as fast as the server takes them; echoes read and dropped.
  flooder = std::thread([&] {
    PAL::Socket socket = RawConnect(port);
    PAL::NetSetNonBlocking(socket.Get(), true);
    const std::string burst = [] {
      std::string bytes;
      for (int i = 0; i < 512; ++i) bytes += Framed(1, "");
      return bytes;
    }();
    RawReader reader;
    int echoes = 0;
    while (!stop) {
      ssize_t sent = PAL::NetSendSome(socket.Get(), burst.data(), burst.size());
      if (sent > 0) flooded += sent / 8;
      if (!reader.Poll(socket, echoes)) break;
      if (sent < 0) PAL::NetWaitFor(socket.Get(), PAL::NetWritable | PAL::NetReadable, 10);
    }
  });
  // Asks for 1 KiB echoes and never reads one.
  hoarder = std::thread([&] {
    PAL::Socket socket = RawConnect(port);
    PAL::NetSetNonBlocking(socket.Get(), true);
    const std::string request = Framed(2, std::string(1024, 'h'));
    while (!stop) {
      ssize_t sent = PAL::NetSendSome(socket.Get(), request.data(), request.size());
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;  // the server closed it
      if (sent > 0) hoarded += 1;
      if (sent < 0) PAL::NetWaitFor(socket.Get(), PAL::NetWritable, 10);
    }
  });

  PAL::Socket polite = RawConnect(port);
  ASSERT_TRUE(polite.IsValid());
  std::vector<double> tripsMs;
  long residentMost = residentBefore;
  std::size_t queuedMost = 0;
  for (int trip = 0; trip < 25; ++trip) {
    const std::string ping = Framed(7, "ping " + std::to_string(trip));
    const auto start = Clock::now();
    ASSERT_TRUE(RawWrite(polite, ping));
    std::string answer;
    while (answer.size() < ping.size()) {
      ASSERT_GT(WaitReady(polite.Get(), PAL::NetReadable, 10000), 0) << "no echo of trip " << trip;
      char buffer[64];
      ssize_t got = PAL::NetReceive(polite.Get(), buffer, std::min(sizeof buffer, ping.size() - answer.size()), true);
      ASSERT_NE(got, 0) << "the server closed a well-behaved client";
      if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(answer, ping);
    tripsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    residentMost = std::max(residentMost, ResidentKiB());
    queuedMost = std::max(queuedMost, server->GetDispatcher().GetQueuedCount());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The peer that never reads is cut off once the echoes it left fill the
  // buffers, however long a starved machine takes to get there.
  WaitUntil([] { return echoFailures.load() > 0; }, 60000);
  stop = true;
  flooder.join();
  hoarder.join();
  server->Close();  // every echo settled before the counts are read

  // Three connections of at most 1,024 queued messages each (the default).
  EXPECT_LE(queuedMost, 3u * 1024u + 16u);
  EXPECT_LT(residentMost - residentBefore, 256L * 1024) << "the server's memory grew without bound";
  EXPECT_GT(echoFailures.load(), 0) << "the peer that never reads was never cut off";
  std::sort(tripsMs.begin(), tripsMs.end());
  std::printf("[ measured ] round trip median %.1f ms, slowest %.1f ms; %ld flood messages, %ld unread requests; "
              "at most %zu events queued; resident memory +%ld KiB\n",
              tripsMs[tripsMs.size() / 2], tripsMs.back(), flooded.load(), hoarded.load(), queuedMost,
              residentMost - residentBefore);
}

TEST_F(LoadTest, AStreamPastItsQueueBoundWaitsInTheSocketAndNothingIsLost) {
  const int port = TestPort(21102);
  Hvx_Session* server = NewSession("server");
  server->SetIncomingLimits(16, 1 << 20);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(client.IsValid());
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += Framed(1, std::to_string(i));
  ASSERT_TRUE(RawWrite(client, bytes));

  // Nobody drains: the select thread reads up to the bound and then stops.
  WaitBound bound(5000);
  while (server->GetDispatcher().GetQueuedCount() < 17 && !bound.Over())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A whole pass later it still reads no more.
  ASSERT_TRUE(AWholeSelectPass(server));
  // The accept event and 16 messages, and the pass marker's events.
  EXPECT_LE(server->GetDispatcher().GetQueuedCount(), 17u + kPassMarkerEvents);

  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::DataReceived, server) == 500; }));
  auto data = Recorder::Get().OfKind(Network::DataReceived, server);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(data[i].payload, std::to_string(i)) << "message " << i;
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectionClosed, server), 0u);
}

TEST_F(LoadTest, DatagramsPastTheQueueBoundAreDroppedAndCounted) {
  const int port = TestPort(21103);
  Hvx_Session* session = NewSession();
  session->SetIncomingLimits(8, 1 << 20);
  ASSERT_NE(session->OpenSocket(5, Network::SocketDatagram, Loopback(port), Network::PollRead, Network::OptNonBlocking),
            nullptr);
  PAL::Socket sender(PAL::NetOpenSocket(2));
  const std::string datagram = Framed(1, "d");
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(PAL::NetSendTo(sender.Get(), datagram.data(), datagram.size(), 0, RawAddress(port)),
              static_cast<ssize_t>(datagram.size()));
  WaitBound bound(5000);
  while (session->GetDispatcher().GetQueuedCount() + session->GetDroppedDatagrams() < 40 && !bound.Over())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(session->GetDispatcher().GetQueuedCount(), 8u);
  EXPECT_EQ(session->GetDroppedDatagrams(), 32u);

  // Once drained, the socket takes datagrams again.
  ASSERT_TRUE(PumpUntil({session}, [&] { return session->GetDispatcher().GetQueuedCount() == 0; }));
  ASSERT_EQ(PAL::NetSendTo(sender.Get(), datagram.data(), datagram.size(), 0, RawAddress(port)),
            static_cast<ssize_t>(datagram.size()));
  ASSERT_TRUE(PumpUntil({session}, [&] { return Recorder::Get().Count(Network::DataReceived, session) == 9; }));
  EXPECT_EQ(session->GetDroppedDatagrams(), 32u);
}

TEST_F(LoadTest, SendToAPeerThatNeverReadsFailsOnceItsBufferIsFullAndClosesIt) {
  const int port = TestPort(21104);
  Hvx_Session* server = NewSession("server");
  server->SetMaxOutgoingBytes(256 * 1024);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(client.IsValid());
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) == 1; }));
  const NetAddress peer = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[0].address;

  // Far more than the system's buffers and ours hold together.
  const std::string block(64 * 1024, 'x');
  int accepted = 0;
  while (accepted < 2000 && server->Send(Network::kHostSocketId, 1, block.data(), block.size(), peer)) ++accepted;
  EXPECT_LT(accepted, 2000) << "every send was taken although the peer reads nothing";
  EXPECT_FALSE(server->Send(Network::kHostSocketId, 1, "y", 1, peer)) << "the overflowed connection still sends";
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionClosed, server) == 1; }));
}

TEST_F(LoadTest, ABurstLargerThanTheSystemBuffersArrivesWholeAndInOrder) {
  const int port = TestPort(21105);
  Hvx_Session* server = NewSession("server");
  server->SetMaxOutgoingBytes(64u << 20);
  // The client takes nothing until the whole burst is queued, which on a
  // starved machine takes longer than the stall limit's 5 s: the limit is
  // not what this test is about.
  server->SetSendTimeout(600000);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(client.IsValid());
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) == 1; }));
  const NetAddress peer = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[0].address;

  constexpr int kMessages = 384;  // 24 MiB: more than loopback's buffers take
  std::string block(64 * 1024, '\0');
  for (int i = 0; i < kMessages; ++i) {
    std::snprintf(block.data(), block.size(), "%06d", i);
    ASSERT_TRUE(server->Send(Network::kHostSocketId, 9, block.data(), block.size(), peer)) << "message " << i;
  }
  // Only now does the client start reading.
  std::string held;
  int next = 0;
  WaitBound bound(20000);
  std::vector<char> buffer(1 << 16);
  while (next < kMessages && !bound.Over()) {
    ssize_t got = PAL::NetReceive(client.Get(), buffer.data(), buffer.size(), true);
    if (got == 0) break;
    if (got < 0) {
      PAL::NetWaitFor(client.Get(), PAL::NetReadable, 100);
      continue;
    }
    held.append(buffer.data(), static_cast<std::size_t>(got));
    while (held.size() >= 8 + block.size()) {
      ASSERT_EQ(Network::ReadU32LE(reinterpret_cast<const std::uint8_t*>(held.data()) + 4), 8 + block.size());
      char expected[8];
      std::snprintf(expected, sizeof expected, "%06d", next);
      ASSERT_EQ(held.substr(8, 6), expected);
      held.erase(0, 8 + block.size());
      ++next;
    }
  }
  EXPECT_EQ(next, kMessages);
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectionClosed, server), 0u);
}

TEST_F(LoadTest, ConnectionsPastTheCapAreClosedAtOnce) {
  const int port = TestPort(21106);
  Hvx_Session* server = NewSession("server");
  server->SetMaxConnections(2);
  ASSERT_TRUE(server->Host(Loopback(port), 8));
  std::vector<PAL::Socket> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(RawConnect(port));
  ASSERT_TRUE(PumpUntil({server}, [&] { return server->GetRefusedConnections() == 1; }));
  // The accepts of the pass that refused are queued at its end.
  PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) >= 2; });
  ASSERT_TRUE(PumpThroughAPass({server}));
  EXPECT_EQ(Recorder::Get().Count(Network::ConnectionAccepted, server), 2u);
  EXPECT_EQ(server->GetConnectionCount(Network::kHostSocketId), 2u);
  // The refused one's end reaches its peer.
  std::vector<bool> hasEnded(clients.size(), false);
  auto ended = [&] {
    int count = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      char byte;
      if (!hasEnded[i] && PAL::NetWaitFor(clients[i].Get(), PAL::NetReadable, 0) > 0 &&
          PAL::NetReceive(clients[i].Get(), &byte, 1, true) <= 0)
        hasEnded[i] = true;
      count += hasEnded[i] ? 1 : 0;
    }
    return count;
  };
  WaitUntil([&] { return ended() >= 1; });
  EXPECT_EQ(ended(), 1);

  // A place that comes free is taken again.
  clients[0].Close();
  clients[1].Close();
  clients[2].Close();
  ASSERT_TRUE(PumpUntil({server}, [&] { return server->GetConnectionCount(Network::kHostSocketId) == 0; }));
  PAL::Socket late = RawConnect(port);
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) == 3; }));
  EXPECT_EQ(server->GetRefusedConnections(), 1u);
}

// Peers that connect and never say anything hold every slot of the default
// cap: past the idle time the longest idle one gives its slot to a newcomer,
// and a client that talks is served. Connections that keep talking are never
// the ones closed.
TEST_F(LoadTest, IdleConnectionsCannotHoldEverySlot) {
  const int port = TestPort(21109);
  Hvx_Session* server = EchoServer(port, 0);
  ASSERT_NE(server, nullptr);
  server->SetIdleConnectionTimeout(200);
  constexpr int kIdlePeers = 300;
  std::vector<PAL::Socket> idle;
  for (int i = 0; i < kIdlePeers; ++i) idle.push_back(RawConnect(port));
  // Each peer past the cap was either turned away or took an idle one's slot.
  ASSERT_TRUE(PumpUntil({server}, [&] {
    return server->GetRefusedConnections() + server->GetEvictedIdleConnections() >= kIdlePeers - 256u;
  }));
  EXPECT_EQ(server->GetConnectionCount(Network::kHostSocketId), 256u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  PAL::Socket polite = RawConnect(port);
  ASSERT_TRUE(polite.IsValid());
  for (int trip = 0; trip < 20; ++trip) {
    const std::string ping = Framed(7, "ping " + std::to_string(trip));
    ASSERT_TRUE(RawWrite(polite, ping));
    std::string answer;
    while (answer.size() < ping.size()) {
      ASSERT_GT(WaitReady(polite.Get(), PAL::NetReadable, 5000), 0) << "no echo of trip " << trip;
      char buffer[64];
      ssize_t got = PAL::NetReceive(polite.Get(), buffer, std::min(sizeof buffer, ping.size() - answer.size()), true);
      ASSERT_NE(got, 0) << "the server closed a client that talks";
      if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(answer, ping);
    // Newcomers past the idle time keep arriving: the talking client stays.
    if (trip % 5 == 0) idle.push_back(RawConnect(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GE(server->GetEvictedIdleConnections(), 1u);
  EXPECT_LE(server->GetConnectionCount(Network::kHostSocketId), 256u);
}

// Peers that keep talking but that the session's owner never keeps (they
// never join anything) hold every slot: past the keep deadline a newcomer
// takes the slot of one of them, never the kept connection's. Without a
// deadline (the default) a talking connection keeps its slot and the
// newcomer is turned away.
TEST_F(LoadTest, ConnectionsNeverKeptGiveUpTheirSlotsPastTheKeepDeadline) {
  struct Case {
    int port;
    std::uint32_t keepDeadlineMs;
    bool newcomerServed;
  };
  for (const Case& test : {Case{21111, 0, false}, Case{21112, 50, true}}) {
    SCOPED_TRACE(test.keepDeadlineMs);
    Recorder::Get().Clear();
    const int port = TestPort(test.port);
    Hvx_Session* server = NewSession("server");
    server->SetMaxConnections(3);
    // Without a deadline, however slowly this runs, no connection counts as
    // idle, so none frees a slot; with one, the idle timeout plays no part.
    server->SetIdleConnectionTimeout(3600000);
    server->SetKeepDeadline(test.keepDeadlineMs);
    ASSERT_TRUE(server->Host(Loopback(port), 8));
    std::vector<PAL::Socket> peers;
    peers.push_back(RawConnect(port));
    ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) == 1; }));
    const NetAddress keptPeer = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[0].address;
    ASSERT_TRUE(server->KeepConnection(Network::kHostSocketId, keptPeer, true));
    for (int i = 0; i < 2; ++i) peers.push_back(RawConnect(port));
    ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) == 3; }));

    // Past the deadline, every peer still talking.
    std::this_thread::sleep_for(std::chrono::milliseconds(test.keepDeadlineMs + 50));
    for (PAL::Socket& peer : peers) ASSERT_TRUE(RawWrite(peer, Framed(9, "hi")));
    ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::DataReceived, server) == 3; }));

    PAL::Socket newcomer = RawConnect(port);
    ASSERT_TRUE(PumpUntil({server}, [&] {
      return server->GetRefusedConnections() + server->GetEvictedIdleConnections() == 1 &&
             Recorder::Get().Count(Network::ConnectionAccepted, server) + server->GetRefusedConnections() == 4;
    }));
    EXPECT_EQ(server->GetEvictedIdleConnections(), test.newcomerServed ? 1u : 0u);
    EXPECT_EQ(server->GetRefusedConnections(), test.newcomerServed ? 0u : 1u);
    if (test.newcomerServed) {
      ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionClosed, server) == 1; }));
      EXPECT_FALSE(Recorder::Get().OfKind(Network::ConnectionClosed, server)[0].address == keptPeer)
          << "the kept connection gave up its slot";
    }
    // The kept peer is still heard.
    ASSERT_TRUE(RawWrite(peers[0], Framed(9, "still here")));
    ASSERT_TRUE(PumpUntil({server}, [&] {
      for (const Recorded& event : Recorder::Get().OfKind(Network::DataReceived, server))
        if (event.payload == "still here") return event.address == keptPeer;
      return false;
    }));
    EXPECT_EQ(server->GetConnectionCount(Network::kHostSocketId), 3u);
  }
}

// A peer that resets its connection and connects again from the same port
// before the server has read the end (here its stream is held back at the
// inbound bound, so the end waits unread): the old connection is reported
// closed ahead of the new one's accept, and what the server sends to that
// address reaches the new connection, not the dead one.
TEST_F(LoadTest, APeerBackOnItsOldPortIsANewConnectionAfterTheOldOnesEnd) {
  const int port = TestPort(21110);
  Hvx_Session* server = NewSession("server");
  server->SetIncomingLimits(1, 1 << 20);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  auto connectFrom = [&](std::uint16_t localPort) {
    PAL::Socket socket(PAL::NetOpenSocket(1));
    PAL::NetSetOption(socket.Get(), PAL::NetOption::ReuseAddress, true);
    if (!PAL::NetBind(socket.Get(), RawAddress(localPort)) || PAL::NetConnect(socket.Get(), RawAddress(port)) != 0)
      socket.Close();
    return socket;
  };
  PAL::Socket first = connectFrom(0);
  ASSERT_TRUE(first.IsValid());
  sockaddr_in bound{};
  ASSERT_TRUE(PAL::NetGetLocalAddress(first.Get(), bound));
  const std::uint16_t localPort = ntohs(bound.sin_port);
  ASSERT_TRUE(RawWrite(first, Framed(1, "one") + Framed(1, "two")));
  // Nobody drains: one message fills the bound and the stream is read no more.
  WaitBound wait(5000);
  while (server->GetDispatcher().GetQueuedCount() < 2 && !wait.Over())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(PAL::NetSetLinger(first.Get(), 0));
  first.Close();  // a reset: the system forgets the connection at once
  PAL::Socket second = connectFrom(localPort);
  ASSERT_TRUE(second.IsValid()) << "the port could not be taken again";
  ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server) == 2; }));
  ASSERT_TRUE(PumpThroughAPass({server}));

  std::vector<std::uint32_t> kinds;
  for (const Recorded& event : Recorder::Get().Events(server))
    if (event.kind == Network::ConnectionAccepted || event.kind == Network::ConnectionClosed) kinds.push_back(event.kind);
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{Network::ConnectionAccepted, Network::ConnectionClosed,
                                               Network::ConnectionAccepted}));
  EXPECT_EQ(server->GetConnectionCount(Network::kHostSocketId), 1u);
  const NetAddress peer = Recorder::Get().OfKind(Network::ConnectionAccepted, server)[1].address;
  ASSERT_TRUE(server->Send(Network::kHostSocketId, 9, "hi", 2, peer));
  const std::string expected = Framed(9, "hi");
  std::string got;
  while (got.size() < expected.size() && WaitReady(second.Get(), PAL::NetReadable, 5000) > 0) {
    char buffer[64];
    const ssize_t n = PAL::NetReceive(second.Get(), buffer, sizeof buffer, true);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, expected) << "the send went to the connection that had ended";
}

// A callback that is still running when its session closes: Close waits for
// it, and what it does meanwhile (sending on the connection whose message it
// handles) meets live sockets.
std::atomic<bool> holdCallback{false};
std::atomic<bool> callbackHeld{false};
std::atomic<int> sendsAfterRelease{0};
bool HoldThenEcho(Network::NetworkEvent* event) {
  if (event->kind != Network::DataReceived) return true;
  callbackHeld = true;
  while (holdCallback) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (int i = 0; i < 50; ++i)
    event->session->Send(event->socketId, event->messageKind, event->payload, event->payloadLength, event->address);
  ++sendsAfterRelease;
  return true;
}

TEST_F(LoadTest, CloseWaitsForARunningCallbackBeforeFreeingItsSockets) {
  const int port = TestPort(21108);
  holdCallback = true;
  callbackHeld = false;
  sendsAfterRelease = 0;
  Hvx_Session* server = manager.CreateSession("server", "", false, &HoldThenEcho, 0, true, 0, 1, 1);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(RawWrite(client, Framed(1, "hold")));
  WaitBound bound(5000);
  while (!callbackHeld && !bound.Over()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(callbackHeld.load());

  std::atomic<bool> closed{false};
  std::thread closer([&] {
    server->Close();
    closed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(closed.load()) << "Close returned while a callback still ran";
  holdCallback = false;
  closer.join();
  EXPECT_EQ(sendsAfterRelease.load(), 1);
}

struct IncompleteCase {
  const char* name;
  std::string bytes;
  bool drip;  // sent one byte at a time, every 20 ms, to the end
  bool closes;
};

class IncompleteMessageTimeout : public LoadTest, public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(IncompleteMessageTimeout, ClosesOnlyAStreamWhoseMessageStaysIncomplete) {
  const IncompleteCase& c = GetParam();
  const int port = TestPort(21107);
  constexpr std::uint32_t kIncompleteMs = 100;
  Hvx_Session* server = NewSession("server");
  server->SetIncompleteMessageTimeout(kIncompleteMs);
  ASSERT_TRUE(server->Host(Loopback(port), 4));
  PAL::Socket client = RawConnect(port);
  ASSERT_TRUE(client.IsValid());
  auto closed = [&] { return Recorder::Get().Count(Network::ConnectionClosed, server) == 1; };
  if (c.drip) {
    for (std::size_t i = 0; i < c.bytes.size() && !closed(); ++i) {
      RawWrite(client, c.bytes.substr(i, 1));
      PumpFor({server}, 20);
    }
  } else {
    ASSERT_TRUE(RawWrite(client, c.bytes));
  }
  if (c.closes) {
    EXPECT_TRUE(PumpUntil({server}, closed));
  } else {
    // The message came whole; twice the timeout later, and a whole pass of
    // the select thread after that, a timer wrongly started would have run
    // out and its close come.
    ASSERT_TRUE(PumpUntil({server}, [&] { return Recorder::Get().Count(Network::DataReceived, server) == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kIncompleteMs));
    ASSERT_TRUE(PumpThroughAPass({server}));
    EXPECT_FALSE(closed());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, IncompleteMessageTimeout,
    ::testing::Values(IncompleteCase{"WholeMessage", Framed(1, "complete"), false, false},
                      IncompleteCase{"HeaderOnly", Framed(1, std::string(100, 'm')).substr(0, 8), false, true},
                      IncompleteCase{"HalfAMessage", Framed(1, std::string(100, 'm')).substr(0, 60), false, true},
                      IncompleteCase{"DrippedBytes", Framed(1, std::string(100, 'm')), true, true}),
    [](const ::testing::TestParamInfo<IncompleteCase>& info) { return std::string(info.param.name); });

}  // namespace
