// Flooding peers against a hosted game, every peer in a process of its own
// on loopback: while one client relays 1 KiB texts to everybody as fast as
// it can, or raw peers that never read flood a group of the good players,
// a well-behaved client's texts to another player still come through the
// host at their usual latency.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetWire.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_relay_flood_test {

using namespace Halvex;
using namespace NetApiTest;
using Clock = std::chrono::steady_clock;

// The steady clock is the system's monotonic one, the same in every
// process: a text can carry its sending time to another process.
long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

Network::NetAddress At(int port) {
  Network::NetAddress address("127.0.0.1", 0);
  address.SetPort(static_cast<std::uint16_t>(port));
  return address;
}

// A client peer. Commands: "join <port> <name>" (answers "join ok <id>" or
// "join no"); "flood <ms>" sends 1 KiB texts to everybody for that long, as
// many as its frames take, then says "flooded <n>"; "ping <player id>
// <count> <period ms>" sends that player "t<microseconds>" texts at that
// period, then says "pinged".
std::unique_ptr<Peer> ForkClient(std::uint16_t broadcastPort) {
  return std::make_unique<Peer>([=](Channel& channel) {
    HvxNet::ResetCountersForTesting();
    HvxNet net;
    if (!StartClient(net, broadcastPort)) channel.Send("failed");
    const Core::String filler(std::string(1024, 'f').c_str());
    long long floodUntil = 0;
    long long flooded = 0;
    std::uint32_t pingTo = 0;
    int pingsLeft = 0;
    long long pingPeriod = 0;
    long long nextPing = 0;
    return Serve(
        net, channel,
        [&](const std::string& command) {
          std::istringstream in(command);
          std::string verb;
          in >> verb;
          if (verb == "join") {
            int port = 0;
            std::string name;
            in >> port >> name;
            const bool joined = net.JoinNetworkGame(Core::ToCoreString(name), At(port), "");
            channel.Send(std::string("join ") + (joined ? "ok " + std::to_string(net.GetLocalPlayer()->GetID()) : "no"));
          } else if (verb == "flood") {
            long long ms = 0;
            in >> ms;
            floodUntil = NowUs() + ms * 1000;
          } else if (verb == "ping") {
            long long periodMs = 0;
            in >> pingTo >> pingsLeft >> periodMs;
            pingPeriod = periodMs * 1000;
            nextPing = NowUs();
          }
        },
        [&] {
          const long long now = NowUs();
          if (floodUntil != 0) {
            if (now < floodUntil) {
              for (int i = 0; i < 64; ++i)
                if (net.SendTextMessage(true, filler, false)) ++flooded;
            } else {
              floodUntil = 0;
              channel.Send("flooded " + std::to_string(flooded));
            }
          }
          if (pingsLeft > 0 && now >= nextPing) {
            HvxPlayer* target = net.QueryPlayerByID(pingTo);
            if (target) net.SendTextMessageToPlayer(true, Core::ToCoreString("t" + std::to_string(now)), target, false);
            nextPing += pingPeriod;
            if (--pingsLeft == 0) channel.Send("pinged");
          }
        });
  });
}

// The host peer: says "port <n>" once it hosts; "dropped" answers
// "dropped <relayed messages dropped so far>".
std::unique_ptr<Peer> ForkHost(std::uint16_t broadcastPort, std::uint32_t maxPlayers = 4) {
  return std::make_unique<Peer>([=](Channel& channel) {
    HvxNet::ResetCountersForTesting();
    HvxNet net;
    if (!StartHost(net, broadcastPort, "", maxPlayers)) {
      channel.Send("failed");
      return 1;
    }
    channel.Send("port " + std::to_string(net.GetServerAddress().GetPort()));
    return Serve(net, channel, [&](const std::string& command) {
      if (command == "dropped") channel.Send("dropped " + std::to_string(net.GetRelayDropped()));
    });
  });
}

// Peers written with bare sockets that speak the wire format. Command:
// "flood <port> <player a> <player b> <ms>": each connection joins, makes a
// group of players a and b and sends it 1 KiB texts as fast as the host
// takes them for ms, never reading anything past its join reply; then
// "flooded <texts sent>" (or "join no").
std::unique_ptr<Peer> ForkRawFlooders(int count) {
  return std::make_unique<Peer>([=](Channel& channel) {
    using Bytes = std::vector<std::uint8_t>;
    auto framed = [](HvxNet::MessageId id, const Bytes& payload) {
      return NetTest::Framed(static_cast<std::uint32_t>(id), std::string(payload.begin(), payload.end()));
    };
    auto flood = [&](int port, std::uint32_t a, std::uint32_t b, long long ms) {
      std::vector<PAL::Socket> sockets;
      std::vector<std::string> texts;
      for (int i = 0; i < count; ++i) {
        sockets.emplace_back();
        const std::uint32_t id = RawJoin(port, "raw" + std::to_string(i), sockets.back());
        if (id == 0) return false;
        Bytes group;
        Internal::PutU32(group, id);
        Internal::PutU32(group, 1);
        Internal::PutText(group, "good");
        Internal::PutU32(group, a);
        Internal::PutU32(group, b);
        if (!NetTest::RawWrite(sockets.back(), framed(HvxNet::MessageId::CreateGroup, group))) return false;
        Bytes text;
        Internal::WriteText(text, id, 1, Core::ToCoreString(std::string(1024, 'r')));
        texts.push_back(framed(HvxNet::MessageId::Text, text));
        PAL::NetSetNonBlocking(sockets.back().Get(), true);
      }
      std::vector<std::size_t> offsets(sockets.size(), 0);
      long long sent = 0;
      const long long until = NowUs() + ms * 1000;
      std::vector<PAL::NetPollEntry> entries;
      while (NowUs() < until) {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
          for (;;) {
            const std::string& frame = texts[i];
            const ssize_t n = PAL::NetSendSome(sockets[i].Get(), frame.data() + offsets[i], frame.size() - offsets[i]);
            if (n <= 0) break;
            offsets[i] += static_cast<std::size_t>(n);
            if (offsets[i] == frame.size()) {
              offsets[i] = 0;
              ++sent;
            }
          }
        }
        entries.clear();
        for (const PAL::Socket& socket : sockets) entries.push_back(PAL::NetPollEntry{socket.Get(), PAL::NetWritable, 0});
        PAL::NetPoll(entries.data(), entries.size(), 1);
      }
      channel.Send("flooded " + std::to_string(sent));
      return true;
    };
    std::string command;
    for (;;) {
      pollfd entry{channel.readFd, POLLIN, 0};
      ::poll(&entry, 1, 50);
      if (!channel.Poll(command)) {
        if (channel.Closed()) break;
        continue;
      }
      if (command == "quit") break;
      std::istringstream in(command);
      std::string verb;
      int port = 0;
      std::uint32_t a = 0;
      std::uint32_t b = 0;
      long long ms = 0;
      in >> verb >> port >> a >> b >> ms;
      if (verb == "flood" && !flood(port, a, b, ms)) channel.Send("join no");
    }
    return PAL::GetLoopbackGuardRefusals() == 0 ? 0 : 3;
  });
}

// The value below which the given share of the values lie (1e9 when there
// are none, so that an empty set never passes a bound).
double Quantile(std::vector<double> values, double share) {
  if (values.empty()) return 1e9;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

class RelayFlood : public ::testing::Test {
protected:
  void SetUp() override {
    PAL::ResetLoopbackGuardRefusals();
    Log() = {};
    HvxNet::ResetCountersForTesting();
  }
  void TearDown() override { EXPECT_EQ(PAL::GetLoopbackGuardRefusals(), 0u) << "something left the loopback range"; }

  // The port the host peer listens on ("" when it failed to host).
  static std::string HostPort(Peer& host) {
    std::string port;
    if (!RunUntil(nullptr, {&host}, [&] { return host.SaidWithPrefix("port ", port) || host.Said("failed"); }) ||
        host.Said("failed"))
      return "";
    return port;
  }
  // Has a client peer join the host as name: its player id, 0 when refused.
  static std::uint32_t JoinPeer(Peer& peer, const std::string& port, const std::string& name,
                                const std::vector<Peer*>& peers) {
    std::string id;
    peer.Tell("join " + port + " " + name);
    if (!RunUntil(nullptr, peers, [&] { return peer.SaidWithPrefix("join ", id); }) || id.rfind("ok ", 0) != 0) return 0;
    return static_cast<std::uint32_t>(std::stoul(id.substr(3)));
  }
  // Frames of the receiver until done holds, noting each journal line's
  // arrival time in arrivals as this process's frames see it.
  bool Frames(HvxNet& receiver, const std::vector<Peer*>& peers, const std::function<bool()>& done, int timeoutMs) {
    return RunUntil(&receiver, peers, [&] {
      while (arrivals.size() < Log().lines.size()) arrivals.push_back(NowUs());
      return done();
    }, timeoutMs);
  }
  std::vector<long long> arrivals;

  // The latencies, in ms, of the pings this process heard from sender
  // since journal line from; seen holds each line's arrival time.
  static std::vector<double> Latencies(std::uint32_t sender, std::size_t from, const std::vector<long long>& seen) {
    std::vector<double> out;
    const std::string prefix = "text " + std::to_string(sender) + " t";
    auto& lines = Log().lines;
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (lines[i].rfind(prefix, 0) != 0) continue;
      out.push_back(static_cast<double>(seen[i] - std::stoll(lines[i].substr(prefix.size()))) / 1000.0);
    }
    return out;
  }
};

TEST_F(RelayFlood, AFloodingClientLeavesAGoodClientsRelayLatencyAlone) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21170));
  auto host = ForkHost(broadcastPort);
  auto flooder = ForkClient(static_cast<std::uint16_t>(NetTest::TestPort(21171)));
  auto sender = ForkClient(static_cast<std::uint16_t>(NetTest::TestPort(21172)));
  HvxNet receiver;
  ASSERT_TRUE(StartClient(receiver, static_cast<std::uint16_t>(NetTest::TestPort(21173))));
  std::vector<Peer*> peers = {host.get(), flooder.get(), sender.get()};

  const std::string port = HostPort(*host);
  ASSERT_FALSE(port.empty());
  ASSERT_NE(JoinPeer(*flooder, port, "flooder", peers), 0u);
  const std::uint32_t senderId = JoinPeer(*sender, port, "sender", peers);
  ASSERT_NE(senderId, 0u);
  ASSERT_TRUE(receiver.JoinNetworkGame("receiver", At(std::stoi(port)), ""));
  const std::uint32_t receiverId = receiver.GetLocalPlayer()->GetID();

  auto frames = [&](const std::function<bool()>& done, int timeoutMs) { return Frames(receiver, peers, done, timeoutMs); };
  auto framesFor = [&](int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    frames([&] { return Clock::now() >= until; }, ms + 10000);
  };
  auto pings = [&](int count, const std::string& doneLine, std::size_t& from) {
    from = Log().lines.size();
    const std::size_t said = sender->lines.size();
    sender->Tell("ping " + std::to_string(receiverId) + " " + std::to_string(count) + " 20");
    return frames([&] {
      return std::find(sender->lines.begin() + static_cast<std::ptrdiff_t>(said), sender->lines.end(), doneLine) !=
             sender->lines.end();
    }, 20000);
  };

  // Quiet: 50 pings, one every 20 ms.
  std::size_t from = 0;
  // The last ones on their way: waited for (a starved host relays them late),
  // bounded, and counted below.
  auto heard = [&](std::size_t count, std::size_t since) {
    frames([&] { return Latencies(senderId, since, arrivals).size() >= count; }, 10000);
  };
  ASSERT_TRUE(pings(50, "pinged", from));
  heard(50, from);
  const std::vector<double> quiet = Latencies(senderId, from, arrivals);

  // The flood, 3 s of it, with 100 pings in the middle of it.
  flooder->Tell("flood 3000");
  framesFor(500);  // the flood under way
  ASSERT_TRUE(pings(100, "pinged", from));
  heard(100, from);
  const std::vector<double> flooded = Latencies(senderId, from, arrivals);
  ASSERT_TRUE(frames([&] { std::string n; return flooder->SaidWithPrefix("flooded ", n); }, 20000));
  std::string dropped;
  host->Tell("dropped");
  ASSERT_TRUE(frames([&] { return host->SaidWithPrefix("dropped ", dropped); }, 10000));
  std::string sent;
  flooder->SaidWithPrefix("flooded ", sent);

  const double worst = flooded.empty() ? 0.0 : *std::max_element(flooded.begin(), flooded.end());
  std::printf("relay latency: quiet median %.2f ms (%zu of 50 heard); under a flood of %s 1 KiB texts "
              "(%s dropped by the host) median %.2f ms, worst %.2f ms (%zu of 100 heard)\n",
              Median(quiet), quiet.size(), sent.c_str(), dropped.c_str(), Median(flooded), worst, flooded.size());
  EXPECT_GE(quiet.size(), 45u);
  EXPECT_GE(flooded.size(), 90u) << "the good client's texts must not be the ones dropped";
  // The bound is 50 ms; four times that leaves room for a loaded machine
  // and still catches the half-second stalls of an unshared relay.
  // The share refills with time: a flooder (and a host) starved of a core
  // under the sanitizers may well stay within it.
  if (kTimingsMeaningful) {
    EXPECT_LT(Median(flooded), 200.0);
    EXPECT_GT(std::stoull(dropped), 0u) << "the flooder went past its share";
  }

  receiver.NetworkShutdown();
  for (Peer* peer : peers) EXPECT_EQ(peer->Finish(), 0);
}

// Six raw peers that never read flood a group of the two good players for
// 10 s: the host takes turns between its connections, so the good sender's
// texts wait behind one message of each flooder at most, and every one of
// them arrives.
TEST_F(RelayFlood, RawPeersThatNeverReadDoNotHoldUpAGoodClientsTexts) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21174));
  auto host = ForkHost(broadcastPort, 16);
  auto sender = ForkClient(static_cast<std::uint16_t>(NetTest::TestPort(21175)));
  auto flooders = ForkRawFlooders(6);
  HvxNet receiver;
  ASSERT_TRUE(StartClient(receiver, static_cast<std::uint16_t>(NetTest::TestPort(21176))));
  std::vector<Peer*> peers = {host.get(), sender.get(), flooders.get()};

  const std::string port = HostPort(*host);
  ASSERT_FALSE(port.empty());
  const std::uint32_t senderId = JoinPeer(*sender, port, "sender", peers);
  ASSERT_NE(senderId, 0u);
  ASSERT_TRUE(receiver.JoinNetworkGame("receiver", At(std::stoi(port)), ""));
  const std::uint32_t receiverId = receiver.GetLocalPlayer()->GetID();

  auto frames = [&](const std::function<bool()>& done, int timeoutMs) { return Frames(receiver, peers, done, timeoutMs); };
  flooders->Tell("flood " + port + " " + std::to_string(senderId) + " " + std::to_string(receiverId) + " 10000");
  const auto floodEnds = Clock::now() + std::chrono::milliseconds(10000);
  // A second for the flooders to join and their first bursts to pass, then
  // 400 texts, one every 20 ms, all inside the flood.
  const auto pingsBegin = Clock::now() + std::chrono::milliseconds(1000);
  ASSERT_TRUE(frames([&] { return Clock::now() >= pingsBegin || flooders->Said("join no"); }, 20000));
  ASSERT_FALSE(flooders->Said("join no"));
  const std::size_t from = Log().lines.size();
  sender->Tell("ping " + std::to_string(receiverId) + " 400 20");
  ASSERT_TRUE(frames([&] { return sender->Said("pinged"); }, 30000));
  // Under the sanitizers the figures are only printed, and a starved
  // sender may still be pinging after the flood.
  if (kTimingsMeaningful) EXPECT_LT(Clock::now(), floodEnds) << "the texts were not all sent inside the flood";
  std::string sent;
  ASSERT_TRUE(frames([&] { return flooders->SaidWithPrefix("flooded ", sent); }, 30000));
  frames([&] { return Latencies(senderId, from, arrivals).size() >= 400; }, 2000);
  const std::vector<double> latencies = Latencies(senderId, from, arrivals);
  std::string dropped;
  host->Tell("dropped");
  ASSERT_TRUE(frames([&] { return host->SaidWithPrefix("dropped ", dropped); }, 10000));

  const double worst = latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end());
  const double p99 = Quantile(latencies, 0.99);
  std::printf("relay latency under six raw non-readers (%s 1 KiB texts sent, %s dropped by the host): "
              "median %.2f ms, 99th percentile %.2f ms, worst %.2f ms (%zu of 400 heard)\n",
              sent.c_str(), dropped.c_str(), Median(latencies), p99, worst, latencies.size());
  EXPECT_EQ(latencies.size(), 400u) << "every good text arrives";
  if (kTimingsMeaningful) {
    // A host that served senders by volume held every good text behind the
    // flood: the median and the bulk of the texts show it. The last three
    // of 400 are left out of the bound: on a machine running other test
    // processes beside these nine, a text can wait for a core once or twice
    // whatever the host does (a single worst of 204-261 ms was seen with
    // the median at 20 ms under a load of 30 on 8 cores).
    EXPECT_LE(Median(latencies), 50.0);
    EXPECT_LE(p99, 200.0);
  }
  EXPECT_GT(std::stoull(sent), 1000u) << "the flood reached the host";

  receiver.NetworkShutdown();
  for (Peer* peer : peers) EXPECT_EQ(peer->Finish(), 0);
}

}  // namespace net_relay_flood_test
}  // namespace
