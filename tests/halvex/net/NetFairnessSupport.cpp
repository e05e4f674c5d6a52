#include "tests/halvex/net/NetFairnessSupport.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_Session.h"
#include "pal/PAL_Net.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace NetFairness {

using namespace Halvex;
using namespace NetApiTest;
using Clock = std::chrono::steady_clock;

namespace {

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
// "join no"); "flood" sends 1 KiB texts to everybody, 64 a frame, saying
// "flooding" after its first frame of them, until "stop", then says
// "flooded <n>"; "ping <player id> <count> <period ms>" sends that player
// "t<microseconds>" texts at that period, then says "pinged".
std::unique_ptr<Peer> ForkClient(std::uint16_t broadcastPort) {
  return std::make_unique<Peer>([=](Channel& channel) {
    HvxNet::ResetCountersForTesting();
    HvxNet net;
    if (!StartClient(net, broadcastPort)) channel.Send("failed");
    const Core::String filler(std::string(1024, 'f').c_str());
    bool flooding = false;
    bool saidFlooding = false;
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
            flooding = true;
          } else if (verb == "stop" && flooding) {
            flooding = false;
            channel.Send("flooded " + std::to_string(flooded));
          } else if (verb == "ping") {
            long long periodMs = 0;
            in >> pingTo >> pingsLeft >> periodMs;
            pingPeriod = periodMs * 1000;
            nextPing = NowUs();
          }
        },
        [&] {
          if (flooding) {
            for (int i = 0; i < 64; ++i)
              if (net.SendTextMessage(true, filler, false)) ++flooded;
            if (!saidFlooding) channel.Send("flooding");
            saidFlooding = true;
          }
          const long long now = NowUs();
          if (pingsLeft > 0 && now >= nextPing) {
            HvxPlayer* target = net.QueryPlayerByID(pingTo);
            if (target) net.SendTextMessageToPlayer(true, Core::ToCoreString("t" + std::to_string(now)), target, false);
            nextPing += pingPeriod;
            if (--pingsLeft == 0) channel.Send("pinged");
          }
        });
  });
}

// The host peer: says "port <n>" once it hosts; "counts" answers "counts
// <texts handled> <relayed texts dropped> <most turns waited> <most
// sources>".
std::unique_ptr<Peer> ForkHost(std::uint16_t broadcastPort, std::uint32_t maxPlayers) {
  return std::make_unique<Peer>([=](Channel& channel) {
    HvxNet::ResetCountersForTesting();
    HvxNet net;
    if (!StartHost(net, broadcastPort, "", maxPlayers)) {
      channel.Send("failed");
      return 1;
    }
    channel.Send("port " + std::to_string(net.GetServerAddress().GetPort()));
    return Serve(net, channel, [&](const std::string& command) {
      if (command != "counts") return;
      Network::EventDispatcher& queue = net.GetSessionForTesting()->GetDispatcher();
      channel.Send("counts " + std::to_string(net.GetHandledMessages(HvxNet::MessageId::Text)) + " " +
                   std::to_string(net.GetRelayDropped()) + " " + std::to_string(queue.GetMostTurnsWaited()) + " " +
                   std::to_string(queue.GetMostLanes()));
    });
  });
}

// Peers written with bare sockets that speak the wire format. Command:
// "flood <port> <player a> <player b>": each connection joins, makes a
// group of players a and b, and then they send it 1 KiB texts as fast as
// the host takes them, never reading anything past their join replies,
// saying "flooding" once each has sent its first, until "stop"; then
// "flooded <texts sent>" (or "join no").
std::unique_ptr<Peer> ForkRawFlooders(int count) {
  return std::make_unique<Peer>([=](Channel& channel) {
    using Bytes = std::vector<std::uint8_t>;
    auto framed = [](HvxNet::MessageId id, const Bytes& payload) {
      return NetTest::Framed(static_cast<std::uint32_t>(id), std::string(payload.begin(), payload.end()));
    };
    std::string command;
    auto flood = [&](int port, std::uint32_t a, std::uint32_t b) {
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
      std::vector<long long> sentBy(sockets.size(), 0);
      bool saidFlooding = false;
      std::vector<PAL::NetPollEntry> entries;
      while (!channel.Poll(command) && !channel.Closed()) {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
          for (;;) {
            const std::string& frame = texts[i];
            const ssize_t n = PAL::NetSendSome(sockets[i].Get(), frame.data() + offsets[i], frame.size() - offsets[i]);
            if (n <= 0) break;
            offsets[i] += static_cast<std::size_t>(n);
            if (offsets[i] == frame.size()) {
              offsets[i] = 0;
              ++sentBy[i];
            }
          }
        }
        if (!saidFlooding && std::all_of(sentBy.begin(), sentBy.end(), [](long long n) { return n > 0; })) {
          channel.Send("flooding");
          saidFlooding = true;
        }
        entries.clear();
        for (const PAL::Socket& socket : sockets) entries.push_back(PAL::NetPollEntry{socket.Get(), PAL::NetWritable, 0});
        entries.push_back(PAL::NetPollEntry{channel.readFd, PAL::NetReadable, 0});
        PAL::NetPoll(entries.data(), entries.size(), 1);
      }
      long long sent = 0;
      for (long long n : sentBy) sent += n;
      channel.Send("flooded " + std::to_string(sent));
      return true;
    };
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
      in >> verb >> port >> a >> b;
      if (verb == "flood" && !flood(port, a, b)) channel.Send("join no");
      if (command == "quit") break;  // said instead of "stop"
    }
    return PAL::GetLoopbackGuardRefusals() == 0 ? 0 : 3;
  });
}

// The receiving side of a scenario: frames of the good receiver, noting
// each journal line's arrival time.
class Receiver {
public:
  explicit Receiver(std::vector<Peer*> peers) : peers_(std::move(peers)) {}
  HvxNet net;

  bool Frames(const std::function<bool()>& done, int timeoutMs = kPeerWaitMs) {
    return RunUntil(&net, peers_, [&] {
      while (arrivals_.size() < Log().lines.size()) arrivals_.push_back(NowUs());
      return done();
    }, timeoutMs);
  }
  // The port the host peer listens on ("" when it failed to host).
  std::string HostPort(Peer& host) {
    std::string port;
    if (!Frames([&] { return host.SaidWithPrefix("port ", port) || host.Said("failed"); }) || host.Said("failed"))
      return "";
    return port;
  }
  // Has a client peer join the host: its player id, 0 when refused.
  std::uint32_t JoinPeer(Peer& peer, const std::string& port, const std::string& name) {
    std::string id;
    peer.Tell("join " + port + " " + name);
    if (!Frames([&] { return peer.SaidWithPrefix("join ", id); }) || id.rfind("ok ", 0) != 0) return 0;
    return static_cast<std::uint32_t>(std::stoul(id.substr(3)));
  }
  // The latencies, in ms, of the pings heard from sender since journal
  // line from.
  std::vector<double> Latencies(std::uint32_t sender, std::size_t from) const {
    std::vector<double> out;
    const std::string prefix = "text " + std::to_string(sender) + " t";
    const auto& lines = Log().lines;
    for (std::size_t i = from; i < lines.size() && i < arrivals_.size(); ++i) {
      if (lines[i].rfind(prefix, 0) != 0) continue;
      out.push_back(static_cast<double>(arrivals_[i] - std::stoll(lines[i].substr(prefix.size()))) / 1000.0);
    }
    return out;
  }
  // Has sender ping this receiver count times, one every 20 ms, and waits
  // (bounded) until all are heard: their latencies.
  std::vector<double> Pings(Peer& sender, std::uint32_t senderId, int count, std::string& failure) {
    const std::size_t from = Log().lines.size();
    const std::size_t said = sender.lines.size();
    sender.Tell("ping " + std::to_string(net.GetLocalPlayer()->GetID()) + " " + std::to_string(count) + " 20");
    if (!Frames([&] {
          return std::find(sender.lines.begin() + static_cast<std::ptrdiff_t>(said), sender.lines.end(), "pinged") !=
                 sender.lines.end();
        }))
      failure = "the good client never finished sending";
    // The last ones on their way: waited for (a starved host relays them
    // late), bounded; what never came is counted by the caller.
    Frames([&] { return Latencies(senderId, from).size() >= static_cast<std::size_t>(count); });
    return Latencies(senderId, from);
  }
  // Tells the flooders to stop and asks the host for its counts.
  void Finish(Peer& flooders, Peer& host, Clock::time_point floodBegun, FloodFigures& figures) {
    flooders.Tell("stop");
    std::string sent;
    if (!Frames([&] { return flooders.SaidWithPrefix("flooded ", sent); })) {
      figures.failure = "the flooders never stopped";
      return;
    }
    figures.floodTexts = std::stoull(sent);
    host.Tell("counts");
    std::string counts;
    if (!Frames([&] { return host.SaidWithPrefix("counts ", counts); })) {
      figures.failure = "the host never told its counts";
      return;
    }
    figures.floodSeconds = std::chrono::duration<double>(Clock::now() - floodBegun).count();
    std::istringstream in(counts);
    in >> figures.hostHandledTexts >> figures.hostDropped >> figures.mostTurnsWaited >> figures.mostSources;
  }

private:
  std::vector<Peer*> peers_;
  std::vector<long long> arrivals_;
};

}  // namespace

double Quantile(std::vector<double> values, double share) {
  if (values.empty()) return 1e9;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

double Worst(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

std::uint64_t CoverableTexts(double seconds, std::uint64_t recipients) {
  const double bytes = Internal::RelayShares::kBurstBytes + Internal::RelayShares::kBytesPerSecond * seconds;
  return static_cast<std::uint64_t>(bytes / (1024.0 * static_cast<double>(recipients)));
}

FloodFigures OneFloodingClient(const Ports& ports) {
  FloodFigures figures;
  auto host = ForkHost(static_cast<std::uint16_t>(ports.host), 4);
  auto flooder = ForkClient(static_cast<std::uint16_t>(ports.first));
  auto sender = ForkClient(static_cast<std::uint16_t>(ports.second));
  Receiver receiver({host.get(), flooder.get(), sender.get()});
  auto fail = [&](const std::string& why) {
    figures.failure = why;
    receiver.net.NetworkShutdown();
    return figures;
  };
  if (!StartClient(receiver.net, static_cast<std::uint16_t>(ports.third))) return fail("the receiver did not start");
  const std::string port = receiver.HostPort(*host);
  if (port.empty()) return fail("the host did not start");
  if (receiver.JoinPeer(*flooder, port, "flooder") == 0) return fail("the flooder did not join");
  const std::uint32_t senderId = receiver.JoinPeer(*sender, port, "sender");
  if (senderId == 0) return fail("the sender did not join");
  if (!receiver.net.JoinNetworkGame("receiver", At(std::stoi(port)), "")) return fail("the receiver did not join");

  figures.quietSent = 50;
  figures.quietMs = receiver.Pings(*sender, senderId, 50, figures.failure);
  // The flood runs until every good text of the 100 is heard, however long
  // a loaded machine takes to send them.
  const auto floodBegun = Clock::now();
  flooder->Tell("flood");
  if (!receiver.Frames([&] { return flooder->Said("flooding"); })) return fail("the flood never began");
  figures.floodedSent = 100;
  figures.floodedMs = receiver.Pings(*sender, senderId, 100, figures.failure);
  receiver.Finish(*flooder, *host, floodBegun, figures);

  receiver.net.NetworkShutdown();
  for (Peer* peer : {host.get(), flooder.get(), sender.get()})
    if (peer->Finish() != 0 && figures.failure.empty()) figures.failure = "a peer failed";
  return figures;
}

FloodFigures RawNonReaders(int flooders, const Ports& ports) {
  FloodFigures figures;
  auto host = ForkHost(static_cast<std::uint16_t>(ports.host), 16);
  auto sender = ForkClient(static_cast<std::uint16_t>(ports.first));
  auto raw = ForkRawFlooders(flooders);
  Receiver receiver({host.get(), sender.get(), raw.get()});
  auto fail = [&](const std::string& why) {
    figures.failure = why;
    receiver.net.NetworkShutdown();
    return figures;
  };
  if (!StartClient(receiver.net, static_cast<std::uint16_t>(ports.second))) return fail("the receiver did not start");
  const std::string port = receiver.HostPort(*host);
  if (port.empty()) return fail("the host did not start");
  const std::uint32_t senderId = receiver.JoinPeer(*sender, port, "sender");
  if (senderId == 0) return fail("the sender did not join");
  if (!receiver.net.JoinNetworkGame("receiver", At(std::stoi(port)), "")) return fail("the receiver did not join");
  const std::uint32_t receiverId = receiver.net.GetLocalPlayer()->GetID();

  // The good texts begin once every flooder has sent its first, and the
  // flood lasts until the last of them is heard.
  const auto floodBegun = Clock::now();
  raw->Tell("flood " + port + " " + std::to_string(senderId) + " " + std::to_string(receiverId));
  if (!receiver.Frames([&] { return raw->Said("flooding") || raw->Said("join no"); }) || raw->Said("join no"))
    return fail("the flooders did not join");
  figures.floodedSent = 400;
  figures.floodedMs = receiver.Pings(*sender, senderId, 400, figures.failure);
  receiver.Finish(*raw, *host, floodBegun, figures);

  receiver.net.NetworkShutdown();
  for (Peer* peer : {host.get(), sender.get(), raw.get()})
    if (peer->Finish() != 0 && figures.failure.empty()) figures.failure = "a peer failed";
  return figures;
}

LyingHostFigures ClientOfALyingHost(const Ports& ports) {
  using Id = HvxNet::MessageId;
  LyingHostFigures figures;
  figures.announced = 100000;
  PAL::Socket listener = NetTest::RawListen(ports.host);
  if (!listener.IsValid()) {
    figures.failure = "could not listen";
    return figures;
  }
  HvxNet client;
  if (!StartClient(client, static_cast<std::uint16_t>(ports.first))) {
    figures.failure = "the client did not start";
    return figures;
  }
  const std::uint32_t announced = figures.announced;
  std::atomic<bool> hostGone{false};
  std::atomic<long long> goneAtUs{0};
  std::thread lyingHost([&] {
    PAL::Socket peer = NetTest::RawAccept(listener);
    char buffer[256];
    PAL::NetReceive(peer.Get(), buffer, sizeof buffer, false);
    // The reply goes at once; the announcements follow it.
    const std::string reply = NetTest::Framed(static_cast<std::uint32_t>(Id::JoinReply), std::string("\x05\0\0\0", 4));
    NetTest::RawWrite(peer, reply, kPeerWaitMs);
    std::string out;
    for (std::uint32_t id = 1; id <= announced; ++id) {
      if (id == 5) continue;  // the client's own
      std::vector<std::uint8_t> record;
      Internal::WritePlayerRecord(record, id, id == 1, Network::NetAddress("127.0.0.1", 9),
                                  ("p" + std::to_string(id)).c_str());
      out += NetTest::Framed(static_cast<std::uint32_t>(Id::PlayerInfo), std::string(record.begin(), record.end()));
    }
    NetTest::RawWrite(peer, out, kPeerWaitMs);
    goneAtUs = NowUs();
    hostGone = true;
  });
  client.SetJoinTimeout(kJoinWaitMs);
  if (!client.JoinNetworkGame("ann", Network::NetAddress("127.0.0.1", ports.host), "")) {
    client.NetworkShutdown();
    lyingHost.join();
    figures.failure = "the join was not answered";
    return figures;
  }

  // Every announcement but the client's own, kept or turned away.
  auto takenIn = [&] {
    return client.GetHandledMessages(Id::PlayerInfo) + client.GetDroppedMessages() >= announced - 1;
  };
  // The outer bound only guards against a hang: before the host leaves it
  // may still be building and sending its announcements (slow on a loaded
  // machine under the sanitizers).
  NetTest::WaitBound hangGuard(5 * 60 * 1000);
  std::optional<NetTest::WaitBound> sinceGone;
  std::optional<NetTest::WaitBound> sinceTakenIn;
  auto waitedTooLong = [&] {
    if (hangGuard.Over()) return true;
    if (hostGone.load() && !sinceGone) sinceGone.emplace(kPeerWaitMs);
    return sinceGone && sinceGone->Over();
  };
  // A frame's cost is the processor time its thread spent in it: on a
  // loaded machine the wall clock also counts the time others had the core.
  auto threadMs = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  const std::size_t addedBefore = Log().lines.size();
  while (Log().Count("lost") == 0 && !waitedTooLong()) {
    const double begun = threadMs();
    client.Update(kFrame);
    figures.slowestFrameMs = std::max(figures.slowestFrameMs, threadMs() - begun);
    figures.mostPlayers = std::max(figures.mostPlayers, client.GetPlayers().size());
    // The bound on noticing starts once the host has gone and the client
    // has read everything it sent before going.
    if (!sinceTakenIn && hostGone.load() && takenIn()) sinceTakenIn.emplace(1000);
  }
  if (sinceTakenIn) figures.noticedWithinBound = !sinceTakenIn->Over();
  const long long lostAtUs = NowUs();
  lyingHost.join();
  figures.noticedAfterMs = static_cast<double>(lostAtUs - goneAtUs.load()) / 1000.0;
  figures.playersAfter = client.GetPlayers().size();
  const auto& lines = Log().lines;
  figures.addedNotices = static_cast<std::size_t>(std::count_if(
      lines.begin() + static_cast<std::ptrdiff_t>(std::min(addedBefore, lines.size())), lines.end(),
      [](const std::string& line) { return line.rfind("added ", 0) == 0; }));
  if (Log().Count("lost") != 1) figures.failure = "the host's leaving went unnoticed";
  client.NetworkShutdown();
  return figures;
}

}  // namespace NetFairness
