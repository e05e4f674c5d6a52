#pragma once
// Shared pieces of the network tests: the loopback-only environment, an
// event recorder and a pump that drains sessions until a condition holds.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "network/Network_Manager.h"
#include "network/Network_Session.h"
#include "pal/PAL_Net.h"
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

// A wait's bound, counted in the time that the processes taking part could
// run. On a machine with more work than cores (many sanitized test
// processes on two of them) a process spends most of its time ready to run
// but waiting for a core: that time is added to the bound, so a starved run
// waits longer instead of failing, while a process that is stuck, or a
// condition that never comes, still ends the wait after the bound on an
// idle machine. The processes taking part are this one and the ones handed
// to WatchProcess (a test's peers).
class WaitBound {
public:
  explicit WaitBound(int ms);
  // The bound has passed: the time since the start, less the longest time
  // any thread taking part waited for a core, is at least ms.
  bool Over();
  // Milliseconds left of the bound as it stands (at least 1 while not
  // over), for one blocking wait's timeout; a caller waits again until
  // Over().
  int LeftMs();

private:
  using Clock = std::chrono::steady_clock;
  // Nanoseconds each thread (by process and thread id) had waited for a
  // core at the start.
  std::map<std::pair<pid_t, pid_t>, long long> startWaits_;
  Clock::time_point start_;
  Clock::time_point end_;
  Clock::time_point nextLook_;
  std::chrono::milliseconds bound_;
};

// Processes whose waits for a core stretch every WaitBound from now on
// (until ForgetProcess).
void WatchProcess(pid_t pid);
void ForgetProcess(pid_t pid);
// One line per process taking part in the waits: its state (R running or
// ready, S sleeping, D in the kernel, Z gone), and, summed over its
// threads, the time it ran and the time it waited for a core. Said when a
// wait fails, it tells a starved process from a stuck one.
std::string DescribeProcesses();

// Whether a thread of this process sleeps (waits in the kernel for
// something other than a core), by its thread id.
bool ThreadSleeps(pid_t thread);

// Waits (1 ms sleeps) until done() holds; false once a WaitBound of
// timeoutMs is over.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// PAL::NetWaitFor with its timeout as a WaitBound: what it answers, 0 once
// the bound is over.
int WaitReady(int fd, unsigned events, int timeoutMs);

// Drains the sessions until done() holds; false once a WaitBound of
// timeoutMs is over (a guard against hanging, never a measurement).
bool PumpUntil(std::initializer_list<Network::Hvx_Session*> sessions, const std::function<bool()>& done,
               int timeoutMs = 5000);
// Drains for a while so that events that should not come get a chance to.
void PumpFor(std::initializer_list<Network::Hvx_Session*> sessions, int ms);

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
