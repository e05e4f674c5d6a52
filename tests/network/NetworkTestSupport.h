#pragma once
// Shared pieces of the network tests: the loopback-only environment, an
// event recorder and a pump that drains sessions until a condition holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "network/Network_Manager.h"
#include "network/Network_Session.h"
#include "pal/PAL_Net.h"
#include "tests/common/WaitBoundSupport.h"
#include "tests/network/LoopbackResolverSupport.h"

namespace NetTest {

struct Recorded {
  std::uint32_t kind;
  std::int32_t socketId;
  Network::NetAddress address;
  std::uint32_t messageKind;
  std::string payload;
  bool failed;
  Network::Hvx_Session* session;
  // The event's record, and what it said while the event was delivered.
  const Network::SocketRecord* record;
  bool recordIsConnection;
  std::int32_t recordId;
  std::uint64_t connection;  // the event's connection number
};

// Every event of every session goes through Record.
class Recorder {
public:
  static Recorder& Get();
  static bool Record(Network::NetworkEvent* event);
  void Clear();
  std::vector<Recorded> Events(Network::Hvx_Session* session = nullptr);
  std::vector<Recorded> OfKind(std::uint32_t kind, Network::Hvx_Session* session = nullptr);
  std::size_t Count(std::uint32_t kind, Network::Hvx_Session* session = nullptr);

private:
  std::mutex mutex_;
  std::vector<Recorded> events_;
};

// The bounds of the waits live with every suite's test support; the
// network tests and their peers name them here as they always did.
using HalvexTest::DescribeProcesses;
using HalvexTest::ForgetProcess;
using HalvexTest::ThreadSleeps;
using HalvexTest::WaitBound;
using HalvexTest::WaitUntil;
using HalvexTest::WatchProcess;

// PAL::NetWaitFor with its timeout as a WaitBound: what it answers, 0 once
// the bound is over.
int WaitReady(int fd, unsigned events, int timeoutMs);

// Drains the sessions until done() holds; false once a WaitBound of
// timeoutMs is over (a guard against hanging, never a measurement).
bool PumpUntil(std::initializer_list<Network::Hvx_Session*> sessions, const std::function<bool()>& done,
               int timeoutMs = 5000);
// Drains for a while so that events that should not come get a chance to.
void PumpFor(std::initializer_list<Network::Hvx_Session*> sessions, int ms);

// The socket that AWholeSelectPass opens and closes; the Recorder leaves
// its events out.
constexpr std::int32_t kPassMarkerId = 990;
// The events each AWholeSelectPass queues (the marker's two SocketClosed).
constexpr std::size_t kPassMarkerEvents = 2;
// Returns once the session's select thread has made a whole pass that began
// after the call: what such a pass reads, and the closes it asks for, are
// queued by then. Where a check is that something does not come, this is
// the point by which it would have come. A close asked for with wait is
// carried out, its event queued, at the start of a pass; two, the second
// asked for once the first is done, have a whole pass between them. First
// the leases of a consumer that watched streams in the select thread's place
// run out: a pass leaves a leased stream unread.
bool AWholeSelectPass(Network::Hvx_Session* session);
// Drains the sessions, whose owner delivers their events, until each
// session's select thread has made a whole pass since the call and every
// event queued by then is delivered: what was still on its way has come.
bool PumpThroughAPass(std::initializer_list<Network::Hvx_Session*> sessions, int timeoutMs = 5000);

// The port a test names as 21000 + n (n below 199), moved into a block of
// ports that this process holds alone, so that test runs of other build
// trees on the same machine never meet on a port.
int TestPort(int port);
// The environment entry that gives a process this one starts the same
// block of ports.
std::string TestPortsForChild();

std::string Bytes(const void* data, std::size_t size);
Network::NetAddress Loopback(int port);

// Fixture: a started manager, a clean recorder, and the check that the
// loopback guard refused nothing.
class NetworkTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  Network::Hvx_Session* NewSession(const char* name = "session", bool threaded = false,
                                   std::uint32_t maxEventThreads = 0);
  Network::Hvx_Network_Manager manager;
};

}  // namespace NetTest
