// Peers that hold slots at a host: connections that flood in, that never
// join, and that replace what they hold. Joined players keep their places
// and newcomers still join.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_Session.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetHostileSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_hostile_slots_test {

using namespace Halvex;
using namespace NetHostile;
using Network::NetAddress;
using Id = HvxNet::MessageId;

using NetApiTest::U32;

// A joined player who says nothing while 300 fresh connections arrive, more
// than the host has slots, keeps its place: each newcomer past the cap takes
// the slot of a connection that joined nobody, none is turned away, and the
// player is still served.
TEST_F(HostileSockets, AQuietPlayerIsKeptWhileFreshConnectionsFloodIn) {
  HvxNet host;
  // The host listens with its player count as backlog: room for the burst
  // of connections below, which would otherwise wait for the system's
  // retries.
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21104)), "", 512));
  Network::Hvx_Session* session = host.GetSessionForTesting();
  ASSERT_NE(session, nullptr);
  const int port = host.GetServerAddress().GetPort();
  PAL::Socket player;
  std::uint32_t playerId = 0;
  std::thread joining([&] { playerId = NetApiTest::RawJoin(port, "quiet", player); });
  const bool joined = NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 2; });
  joining.join();
  ASSERT_TRUE(joined);
  ASSERT_NE(playerId, 0u);

  // One burst, none of it joining: past the cap every newcomer finds each
  // slot taken, by the player or by connections that joined nobody.
  std::vector<PAL::Socket> fresh;
  for (int i = 0; i < 300; ++i) fresh.push_back(NetTest::RawConnect(port));
  constexpr std::uint64_t kPastTheCap = 300 + 1 - Network::Hvx_Session::kDefaultMaxConnections;
  ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, [&] {
    return session->GetRefusedConnections() + session->GetEvictedIdleConnections() >= kPastTheCap;
  }));
  ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
  EXPECT_EQ(session->GetEvictedIdleConnections(), kPastTheCap)
      << "newcomers past the cap that took no unjoined connection's slot";
  EXPECT_EQ(session->GetRefusedConnections(), 0u) << "newcomers turned away while unjoined connections held slots";
  EXPECT_EQ(host.GetPlayers().size(), 2u);
  ASSERT_NE(host.QueryPlayerByID(playerId), nullptr) << "the quiet player was dropped";

  // Still served: its text to the host arrives, and its connection is open.
  const Bytes text = Cat({U32(playerId), U32(HvxNet::kTextToPlayerMark | host.GetLocalPlayer()->GetID()), Text("here")});
  ASSERT_TRUE(NetTest::RawWrite(player, NetTest::Framed(static_cast<std::uint32_t>(Id::Text), std::string(text.begin(), text.end()))));
  const std::string heard = "text " + std::to_string(playerId) + " here";
  EXPECT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return NetApiTest::Log().Count(heard) == 1; }));
  EXPECT_TRUE(StillConnected(player)) << "the player's connection was closed";
  EXPECT_TRUE(host.NetworkShutdown());
}

// Connections that never join, however much they say, hold every slot that
// two players leave free. Past the deadline to join, the deadline decides
// whose slot a newcomer takes: the one that has waited longest past it, the
// only connection of its address, though another address holds every other
// slot (before the deadline, that address would give way). The newcomer
// joins at its first try, the players keep their places, and no other
// connection loses its slot.
TEST_F(HostileSockets, ConnectionsThatNeverJoinCannotLockPlayersOut) {
  HvxNet host;
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21107)), "", 512));
  Network::Hvx_Session* session = host.GetSessionForTesting();
  ASSERT_NE(session, nullptr);
  constexpr std::uint32_t kDeadlineMs = 200;
  host.SetJoinDeadline(kDeadlineMs);
  const int port = host.GetServerAddress().GetPort();

  PAL::Socket players[2];
  std::uint32_t playerIds[2] = {};
  ASSERT_NO_FATAL_FAILURE(JoinRawPlayers(host, port, players, playerIds));

  // Every other slot, the first from 127.0.0.3 and the rest after it from
  // 127.0.0.2 (the players and the newcomer are on 127.0.0.1): each
  // connection says an 8-byte message of a kind nobody knows, once now and
  // once more past the deadline.
  constexpr std::uint32_t kChatty = Network::Hvx_Session::kDefaultMaxConnections - 2;
  const std::string unknown = NetTest::Framed(77, "");
  std::vector<PAL::Socket> chatty;
  std::uint64_t said = host.GetDroppedMessages();
  auto chatter = [&] {
    for (const PAL::Socket& connection : chatty) ASSERT_TRUE(NetTest::RawWrite(connection, unknown));
    said += kChatty;
    ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return host.GetDroppedMessages() >= said; }));
  };
  chatty.push_back(NetTest::RawConnectFrom(3, port));
  ASSERT_TRUE(
      NetApiTest::RunUntil(&host, {}, [&] { return session->GetConnectionCount(HvxNet::kServerStreamRole) == 3u; }));
  for (std::uint32_t i = 1; i < kChatty; ++i) chatty.push_back(NetTest::RawConnectFrom(2, port));
  ASSERT_NO_FATAL_FAILURE(chatter());
  ASSERT_EQ(session->GetConnectionCount(HvxNet::kServerStreamRole), Network::Hvx_Session::kDefaultMaxConnections);
  std::this_thread::sleep_for(std::chrono::milliseconds(kDeadlineMs + 50));
  ASSERT_NO_FATAL_FAILURE(chatter());

  // The join is answered at its first try (the wait is a guard against
  // hanging only); a slot refused would end the newcomer's connection.
  PAL::Socket late;
  std::uint32_t lateId = 0;
  std::atomic<bool> answered{false};
  std::thread joining([&] {
    lateId = NetApiTest::RawJoin(port, "late", late);
    answered = true;
  });
  NetApiTest::RunUntil(&host, {}, [&] { return answered.load(); });
  joining.join();
  EXPECT_NE(lateId, 0u) << "the newcomer was locked out";
  EXPECT_EQ(host.GetPlayers().size(), 4u);
  EXPECT_EQ(session->GetEvictedIdleConnections(), 1u) << "connections that gave their slots to the newcomer";
  EXPECT_LE(session->GetConnectionCount(HvxNet::kServerStreamRole), Network::Hvx_Session::kDefaultMaxConnections);

  // Whose slot it took: the first connection's, and no other's (the host
  // sends none of them anything, so what they read is their end).
  char byte;
  std::vector<std::uint32_t> ended;
  auto reap = [&] {
    for (std::uint32_t i = 0; i < kChatty; ++i) {
      if (!chatty[i].IsValid() || PAL::NetReceive(chatty[i].Get(), &byte, 1, true) != 0) continue;
      ended.push_back(i);
      chatty[i].Close();
    }
    return !ended.empty();
  };
  ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, reap));
  ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
  reap();
  EXPECT_EQ(ended, std::vector<std::uint32_t>{0})
      << "the connections that lost their slots (0: the one longest past its deadline)";

  // The players who joined before are still there, and still connected.
  ExpectPlayersStayed(host, players, playerIds);
  EXPECT_TRUE(host.NetworkShutdown());
}

// Holders on many addresses, one connection each on 127.0.1.x, take every
// slot that two players leave free; then a newcomer comes from 127.0.0.1,
// and more connections come after it while the host runs no frame, one at
// a time, each counted (a whole pass of the host after each). Its join not
// sent yet, the newcomer outlasts half as many later connections from its
// own address as there are slots not held by players. Its join come (read
// by the host, waiting for its frame), it outlasts as many as there are
// such slots, from its own address and from others in turn, and more. Then
// the frame runs: the newcomer joins and stays, and the players keep their
// places.
struct LaterConnectionsCase {
  const char* name;
  bool joinFirst;        // the newcomer's join has come before the later connections
  bool fromOthersToo;    // every other later connection comes from another address
  std::uint32_t shares;  // later connections it outlasts: the slots not kept, times shares / 2
};
void PrintTo(const LaterConnectionsCase& c, std::ostream* out) { *out << c.name; }

class NewcomerAmongHolders : public HostileSockets, public ::testing::WithParamInterface<LaterConnectionsCase> {};

TEST_P(NewcomerAmongHolders, OutlastsTheLaterConnectionsItsRuleHoldsFor) {
  const LaterConnectionsCase& c = GetParam();
  HvxNet host;
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21132)), "", 512));
  Network::Hvx_Session* session = host.GetSessionForTesting();
  ASSERT_NE(session, nullptr);
  // However slowly this runs, no connection is past the deadline to join:
  // only the rule for connections within it decides.
  host.SetJoinDeadline(3600000);
  const int port = host.GetServerAddress().GetPort();

  PAL::Socket players[2];
  std::uint32_t playerIds[2] = {};
  ASSERT_NO_FATAL_FAILURE(JoinRawPlayers(host, port, players, playerIds));

  constexpr std::uint32_t kCap = Network::Hvx_Session::kDefaultMaxConnections;
  constexpr std::uint32_t kNotKept = kCap - 2;
  std::vector<PAL::Socket> holders;
  for (std::uint32_t x = 1; x <= kNotKept; ++x) {
    holders.push_back(NetTest::RawConnectFrom(static_cast<int>(0x100 | x), port));  // 127.0.1.x
    ASSERT_TRUE(holders.back().IsValid());
  }
  ASSERT_TRUE(
      NetApiTest::RunUntil(&host, {}, [&] { return session->GetConnectionCount(HvxNet::kServerStreamRole) == kCap; }));
  ASSERT_TRUE(NetApiTest::RunUntilQuiet(host, {}));

  // From here on no frame runs until the count is done.
  const std::uint64_t evictedBefore = session->GetEvictedIdleConnections();
  std::uint64_t evicted = evictedBefore;
  auto comeAtTheCap = [&](PAL::Socket& socket) {
    ASSERT_TRUE(socket.IsValid());
    ++evicted;
    ASSERT_TRUE(NetTest::WaitUntil([&] { return session->GetEvictedIdleConnections() == evicted; },
                                   NetApiTest::kPeerWaitMs))
        << "a connection at the cap took no one's slot";
    // Its close, when the newcomer gave way, is carried out by then.
    ASSERT_TRUE(NetTest::AWholeSelectPass(session));
  };
  PAL::Socket newcomer = NetTest::RawConnect(port);
  ASSERT_NO_FATAL_FAILURE(comeAtTheCap(newcomer));
  const std::string join = NetApiTest::RawJoinRequest("newcomer");
  if (c.joinFirst) {
    // Its accept, the close of the holder that gave way, and its join.
    const std::size_t queued = session->GetDispatcher().GetQueuedCount();
    ASSERT_TRUE(NetTest::RawWrite(newcomer, join));
    ASSERT_TRUE(NetTest::WaitUntil([&] { return session->GetDispatcher().GetQueuedCount() == queued + 1; },
                                   NetApiTest::kPeerWaitMs))
        << "the host never read the newcomer's join";
  }
  // The host sends it nothing before its frame: what it reads now is its
  // end (a reset, where the host had not read all it sent).
  const std::uint32_t outlasts = kNotKept * c.shares / 2;
  std::vector<PAL::Socket> later;
  std::uint32_t outlasted = 0;
  for (; outlasted < outlasts; ++outlasted) {
    const bool fromAnother = c.fromOthersToo && outlasted % 2 == 1;
    later.push_back(fromAnother ? NetTest::RawConnectFrom(static_cast<int>(0x200 | (outlasted % 250 + 1)), port)
                                : NetTest::RawConnect(port));  // 127.0.2.x, or its own
    ASSERT_NO_FATAL_FAILURE(comeAtTheCap(later.back()));
    if (!StillConnected(newcomer)) break;
    // Those the host has let go are dropped here too: the test holds no
    // more sockets than the host does.
    if (later.size() % 64 == 0)
      later.erase(std::remove_if(later.begin(), later.end(), [](const PAL::Socket& s) { return !StillConnected(s); }),
                  later.end());
  }
  EXPECT_EQ(outlasted, outlasts) << "later connections that the newcomer outlasted";
  EXPECT_EQ(session->GetRefusedConnections(), 0u);
  if (!c.joinFirst) {
    ASSERT_TRUE(NetTest::RawWrite(newcomer, join));
  }

  // Its join is answered with its id, and it stays.
  std::int32_t code = 0;
  std::thread answer([&] { code = NetApiTest::RawJoinReply(newcomer); });
  ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 4; }))
      << "the newcomer's connection ended before its join was answered";
  answer.join();
  ASSERT_GT(code, 0) << "the newcomer's join was refused";
  ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
  EXPECT_NE(host.QueryPlayerByID(static_cast<std::uint32_t>(code)), nullptr) << "the newcomer was dropped";
  EXPECT_TRUE(StillConnected(newcomer)) << "the newcomer's connection was closed";

  // The players who joined before are still there, and still connected.
  ExpectPlayersStayed(host, players, playerIds);
  std::printf("[ measured ] %s: the newcomer outlasted %u of %u later connections; %llu gave way in all\n", c.name,
              outlasted, outlasts, static_cast<unsigned long long>(session->GetEvictedIdleConnections() - evictedBefore));
  EXPECT_TRUE(host.NetworkShutdown());
}

INSTANTIATE_TEST_SUITE_P(
    JoinSentOrNot, NewcomerAmongHolders,
    ::testing::Values(LaterConnectionsCase{"ItsJoinNotSentYetFromItsOwnAddress", false, false, 1},
                      LaterConnectionsCase{"ItsJoinComeFromItsOwnAddressAndOthers", true, true, 2}),
    [](const ::testing::TestParamInfo<LaterConnectionsCase>& info) { return std::string(info.param.name); });

// ---- A peer that holds every free slot and replaces what it holds ---------------------

enum class Replacing {
  BeforeTheDeadline,  // closes each connection just before its deadline and opens another
  AfterTheDeadline,   // opens another just after it, while the old one still holds its slot
  AsFastAsItCan,      // opens one after another, keeping what the host leaves it
};

// A peer of bare sockets, on a thread of its own, from 127.0.0.<host>: it
// keeps every slot the players leave free with connections that never join,
// each saying an 8-byte message of a kind nobody knows as it opens and then
// every few tenths of the deadline, and replaces them. Replacing by age, it
// first opens its connections spread over a deadline, so that their ages are
// as spread as a peer's that has replaced them for a while, and a slot it
// loses (to a newcomer, or to a replacement that came before the host had
// read the close of the one it replaced) it takes again at twice the pace of
// its round. Ages are counted from before each connect, so none is younger
// on the host than here.
class Hoarder {
public:
  using Clock = std::chrono::steady_clock;
  Hoarder(int port, int host, int slots, Replacing replacing, std::chrono::milliseconds deadline)
      : port_(port), host_(host), slots_(slots), replacing_(replacing), deadline_(deadline),
        thread_([this] { Run(); }) {}
  ~Hoarder() { Stop(); }
  Hoarder(const Hoarder&) = delete;
  Hoarder& operator=(const Hoarder&) = delete;
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Makes it open nothing more until Release, once what it had under way is
  // done: a connect returns once the host's system has taken it, so every
  // connection it opened is on its way to the host by then, ahead of any
  // opened after this.
  void Hold() {
    hold_ = true;
    while (!holding_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Release() { hold_ = false; }
  // Every slot was taken, and it has replaced one (as fast as it can: as
  // many as there are slots).
  bool HasReplaced() const {
    const int wanted = slots_ + (replacing_ == Replacing::AsFastAsItCan ? slots_ : 1);
    return connects.load() >= static_cast<std::uint64_t>(wanted);
  }
  std::atomic<std::uint64_t> connects{0};

private:
  struct Held {
    PAL::Socket socket;
    Clock::time_point opened;
  };
  void Open() {
    const Clock::time_point opened = Clock::now();
    PAL::Socket socket = NetTest::RawConnectFrom(host_, port_);
    if (!socket.IsValid()) return;
    PAL::NetSetNonBlocking(socket.Get(), true);
    PAL::NetSendSome(socket.Get(), message_.data(), message_.size());
    held_.push_back(Held{std::move(socket), opened});
    lastOpen_ = opened;
    ++connects;
  }
  // Forgets the connections the host has closed.
  void Reap() {
    for (auto it = held_.begin(); it != held_.end();) {
      char byte;
      const ssize_t got = PAL::NetReceive(it->socket.Get(), &byte, 1, true);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        it = held_.erase(it);
      else
        ++it;
    }
  }
  void Run() {
    // Just before or after: a fiftieth of the deadline.
    const Clock::duration margin = deadline_ / 50;
    const Clock::duration retakeEvery = deadline_ / (2 * slots_);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < slots_ && !stop_; ++i) {
      Open();
      if (replacing_ != Replacing::AsFastAsItCan) std::this_thread::sleep_until(start + deadline_ * (i + 1) / slots_);
    }
    Clock::time_point said = Clock::now();
    std::vector<PAL::Socket> replaced;  // closed once its replacement has come
    while (!stop_) {
      holding_ = hold_.load();
      if (holding_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const Clock::time_point now = Clock::now();
      if (now - said >= deadline_ * 3 / 10) {
        for (Held& held : held_) PAL::NetSendSome(held.socket.Get(), message_.data(), message_.size());
        said = now;
      }
      if (replacing_ == Replacing::AsFastAsItCan) {
        Open();
        Reap();
        // A host that closes none of them: bounded all the same.
        while (held_.size() > 4u * static_cast<std::size_t>(slots_)) held_.pop_front();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const Clock::duration age = held_.empty() ? Clock::duration::zero() : now - held_.front().opened;
      if (replacing_ == Replacing::BeforeTheDeadline && !held_.empty() && age >= deadline_ - margin) {
        held_.pop_front();
        Open();
        continue;
      }
      if (replacing_ == Replacing::AfterTheDeadline && !held_.empty() && age >= deadline_ + margin) {
        replaced.clear();
        replaced.push_back(std::move(held_.front().socket));
        held_.pop_front();
        Open();
        continue;
      }
      Reap();
      if (held_.size() < static_cast<std::size_t>(slots_) && now - lastOpen_ >= retakeEvery) Open();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  const int port_;
  const int host_;
  const int slots_;
  const Replacing replacing_;
  const Clock::duration deadline_;
  const std::string message_ = NetTest::Framed(77, "");
  std::deque<Held> held_;
  Clock::time_point lastOpen_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hold_{false};
  std::atomic<bool> holding_{false};
  std::thread thread_;
};

struct HoarderCase {
  const char* name;
  Replacing replacing;
  int host;  // the hoarder's address, 127.0.0.<host>; the newcomer's is 127.0.0.1
};
void PrintTo(const HoarderCase& c, std::ostream* out) { *out << c.name; }

class HoardedSlots : public HostileSockets, public ::testing::WithParamInterface<HoarderCase> {};

// A peer holds every slot that two players leave free with connections that
// never join and replaces them, at any age: every newcomer joins at its
// first try, and the players stay. The newcomer is the real client, each try
// a fresh one, in a process of its own on 127.0.0.1. Its way to the host,
// from its connect until its join has come, is its own and its machine's
// delay: the hoarder opens nothing meanwhile (a newcomer starved of a core
// for the deadline on that way would be past it, which no rule of the host
// can help). From its join's arrival on, the hoarder goes on at its pace
// while the join waits for the host's frame.
TEST_P(HoardedSlots, EveryNewcomerJoinsAtItsFirstTry) {
  const HoarderCase& c = GetParam();
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21130));
  // Told "join <port> <name>", it joins and says "join ok" or "join no",
  // then leaves.
  NetApiTest::Peer newcomer([&](NetApiTest::Channel& channel) {
    std::string command;
    while (!channel.Closed()) {
      if (!channel.Poll(command)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (command == "quit") break;
      std::istringstream in(command);
      std::string verb, name;
      int at = 0;
      in >> verb >> at >> name;
      HvxNet::ResetCountersForTesting();
      HvxNet client;
      NetAddress server("127.0.0.1", 0);
      server.SetPort(static_cast<std::uint16_t>(at));
      const bool joined = NetApiTest::StartClient(client, broadcastPort) &&
                          client.JoinNetworkGame(Core::ToCoreString(name), server, "");
      channel.Send(joined ? "join ok" : "join no");
      client.NetworkShutdown();
    }
    return PAL::GetLoopbackGuardRefusals() == 0 ? 0 : 3;
  });

  HvxNet host;
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21131)), "", 512));
  Network::Hvx_Session* session = host.GetSessionForTesting();
  ASSERT_NE(session, nullptr);
  // A small cap and a short deadline keep the test short. A newcomer whose
  // join has come holds its slot until the host's frame has answered it,
  // however long that frame takes to come and whatever the hoarder does.
  constexpr std::uint32_t kCap = 16;
  constexpr std::chrono::milliseconds kDeadline{2000};
  session->SetMaxConnections(kCap);
  host.SetJoinDeadline(static_cast<std::uint32_t>(kDeadline.count()));
  const int port = host.GetServerAddress().GetPort();

  PAL::Socket players[2];
  std::uint32_t playerIds[2] = {};
  ASSERT_NO_FATAL_FAILURE(JoinRawPlayers(host, port, players, playerIds, {&newcomer}));

  Hoarder hoarder(port, c.host, static_cast<int>(kCap) - 2, c.replacing, kDeadline);
  ASSERT_TRUE(NetApiTest::RunUntil(&host, {&newcomer}, [&] { return hoarder.HasReplaced(); }));
  const std::uint64_t connectsBefore = hoarder.connects.load();
  const std::uint64_t evictedBefore = session->GetEvictedIdleConnections();
  const std::uint64_t refusedBefore = session->GetRefusedConnections();
  const auto started = Hoarder::Clock::now();

  // Tries at every phase of the hoarder's round: a try every 0.3 deadlines.
  constexpr int kTries = 8;
  int joined = 0;
  auto answers = [&] {
    return std::count_if(newcomer.lines.begin(), newcomer.lines.end(),
                         [](const std::string& line) { return line.rfind("join ", 0) == 0; });
  };
  for (int i = 0; i < kTries; ++i) {
    hoarder.Hold();
    const std::uint64_t asked = session->GetKeepRequests();
    newcomer.Tell("join " + std::to_string(port) + " newcomer" + std::to_string(i));
    ASSERT_TRUE(NetApiTest::RunUntil(&host, {&newcomer},
                                     [&] { return session->GetKeepRequests() > asked || answers() == i + 1; }));
    hoarder.Release();
    ASSERT_TRUE(NetApiTest::RunUntil(&host, {&newcomer}, [&] { return answers() == i + 1; }));
    if (newcomer.lines.back() == "join ok") ++joined;
    const auto next = Hoarder::Clock::now() + kDeadline * 3 / 10;
    NetApiTest::RunUntil(&host, {&newcomer}, [&] { return Hoarder::Clock::now() >= next; });
  }
  const double seconds = std::chrono::duration<double>(Hoarder::Clock::now() - started).count();
  const std::uint64_t connects = hoarder.connects.load() - connectsBefore;
  hoarder.Stop();
  EXPECT_EQ(joined, kTries) << "newcomers turned away";
  EXPECT_GE(session->GetEvictedIdleConnections(), evictedBefore + 1) << "the hoarder never held every slot";
  EXPECT_EQ(session->GetRefusedConnections(), refusedBefore) << "connections turned away while unjoined ones held slots";
  std::printf("[ measured ] %s: %d of %d joined at the first try; the hoarder made %llu connections in %.1f s\n",
              c.name, joined, kTries, static_cast<unsigned long long>(connects), seconds);

  // The players who joined before are still there, and still connected.
  ExpectPlayersStayed(host, players, playerIds);
  EXPECT_EQ(newcomer.Finish(), 0);
  EXPECT_TRUE(host.NetworkShutdown());
}

INSTANTIATE_TEST_SUITE_P(
    Hoarders, HoardedSlots,
    ::testing::Values(HoarderCase{"BeforeTheDeadlineFromTheNewcomersAddress", Replacing::BeforeTheDeadline, 1},
                      HoarderCase{"AfterTheDeadlineFromTheNewcomersAddress", Replacing::AfterTheDeadline, 1},
                      HoarderCase{"AsFastAsItCanFromAnotherAddress", Replacing::AsFastAsItCan, 2}),
    [](const ::testing::TestParamInfo<HoarderCase>& info) { return std::string(info.param.name); });

}  // namespace net_hostile_slots_test
}  // namespace
