#include "tests/halvex/net/NetApiSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "pal/PAL_Net.h"
#include "tests/common/SpawnSupport.h"
#include "halvex/net/Internal_NetWire.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace NetApiTest {

namespace {

// A peer is a new process running this executable again, filtered to the
// running test: it goes through the test from its start up to the point
// where the test starts the peer, and there runs the peer's body and exits.
// A fork of this process instead would copy the locks its other threads
// held at that moment (the allocator's, the sanitizers'), and a copy that
// needs one of them waits forever. The test starts its peers before it
// starts anything of its own, so that the prelude the child repeats touches
// no network.
constexpr const char* kRoleVariable = "HALVEX_NET_PEER";

struct PeerRole {
  int index = -1;  // -1: the test itself
  int readFd = -1;
  int writeFd = -1;
};

const PeerRole& ThisProcessRole() {
  static const PeerRole role = [] {
    PeerRole found;
    const char* text = std::getenv(kRoleVariable);
    if (!text) return found;
    if (std::sscanf(text, "%d %d %d", &found.index, &found.readFd, &found.writeFd) != 3) found = {};
    return found;
  }();
  return role;
}

// A peer process that gets through its test without reaching its peer (the
// test changed the order of its peers, or failed before them) must not pass
// for a peer that served and quit.
[[maybe_unused]] const bool kPeerWatch = [] {
  if (ThisProcessRole().index >= 0)
    std::atexit([] {
      std::fprintf(stderr, "network peer %d: the test ended before it started this peer\n", ThisProcessRole().index);
      std::_Exit(5);
    });
  return true;
}();

// The peers a test has started so far, counted the same way in the test
// and in each peer's process, from zero at every test's start (a repeated
// test's too).
class PeerCount : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo&) override { started = 0; }
  int started = 0;
};

PeerCount* const peerCount = [] {
  auto* count = new PeerCount;  // the listener list owns it
  ::testing::UnitTest::GetInstance()->listeners().Append(count);
  return count;
}();

int NextPeerIndex() { return peerCount->started++; }

// The benchmark that starts peers now, in a benchmark program.
std::string& RunningBenchmark() {
  static std::string name;
  return name;
}

std::string SelfPath() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("/proc/self/exe");
}

std::string Describe(Halvex::NetMessage* message) {
  using namespace Halvex;
  auto player = [](HvxPlayer* p) { return p ? std::to_string(p->GetID()) + " " + Core::ToStdString(p->GetName()) : "-"; };
  switch (message->type) {
    case kNetSessionHosted: return "hosted";
    case kNetSessionJoined: return "joined";
    case kNetPlayerJoinRequest: return "ask " + Core::ToStdString(static_cast<NetPlayerMessage*>(message)->player->GetName());
    case kNetJoinReply: {
      const std::uint8_t* at = static_cast<NetDataMessage*>(message)->data;
      const auto code = static_cast<std::int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::uint32_t>(at[3]) << 24);
      return "reply " + std::to_string(code);
    }
    case kNetPlayerAdded: return "added " + player(static_cast<NetPlayerMessage*>(message)->player);
    case kNetPlayerRemoved: return "removed " + player(static_cast<NetPlayerMessage*>(message)->player);
    case kNetText: {
      auto* text = static_cast<NetTextMessage*>(message);
      return "text " + std::to_string(text->sender ? text->sender->GetID() : 0) + " " + Core::ToStdString(text->text);
    }
    case kNetData: {
      auto* data = static_cast<NetDataMessage*>(message);
      return "data " + std::to_string(data->sender ? data->sender->GetID() : 0) + " " + std::to_string(data->value) +
             " " + std::to_string(data->size);
    }
    case kNetSessionLost: return "lost";
    default: return "other";
  }
}

}  // namespace

std::size_t Journal::Count(const std::string& line) const {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

Journal& Log() {
  static Journal journal;
  return journal;
}

bool RecordMessage(Halvex::NetMessage* message) {
  const std::string line = Describe(message);
  Log().lines.push_back(line);
  if (message->type == Halvex::kNetSessionLost && Log().net && !Log().net->IsServer()) Log().net->ListenForBroadcasts();
  if (message->type == Halvex::kNetPlayerJoinRequest) return line.rfind("ask refuse", 0) != 0;
  return true;
}

void Channel::Send(const std::string& line) {
  const std::string framed = line + "\n";
  std::size_t done = 0;
  while (done < framed.size()) {
    const ssize_t wrote = ::write(writeFd, framed.data() + done, framed.size() - done);
    if (wrote <= 0) return;  // the other side has gone
    done += static_cast<std::size_t>(wrote);
  }
}

bool Channel::Poll(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    if (closed_) return false;
    char chunk[512];
    const ssize_t got = ::read(readFd, chunk, sizeof chunk);
    if (got == 0) closed_ = true;
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

Peer::Peer(const std::function<int(Channel&)>& body) {
  ::signal(SIGPIPE, SIG_IGN);
  const int index = NextPeerIndex();
  if (const PeerRole& role = ThisProcessRole(); role.index >= 0) {
    // This process was started to be one peer of the test: earlier ones
    // stay unstarted here, and this one's body is all it runs.
    if (index != role.index) return;
    Log() = {};  // the peer's game has been told nothing yet
    Channel own;
    own.readFd = role.readFd;
    own.writeFd = role.writeFd;
    ::fcntl(own.readFd, F_SETFL, O_NONBLOCK);
    const int code = body(own);
    ::_exit(code);
  }
  int toPeer[2];
  int fromPeer[2];
  if (::pipe(toPeer) != 0) return;
  if (::pipe(fromPeer) != 0) {
    ::close(toPeer[0]);
    ::close(toPeer[1]);
    return;
  }
  // The peer inherits only its own two ends; this process's ends are
  // closed in every program it starts, so that a peer's end of the pipe
  // closes when the test's side lets go of it.
  ::fcntl(toPeer[1], F_SETFD, FD_CLOEXEC);
  ::fcntl(fromPeer[0], F_SETFD, FD_CLOEXEC);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  HalvexTest::SpawnRequest request;
  request.program = SelfPath();
  if (test) {
    request.arguments = {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  } else if (!RunningBenchmark().empty()) {
    // The name as registered, before what the library adds (its
    // arguments' options: "/min_time:2.000", "/real_time").
    request.arguments = {"--benchmark_filter=^" + RunningBenchmark() + "(/|$)"};
  } else {
    std::fprintf(stderr, "a peer started outside a test, and no benchmark named itself\n");
    for (int fd : {toPeer[0], toPeer[1], fromPeer[0], fromPeer[1]}) ::close(fd);
    return;
  }
  // The child runs the one test, whatever this run was asked to repeat,
  // shuffle or write results to.
  request.dropPrefixes = {"GTEST_"};
  request.environment = {std::string(kRoleVariable) + "=" + std::to_string(index) + " " + std::to_string(toPeer[0]) +
                             " " + std::to_string(fromPeer[1]),
                         NetTest::TestPortsForChild()};
  request.quietOutput = true;  // GoogleTest's lines for the test's prelude
  pid = HalvexTest::Spawn(request);
  // The peer's waits for a core stretch the test's waits on it.
  if (pid > 0) NetTest::WatchProcess(pid);
  ::close(toPeer[0]);
  ::close(fromPeer[1]);
  channel.readFd = fromPeer[0];
  channel.writeFd = toPeer[1];
  ::fcntl(channel.readFd, F_SETFL, O_NONBLOCK);
}

void BenchmarkStartsPeers(const std::string& benchmarkName) {
  RunningBenchmark() = benchmarkName;
  peerCount->started = 0;
}

Peer::~Peer() {
  if (pid > 0 && status == -1) Finish();
  for (int fd : {channel.readFd, channel.writeFd})
    if (fd >= 0) ::close(fd);
}

void Peer::Drain() {
  std::string line;
  while (channel.Poll(line)) lines.push_back(line);
}

bool Peer::Said(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

bool Peer::SaidWithPrefix(const std::string& prefix, std::string& rest) const {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) != 0) continue;
    rest = line.substr(prefix.size());
    return true;
  }
  return false;
}

int Peer::Finish(int timeoutMs) {
  if (pid <= 0) return -1;
  if (status != -1) return status;
  Tell("quit");
  // The peer's end of the pipe closes when it exits.
  NetTest::WaitBound bound(timeoutMs);
  while (!channel.Closed() && !bound.Over()) {
    pollfd entry{channel.readFd, POLLIN, 0};
    ::poll(&entry, 1, 50);
    Drain();
  }
  if (!channel.Closed()) ::kill(pid, SIGKILL);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  NetTest::ForgetProcess(pid);
  status = channel.Closed() && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return status;
}

bool RunUntil(Halvex::HvxNet* net, const std::vector<Peer*>& peers, const std::function<bool()>& done,
              int timeoutMs, float frame) {
  NetTest::WaitBound bound(timeoutMs);
  for (;;) {
    if (net) {
      net->ResetRemoteKeyboards(frame);
      net->Update(frame);
    }
    std::vector<pollfd> entries;
    for (Peer* peer : peers) {
      peer->Drain();
      entries.push_back(pollfd{peer->channel.readFd, POLLIN, 0});
    }
    if (done()) return true;
    if (bound.Over()) {
      // What each peer said helps to see why the condition never held.
      for (std::size_t i = 0; i < peers.size(); ++i)
        for (const std::string& line : peers[i]->lines) std::printf("peer %zu: %s\n", i, line.c_str());
      for (const std::string& line : Log().lines) std::printf("this process: %s\n", line.c_str());
      std::printf("%s", NetTest::DescribeProcesses().c_str());
      return false;
    }
    // Waits for a peer's next line, briefly, so that a test without a
    // network object of its own does not spin.
    if (!entries.empty()) ::poll(entries.data(), entries.size(), 1);
  }
}

namespace {
// A whole pass, then frames until every event queued is taken in; what
// the pass queued besides its marker's events.
bool PassAndTakeIn(Halvex::HvxNet& net, const std::vector<Peer*>& peers, const std::function<void()>& everyFrame,
                   float frame, std::size_t& queuedByThePass) {
  Network::Hvx_Session* session = net.GetSessionForTesting();
  if (!session || !NetTest::AWholeSelectPass(session)) return false;
  const std::size_t queued = session->GetDispatcher().GetQueuedCount();
  queuedByThePass = queued > NetTest::kPassMarkerEvents ? queued - NetTest::kPassMarkerEvents : 0;
  return RunUntil(&net, peers, [&] {
    if (everyFrame) everyFrame();
    return session->GetDispatcher().GetQueuedCount() == 0;
  }, kPeerWaitMs, frame);
}
}  // namespace

bool RunThroughAPass(Halvex::HvxNet& net, const std::vector<Peer*>& peers, const std::function<void()>& everyFrame,
                     float frame) {
  std::size_t queued = 0;
  return PassAndTakeIn(net, peers, everyFrame, frame, queued);
}

bool RunUntilQuiet(Halvex::HvxNet& net, const std::vector<Peer*>& peers, const std::function<void()>& everyFrame,
                   float frame) {
  // A round that found events queued besides the marker's goes again (the
  // first may find some from before it): quiet is a whole pass that read
  // nothing. The bound only guards against a sender that never stops.
  NetTest::WaitBound bound(kPeerWaitMs);
  for (;;) {
    std::size_t queued = 0;
    if (!PassAndTakeIn(net, peers, everyFrame, frame, queued)) return false;
    if (queued == 0) return true;
    if (bound.Over()) return false;
  }
}

int Serve(Halvex::HvxNet& net, Channel& channel, const std::function<void(const std::string&)>& onCommand,
          const std::function<void()>& everyFrame) {
  std::string command;
  bool quit = false;
  while (!quit) {
    net.ResetRemoteKeyboards(kFrame);
    net.Update(kFrame);
    Journal& log = Log();
    for (; log.forwarded < log.lines.size(); ++log.forwarded) channel.Send("j " + log.lines[log.forwarded]);
    if (everyFrame) everyFrame();
    while (!quit && channel.Poll(command)) {
      if (command == "quit")
        quit = true;
      else
        onCommand(command);
    }
    if (channel.Closed()) quit = true;
    if (net.IsRegistered()) continue;
    // A peer that has shut its network object down still answers the test.
    pollfd entry{channel.readFd, POLLIN, 0};
    ::poll(&entry, 1, 1);
  }
  net.NetworkShutdown();
  return PAL::GetLoopbackGuardRefusals() == 0 ? 0 : 3;
}

std::uint32_t RawJoin(int port, const std::string& name, PAL::Socket& connection) {
  connection = NetTest::RawConnect(port);
  return RawJoinOn(connection, name);
}

std::uint32_t RawJoinOn(const PAL::Socket& connection, const std::string& name) {
  if (!NetTest::RawWrite(connection, RawJoinRequest(name))) return 0;
  const std::int32_t code = RawJoinReply(connection);
  return code > 0 ? static_cast<std::uint32_t>(code) : 0;
}

std::string RawJoinRequest(const std::string& name) {
  std::vector<std::uint8_t> request;
  Halvex::Internal::PutText(request, "");
  Halvex::Internal::WritePlayerRecord(request, 0, false, Network::NetAddress("127.0.0.1", 1), Core::ToCoreString(name));
  return NetTest::Framed(static_cast<std::uint32_t>(Halvex::HvxNet::MessageId::JoinRequest),
                         std::string(request.begin(), request.end()));
}

std::int32_t RawJoinReply(const PAL::Socket& connection) {
  // The reply comes first: its kind, its length, then the code.
  std::uint8_t reply[12];
  std::size_t got = 0;
  while (got < sizeof reply && NetTest::WaitReady(connection.Get(), PAL::NetReadable, kPeerWaitMs) > 0) {
    const ssize_t n = PAL::NetReceive(connection.Get(), reply + got, sizeof reply - got, true);
    if (n <= 0) return 0;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof reply || reply[0] != static_cast<std::uint8_t>(Halvex::HvxNet::MessageId::JoinReply)) return 0;
  return static_cast<std::int32_t>(reply[8] | reply[9] << 8 | reply[10] << 16 |
                                   static_cast<std::uint32_t>(reply[11]) << 24);
}

bool StartHost(Halvex::HvxNet& net, std::uint16_t broadcastPort, const std::string& password,
               std::uint32_t maxPlayers, const std::string& session, const std::string& networkId) {
  Log().net = &net;
  net.SetHostAddress(Network::NetAddress("127.0.0.1", 0));
  net.networkID = Core::ToCoreString(networkId);
  return net.Start(true, &RecordMessage, Core::ToCoreString(session), Core::ToCoreString(password), 5, 3, 60,
                   broadcastPort, 0) &&
         net.HostSession("host", maxPlayers, 1, 0.05f);
}

bool StartClient(Halvex::HvxNet& net, std::uint16_t broadcastPort, const std::string& networkId) {
  Log().net = &net;
  net.networkID = Core::ToCoreString(networkId);
  net.SetJoinTimeout(kJoinWaitMs);
  return net.Start(false, &RecordMessage, "", "", 5, 3, 60, broadcastPort, 0);
}

}  // namespace NetApiTest
