// The network API over loopback, against forked peers (one network object
// may be started per process):
// - HostFrame: the host's per-frame cost (pings, the advertisement, the
//   hand-over of every client's input and texts, the relays) with 0 or 4
//   clients that run at 60 frames a second, each sending its mouse every
//   tick and a text to all every frame;
// - TextThroughput against EngineThroughput: messages of the same size from
//   a forked client into this process, through the whole API (checks,
//   parsing, the game's callback, and the API's per-frame pings and
//   advertisement) and through the network engine alone; only the time
//   spent handing the messages over counts. A text the sender's API refuses
//   (none should be) is counted apart ("refused") and not waited for; texts
//   sent that never arrive end the run ("messages lost").
#include <benchmark/benchmark.h>

#include <poll.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "halvex/net/Halvex_HvxNet.h"
#include "input/Input_Mouse.h"
#include "network/Network_Manager.h"
#include "network/Network_Session.h"
#include "pal/PAL_InputSource.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/network/LoopbackResolverSupport.h"

namespace {

using namespace NetApiTest;


// A mouse that never moves, for clients without a window.
class StillInput : public PAL::InputSource {
public:
  void ReadKeyboard(std::uint8_t down[256]) override { std::fill(down, down + 256, 0); }
  bool IsCapsLockOn() override { return false; }
  bool IsNumLockOn() override { return false; }
  void GetCursorScreenPosition(int& x, int& y) override { x = y = 10; }
  void SetCursorScreenPosition(int, int) override {}
  std::uint32_t GetButtons() override { return PAL::kMouseLeft; }
  void ShowCursor(bool) override {}
  bool IsCursorVisible() override { return true; }
};

const struct Setup {
  Setup() { NetTest::KeepToLoopback(); }
} setup;

// The game's side of a message: admit, take note, nothing else.
std::uint64_t gameMessages = 0;
bool Count(Halvex::NetMessage*) {
  ++gameMessages;
  return true;
}

Network::NetAddress At(int port) {
  Network::NetAddress address("127.0.0.1", 0);
  address.SetPort(static_cast<std::uint16_t>(port));
  return address;
}

constexpr std::uint16_t kBroadcastPort = 22310;
constexpr int kLimitMs = 20000;
const Core::String kText(48, 'x');  // with its header fields, a 57-byte payload

// A peer's answer to "send <n>".
std::string SentLine(int asked, int refused) {
  return "sent " + std::to_string(asked - refused) + " refused " + std::to_string(refused);
}

// A client that waits for "join <port>", then runs frames at 60 a second
// (or as fast as it can when fast), answering "send <n>" with n texts to
// the host's player and "sent <sent> refused <refused>". It answers "joined"
// once it knows the host's player: that record comes with the player list,
// frames after the join's reply, and until then a text to it is refused.
std::unique_ptr<Peer> ForkClient(int index, bool paced, bool chatty) {
  return std::make_unique<Peer>([=](Channel& channel) {
    StillInput input;
    PAL::SetInputSource(&input);
    Halvex::HvxNet::ResetCountersForTesting();
    Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::Create();
    Halvex::HvxNet net;
    net.SetLocalInput(nullptr, mouse.Get());
    net.networkID = "bench";
    if (!net.Start(false, &Count, "", "", 5, 0, 60, static_cast<std::uint16_t>(kBroadcastPort + 1 + index),
                   0))
      return 1;
    std::string command;
    bool joining = false;
    for (;;) {
      mouse->Update();
      net.Update(kFrame);
      if (chatty && net.IsNetworkGame()) net.SendTextMessage(true, "tick", false);
      if (joining && net.QueryPlayerByID(1)) {
        joining = false;
        channel.Send("joined");
      }
      while (channel.Poll(command)) {
        std::istringstream in(command);
        std::string verb;
        int value = 0;
        in >> verb >> value;
        if (verb == "quit") return 0;
        if (verb == "join") {
          if (!net.JoinNetworkGame("c", At(value), "")) return 2;
          joining = true;
        } else if (verb == "send") {
          Halvex::HvxPlayer* host = net.QueryPlayerByID(1);
          int refused = 0;
          for (int i = 0; i < value; ++i) refused += net.SendTextMessageToPlayer(true, kText, host, false) ? 0 : 1;
          channel.Send(SentLine(value, refused));
        }
      }
      if (channel.Closed()) return 0;
      pollfd entry{channel.readFd, POLLIN, 0};
      ::poll(&entry, 1, paced ? 16 : 0);
    }
  });
}

bool Wait(Halvex::HvxNet* net, const std::vector<Peer*>& peers, const std::function<bool()>& done) {
  return RunUntil(net, peers, done, kLimitMs);
}

// How a batch went, as a peer reports it: "sent <sent> refused <refused>".
struct Batch {
  std::uint64_t sent = 0;
  std::uint64_t refused = 0;
};

// Waits (untimed) until the peer has sent its batch; false when it never
// says so.
bool AwaitBatch(Peer& peer, Batch& batch) {
  std::string rest;
  if (!RunUntil(nullptr, {&peer}, [&] { return peer.SaidWithPrefix("sent ", rest); }, kLimitMs)) return false;
  peer.lines.clear();
  std::istringstream in(rest);
  std::string word;
  in >> batch.sent >> word >> batch.refused;
  return !in.fail() && word == "refused";
}

// Hands events over until done, timing only the hand-overs (the waits in
// between, for the sender, are not the receiver's cost); the seconds spent
// handing over, or a negative number after the time limit.
template <class Step, class Done>
double TimedHandOver(Step step, Done done) {
  ::poll(nullptr, 0, 2);  // the select thread queues what has arrived
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMs);
  double seconds = 0.0;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return -1.0;
    const auto begun = std::chrono::steady_clock::now();
    step();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    if (!done()) ::poll(nullptr, 0, 1);  // lets the sender's bytes arrive
  }
  return seconds;
}

void HostFrame(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  BenchmarkStartsPeers("HostFrame/" + std::to_string(clients));
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<Peer*> raw;
  for (int i = 0; i < clients; ++i) {
    peers.push_back(ForkClient(i, true, true));
    raw.push_back(peers.back().get());
  }
  Halvex::HvxNet::ResetCountersForTesting();
  Halvex::HvxNet host;
  host.SetHostAddress(At(0));
  host.networkID = "bench";
  if (!host.Start(true, &Count, "room", "", 5, 0, 60, kBroadcastPort, 0) || !host.HostSession("host", 8, 1, 0.25f)) {
    state.SkipWithError("could not host");
    return;
  }
  for (Peer* peer : raw) peer->Tell("join " + std::to_string(host.GetServerAddress().GetPort()));
  if (!Wait(&host, raw, [&] { return host.GetPlayers().size() == static_cast<std::size_t>(clients) + 1; })) {
    state.SkipWithError("the clients did not join");
    return;
  }
  for (auto _ : state) {
    host.ResetRemoteKeyboards(kFrame);
    host.Update(kFrame);
  }
  state.counters["texts"] = static_cast<double>(host.GetHandledMessages(Halvex::HvxNet::MessageId::Text));
  for (Peer* peer : raw) peer->Finish();
  host.NetworkShutdown();
}
BENCHMARK(HostFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

constexpr int kBatch = 256;

// The iterations of a throughput bench: each has the peer send a batch and
// times the hand-overs (step) until the messages it did send have arrived;
// arrived() counts those so far. Refused sends are counted apart.
template <class Step, class Arrived>
void TimeBatches(benchmark::State& state, Peer& peer, Step step, Arrived arrived) {
  Batch total;
  for (auto _ : state) {
    const std::uint64_t before = arrived();
    peer.Tell("send " + std::to_string(kBatch));
    Batch batch;
    if (!AwaitBatch(peer, batch)) {
      state.SkipWithError("the client did not send");
      return;
    }
    total.sent += batch.sent;
    total.refused += batch.refused;
    const double seconds = TimedHandOver(step, [&] { return arrived() >= before + batch.sent; });
    if (seconds < 0.0) {
      state.SkipWithError("messages lost");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(total.sent));
  state.counters["refused"] = static_cast<double>(total.refused);
  if (total.sent == 0) state.SkipWithError("every message was refused");
}

void TextThroughput(benchmark::State& state) {
  BenchmarkStartsPeers("TextThroughput");
  auto peer = ForkClient(7, false, false);
  Halvex::HvxNet::ResetCountersForTesting();
  Halvex::HvxNet host;
  host.SetHostAddress(At(0));
  if (!host.Start(true, &Count, "room", "", 5, 0, 60, kBroadcastPort, 0) || !host.HostSession("host", 8, 1, 0.25f)) {
    state.SkipWithError("could not host");
    return;
  }
  peer->Tell("join " + std::to_string(host.GetServerAddress().GetPort()));
  if (!Wait(&host, {peer.get()}, [&] { return peer->Said("joined") && host.GetPlayers().size() == 2; })) {
    state.SkipWithError("the client did not join");
    return;
  }
  TimeBatches(
      state, *peer, [&] { host.Update(kFrame); },
      [&] { return host.GetHandledMessages(Halvex::HvxNet::MessageId::Text); });
  peer->Finish();
  host.NetworkShutdown();
}
BENCHMARK(TextThroughput)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40);

std::uint64_t engineReceived = 0;
bool CountReceived(Network::NetworkEvent* event) {
  if (event->kind == Network::DataReceived) ++engineReceived;
  return true;
}

void EngineThroughput(benchmark::State& state) {
  BenchmarkStartsPeers("EngineThroughput");
  // The same payloads from a forked process, through a bare session.
  auto peer = std::make_unique<Peer>([](Channel& channel) {
    Network::Hvx_Network_Manager manager;
    manager.StartWinsock();
    Network::Hvx_Session* session = manager.CreateSession("c", "", false, &CountReceived, 0, false, 0, 1, 1);
    if (!session || !session->OpenSocket(3, Network::SocketStream, At(0), 0, 0)) return 1;
    std::vector<std::uint8_t> payload(8 + kText.size() + 1, 'x');
    Network::NetAddress server;
    std::string command;
    for (;;) {
      pollfd entry{channel.readFd, POLLIN, 0};
      ::poll(&entry, 1, 100);
      while (channel.Poll(command)) {
        std::istringstream in(command);
        std::string verb;
        int value = 0;
        in >> verb >> value;
        if (verb == "quit") return 0;
        if (verb == "join") {
          server = At(value);
          if (!session->Connect(3, server)) return 2;
        } else if (verb == "send") {
          int refused = 0;
          for (int i = 0; i < value; ++i)
            refused += session->Send(3, 10, payload.data(), static_cast<std::uint32_t>(payload.size()), server) ? 0 : 1;
          channel.Send(SentLine(value, refused));
        }
      }
      if (channel.Closed()) return 0;
    }
  });
  Network::Hvx_Network_Manager manager;
  manager.StartWinsock();
  Network::Hvx_Session* server = manager.CreateSession("s", "", false, &CountReceived, 0, false, 0, 1, 1);
  if (!server || !server->Host(At(0), 8)) {
    state.SkipWithError("could not listen");
    return;
  }
  Network::NetAddress address;
  server->GetLocalAddress(Network::kHostSocketId, address);
  peer->Tell("join " + std::to_string(address.GetPort()));
  TimeBatches(
      state, *peer,
      [&] {
        std::uint32_t delivered = 0, waiting = 0;
        server->DeliverEvents(5, 0, delivered, waiting);
      },
      [] { return engineReceived; });
  peer->Finish();
}
BENCHMARK(EngineThroughput)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
