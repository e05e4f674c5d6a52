#include "tests/network/NetworkTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "network/Network_SocketRecord.h"
#include "tests/common/StartupHookSupport.h"

namespace NetTest {

namespace {
// Before any test runs: names resolve to loopback only, and any send or
// connect elsewhere is refused and counted.
HalvexTest::StartupHook loopbackOnly(&KeepToLoopback);
}  // namespace

Recorder& Recorder::Get() {
  static Recorder recorder;
  return recorder;
}

bool Recorder::Record(Network::NetworkEvent* event) {
  if (event->socketId == kPassMarkerId) return true;
  Recorded entry{event->kind,
                 event->socketId,
                 event->address,
                 event->messageKind,
                 event->payload ? Bytes(event->payload, event->payloadLength) : std::string(),
                 event->failed != 0,
                 event->session,
                 event->record,
                 event->record && event->record->isConnection,
                 event->record ? event->record->id : -1,
                 event->connection};
  Recorder& self = Get();
  std::lock_guard<std::mutex> lock(self.mutex_);
  self.events_.push_back(entry);
  return true;
}

void Recorder::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
}

std::vector<Recorded> Recorder::Events(Network::Hvx_Session* session) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Recorded> result;
  for (const Recorded& event : events_)
    if (!session || event.session == session) result.push_back(event);
  return result;
}

std::vector<Recorded> Recorder::OfKind(std::uint32_t kind, Network::Hvx_Session* session) {
  std::vector<Recorded> result;
  for (const Recorded& event : Events(session))
    if (event.kind == kind) result.push_back(event);
  return result;
}

std::size_t Recorder::Count(std::uint32_t kind, Network::Hvx_Session* session) { return OfKind(kind, session).size(); }

int WaitReady(int fd, unsigned events, int timeoutMs) {
  WaitBound bound(timeoutMs);
  for (;;) {
    const int left = bound.LeftMs();
    if (left == 0) return 0;
    const int ready = PAL::NetWaitFor(fd, events, left);
    if (ready != 0) return ready;
  }
}

bool PumpUntil(std::initializer_list<Network::Hvx_Session*> sessions, const std::function<bool()>& done,
               int timeoutMs) {
  WaitBound bound(timeoutMs);
  for (;;) {
    for (Network::Hvx_Session* session : sessions) {
      std::uint32_t delivered = 0, waiting = 0;
      session->DeliverEvents(2, 1, delivered, waiting);
    }
    if (done()) return true;
    if (bound.Over()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PumpFor(std::initializer_list<Network::Hvx_Session*> sessions, int ms) {
  PumpUntil(sessions, [] { return false; }, ms);
}

bool AWholeSelectPass(Network::Hvx_Session* session) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Network::Hvx_Session::kWatchLeaseMs + 1));
  for (int close = 0; close < 2; ++close) {
    if (!session->OpenSocket(kPassMarkerId, Network::SocketDatagram, Loopback(0), 0, 0) ||
        !session->CloseSocket(kPassMarkerId, true))
      return false;
  }
  return true;
}

bool PumpThroughAPass(std::initializer_list<Network::Hvx_Session*> sessions, int timeoutMs) {
  for (Network::Hvx_Session* session : sessions)
    if (!AWholeSelectPass(session)) return false;
  return PumpUntil(sessions, [&] {
    for (Network::Hvx_Session* session : sessions)
      if (session->GetDispatcher().GetQueuedCount() != 0) return false;
    return true;
  }, timeoutMs);
}

std::string Bytes(const void* data, std::size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

namespace {
// Blocks of ports between 10000 and the system's ephemeral range (which
// starts at 32768), leaving out the fixed ports of the benchmarks
// (22200-22499): over a hundred test processes at once each hold one.
constexpr int kFirstBlock = 10000;
constexpr int kBlockSize = 200;
constexpr int kBlocks = (32768 - kFirstBlock) / kBlockSize;
constexpr int kBenchFirst = 22200;
constexpr int kBenchEnd = 22500;
constexpr const char* kInheritedBlock = "HALVEX_TEST_PORT_BLOCK";

bool Usable(int block) { return block + kBlockSize <= kBenchFirst || block >= kBenchEnd; }

// No other program listens on any port of the block, as far as a bind
// with SO_REUSEADDR tells (it fails on a listener, not on the closed
// connections of an earlier test process that still linger).
bool NothingListensIn(int block) {
  for (int port = block + 1; port < block + kBlockSize; ++port) {
    PAL::Socket probe(PAL::NetOpenSocket(1));
    PAL::NetSetOption(probe.Get(), PAL::NetOption::ReuseAddress, true);
    if (!PAL::NetBind(probe.Get(), Loopback(port).GetSockaddr())) return false;
  }
  return true;
}

int PortBlock() {
  static const int base = [] {
    // A peer process that a test started shares the test's block: the test
    // told it the ports to use before it ran.
    if (const char* inherited = std::getenv(kInheritedBlock)) {
      const int block = std::atoi(inherited) - 1;
      if (block >= kFirstBlock && block < kFirstBlock + kBlocks * kBlockSize && Usable(block)) return block + 1;
    }
    // A block is ours while we listen on its first port: another process
    // doing the same cannot bind it and moves on to the next block. Two
    // processes never share one (their tests would meet on a port): with
    // every block taken, this one waits for a process to end.
    static PAL::Socket lease;
    const int start = static_cast<int>(::getpid()) % kBlocks;
    WaitBound bound(60000);
    for (;;) {
      for (int i = 0; i < kBlocks; ++i) {
        const int block = kFirstBlock + ((start + i) % kBlocks) * kBlockSize;
        if (!Usable(block)) continue;
        PAL::Socket candidate(PAL::NetOpenSocket(1));
        if (PAL::NetBind(candidate.Get(), Loopback(block).GetSockaddr()) && PAL::NetListen(candidate.Get(), 1) &&
            NothingListensIn(block)) {
          lease = std::move(candidate);
          return block + 1;
        }
      }
      if (bound.Over()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "every block of test ports is taken by another process";
    return kFirstBlock + 1;
  }();
  return base;
}
}  // namespace

int TestPort(int port) {
  EXPECT_TRUE(port >= 21000 && port < 21000 + kBlockSize - 1) << port;
  return PortBlock() + (port - 21000);
}

std::string TestPortsForChild() {
  // Built in place: gcc's bounds check takes the sum of temporaries for a
  // write past the first one.
  std::string entry(kInheritedBlock);
  entry += '=';
  entry += std::to_string(PortBlock());
  return entry;
}

Network::NetAddress Loopback(int port) { return Network::NetAddress("127.0.0.1", port); }

void NetworkTest::SetUp() {
  PAL::ResetLoopbackGuardRefusals();
  Recorder::Get().Clear();
  ASSERT_TRUE(manager.StartWinsock());
}

void NetworkTest::TearDown() {
  manager.CloseAllSessions();
  EXPECT_EQ(PAL::GetLoopbackGuardRefusals(), 0u) << "something tried to leave the loopback range";
}

Network::Hvx_Session* NetworkTest::NewSession(const char* name, bool threaded, std::uint32_t maxEventThreads) {
  return manager.CreateSession(name, "", false, &Recorder::Record, 0, threaded, maxEventThreads, 1, 1);
}

}  // namespace NetTest
