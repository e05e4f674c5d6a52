// Replicated objects at 60 ticks a second:
// - ServerFrame/N: a host on loopback with 4 joined clients (bare sockets
//   that read their datagrams) and N moving replicated objects; one frame
//   is the objects' layer update and the network update, whose tick sends
//   every object's sync to every client. The counter "client_bytes_per_s"
//   is what one client received per second of game time, headers
//   included. N = 0 is the baseline.
// - ClientFrame/N: a client taking one tick of N objects' syncs and running
//   its layer, whose replicas close in on their targets; LocalFrame/N is
//   the same layer with N ordinary objects and no network, the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/net/Internal_NetWire.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/network/LoopbackResolverSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"

namespace {

using namespace Halvex;


// Every address this program uses is on loopback, the host's own too.
const struct Setup {
  Setup() { NetTest::KeepToLoopback(); }
} setup;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kClients = 4;

Core::SmartPtr<Level> MakeLevel(HvxNet& net) {
  Core::SmartPtr<Level> level = new Level();
  level->AddLayer(new Layer(0.0f));
  Internal::Engines().network = &net;
  net.SetLevelForTesting(level.Get());
  net.AddBaseNetObject(new GameObject(), "crate");
  return level;
}

struct RawClient {
  PAL::Socket stream;
  PAL::Socket datagram;
};

void ServerFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  HvxNet::ResetCountersForTesting();
  HvxNet net;
  Core::SmartPtr<Level> level = MakeLevel(net);
  if (!NetApiTest::StartHost(net, 21190, "", kClients + 1)) {
    state.SkipWithError("no host");
    return;
  }
  const int port = net.GetServerAddress().GetPort();
  std::vector<RawClient> clients(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients[i].stream = NetTest::RawConnect(port);
    std::vector<std::uint8_t> request;
    Internal::PutText(request, "");
    Internal::WritePlayerRecord(request, 0, false, Network::NetAddress("127.0.0.1", 1), "c");
    NetTest::RawWrite(clients[i].stream, NetTest::Framed(1, std::string(request.begin(), request.end())));
    // The server sends datagrams to the connection's address: read them there.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(clients[i].stream.Get(), reinterpret_cast<sockaddr*>(&local), &length);
    clients[i].datagram = PAL::Socket(PAL::NetOpenSocket(2));
    PAL::NetBind(clients[i].datagram.Get(), local);
  }
  NetApiTest::RunUntil(&net, {}, [&] { return net.GetPlayers().size() == kClients + 1; });
  std::vector<GameObject*> crates;
  for (int i = 0; i < objects; ++i) {
    GameObject* crate = level->GetLayer(0)->AddNetworkGameObject("crate", nullptr);
    crate->SetName("crate");
    crates.push_back(crate);
  }
  std::uint64_t received = 0;
  char buffer[2048];
  auto drain = [&] {
    for (RawClient& client : clients) {
      for (;;) {
        const ssize_t got = PAL::NetReceive(client.datagram.Get(), buffer, sizeof buffer, true);
        if (got <= 0) break;
        received += static_cast<std::uint64_t>(got);
      }
    }
  };
  drain();
  received = 0;
  std::uint64_t frames = 0;
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f;
    for (GameObject* crate : crates) crate->SetPosition(x, 0.0f);
    level->GetLayer(0)->InternalUpdate(kDt);
    net.Update(kDt);
    ++frames;
    state.PauseTiming();
    drain();
    state.ResumeTiming();
  }
  drain();
  state.counters["client_bytes_per_s"] =
      benchmark::Counter(static_cast<double>(received) / kClients / (static_cast<double>(frames) / 60.0));
  net.NetworkShutdown();
  Internal::Engines() = {};
}
BENCHMARK(ServerFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// One tick of syncs of n objects, as the server writes them.
std::vector<HvxNet::SentMessage> OneTick(int n) {
  HvxNet::ResetCountersForTesting();
  HvxNet server;
  Core::SmartPtr<Level> level = MakeLevel(server);
  server.AttachForTesting(true, nullptr, 2);
  server.KeepSentForTesting(true);
  std::vector<std::uint8_t> request;
  Internal::PutText(request, "");
  Internal::WritePlayerRecord(request, 0, false, Network::NetAddress("127.0.0.1", 1), "c");
  server.HandleMessageForTesting(HvxNet::kServerStreamRole, Network::NetAddress("127.0.0.1", 2001), 1,
                                 request.data(), static_cast<std::uint32_t>(request.size()));
  for (int i = 0; i < n; ++i) level->GetLayer(0)->AddNetworkGameObject("crate", nullptr)->SetPosition(5.0f, 5.0f);
  const Network::NetAddress ann("127.0.0.1", 2001);
  const std::vector<std::uint8_t> asAnn = {2, 0, 0, 0};
  server.HandleMessageForTesting(HvxNet::kServerStreamRole, ann, 16, asAnn.data(), 4);
  server.Update(kDt);
  std::vector<HvxNet::SentMessage> out;
  for (HvxNet::SentMessage& message : server.TakeSentForTesting())
    if (message.id == 13 || message.id == 9) out.push_back(std::move(message));
  server.NetworkShutdown();
  Internal::Engines() = {};
  return out;
}

void ClientFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<HvxNet::SentMessage> tick = OneTick(n);
  HvxNet client;
  Core::SmartPtr<Level> level = MakeLevel(client);
  client.AttachForTesting(false, nullptr, 0);
  const Network::NetAddress server = client.GetServerAddress();
  for (const HvxNet::SentMessage& message : tick)
    if (message.id == 13)
      client.HandleMessageForTesting(HvxNet::kClientStreamRole, server, 13, message.payload.data(),
                                     static_cast<std::uint32_t>(message.payload.size()));
  if (client.GetNetObjectCount() != static_cast<std::size_t>(n)) state.SkipWithError("replicas missing");
  for (auto _ : state) {
    for (const HvxNet::SentMessage& message : tick)
      if (message.id == 9)
        client.HandleMessageForTesting(HvxNet::kClientDatagramRole, server, 9, message.payload.data(),
                                       static_cast<std::uint32_t>(message.payload.size()));
    level->GetLayer(0)->InternalUpdate(kDt);
  }
  client.NetworkShutdown();
  Internal::Engines() = {};
}
BENCHMARK(ClientFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

void LocalFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Core::SmartPtr<Level> level = new Level();
  level->AddLayer(new Layer(0.0f));
  std::vector<GameObject*> objects;
  for (int i = 0; i < n; ++i) {
    auto* object = new GameObject();
    level->GetLayer(0)->AddGameObject(object);
    objects.push_back(object);
  }
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f;
    for (GameObject* object : objects) object->SetPosition(x, 0.0f);
    level->GetLayer(0)->InternalUpdate(kDt);
  }
}
BENCHMARK(LocalFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
