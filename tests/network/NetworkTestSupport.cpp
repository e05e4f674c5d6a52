#include "tests/network/NetworkTestSupport.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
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
  Recorded entry{event->kind,
                 event->socketId,
                 event->address,
                 event->messageKind,
                 event->payload ? Bytes(event->payload, event->payloadLength) : std::string(),
                 event->failed != 0,
                 event->session,
                 event->record,
                 event->record && event->record->isConnection,
                 event->record ? event->record->id : -1};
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

namespace {
std::mutex watchedMutex;
std::vector<pid_t> watched;

std::vector<pid_t> TakingPart() {
  std::lock_guard<std::mutex> lock(watchedMutex);
  std::vector<pid_t> all{::getpid()};
  all.insert(all.end(), watched.begin(), watched.end());
  return all;
}

// How long each live thread of the process has waited for a core, in
// nanoseconds (the scheduler's own count: the second figure of schedstat).
void ReadWaits(pid_t pid, std::map<std::pair<pid_t, pid_t>, long long>& out) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = ::opendir(folder.c_str());
  if (!tasks) return;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::ifstream in(folder + "/" + entry->d_name + "/schedstat");
    long long ran = 0, waited = 0;
    if (in >> ran >> waited) out[{pid, static_cast<pid_t>(std::atol(entry->d_name))}] = waited;
  }
  ::closedir(tasks);
}
}  // namespace

void WatchProcess(pid_t pid) {
  std::lock_guard<std::mutex> lock(watchedMutex);
  watched.push_back(pid);
}

void ForgetProcess(pid_t pid) {
  std::lock_guard<std::mutex> lock(watchedMutex);
  watched.erase(std::remove(watched.begin(), watched.end(), pid), watched.end());
}

namespace {
// The state letter of /proc/.../stat: it follows the name, which is in
// brackets and may itself hold spaces and brackets.
char StateIn(const std::string& statPath) {
  std::string stat;
  std::getline(std::ifstream(statPath), stat);
  const std::size_t after = stat.rfind(')');
  return after != std::string::npos && after + 2 < stat.size() ? stat[after + 2] : '?';
}
}  // namespace

bool ThreadSleeps(pid_t thread) { return StateIn("/proc/self/task/" + std::to_string(thread) + "/stat") == 'S'; }

std::string DescribeProcesses() {
  std::string out;
  for (pid_t pid : TakingPart()) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const char state = StateIn(folder + "/stat");
    long long ran = 0, waited = 0;
    if (DIR* tasks = ::opendir((folder + "/task").c_str())) {
      while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream in(folder + "/task/" + entry->d_name + "/schedstat");
        long long threadRan = 0, threadWaited = 0;
        if (in >> threadRan >> threadWaited) {
          ran += threadRan;
          waited += threadWaited;
        }
      }
      ::closedir(tasks);
    }
    out += "process " + std::to_string(pid) + (pid == ::getpid() ? " (this one)" : "") + ": state " + state +
           ", ran " + std::to_string(ran / 1000000) + " ms, waited for a core " + std::to_string(waited / 1000000) +
           " ms\n";
  }
  return out;
}

WaitBound::WaitBound(int ms) : start_(Clock::now()), bound_(std::max(ms, 0)) {
  end_ = start_ + bound_;
  nextLook_ = end_;
  for (pid_t pid : TakingPart()) ReadWaits(pid, startWaits_);
}

bool WaitBound::Over() {
  const Clock::time_point now = Clock::now();
  if (now < end_ || now < nextLook_) return false;
  // Only once the plain bound has passed are the waits for a core read,
  // and then at most every few milliseconds: a wait that ends in time
  // never reads them.
  std::map<std::pair<pid_t, pid_t>, long long> waits;
  for (pid_t pid : TakingPart()) ReadWaits(pid, waits);
  long long starved = 0;
  for (const auto& [thread, waited] : waits) {
    const auto before = startWaits_.find(thread);
    starved = std::max(starved, waited - (before == startWaits_.end() ? 0 : before->second));
  }
  // A thread that has ended takes its count with it: the bound never
  // shrinks.
  end_ = std::max(end_, start_ + bound_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(starved)));
  nextLook_ = now + std::chrono::milliseconds(20);
  return now >= end_;
}

int WaitBound::LeftMs() {
  if (Over()) return 0;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 1, 1000));
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  WaitBound bound(timeoutMs);
  while (!done()) {
    if (bound.Over()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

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
