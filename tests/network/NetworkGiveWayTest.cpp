// Who gives way to a newcomer at the cap of a session that keeps the
// connections of peers that join, with peers on several loopback addresses.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace give_way_test {

using namespace NetTest;
using Network::Hvx_Session;
using Network::NetAddress;

// Who gives way to a newcomer when every slot of a session that keeps
// connections is taken. Peers are told apart by their address, 127.0.0.<host>;
// the connections that hold the slots (as many as the cap) are accepted in
// the order given, then the newcomers one after the other. Connections are
// numbered in the order accepted, the newcomers after the holders.
struct Holder {
  int host;
  bool kept;     // kept by the owner
  bool overdue;  // accepted more than the keep deadline before the others
  bool asks = false;  // has asked to be kept (the session has its request), not answered
};

// The kind of message with which the peers ask to be kept.
constexpr std::uint32_t kAsk = 5;

class GiveWaySession : public NetworkTest {
protected:
  // Fills every slot with the holders, in the order given.
  void Fill(const std::vector<Holder>& holders) {
    server = NewSession("server");
    server->SetMaxConnections(static_cast<std::uint32_t>(holders.size()));
    const bool anyOverdue = std::any_of(holders.begin(), holders.end(), [](const Holder& h) { return h.overdue; });
    // Nothing becomes overdue where the case has none, however slowly this
    // runs. Where it has some, the others may become overdue too on a slow
    // run, after them: the first of those past the deadline is the same.
    constexpr std::uint32_t kShortDeadlineMs = 200;
    server->SetKeepDeadline(anyOverdue ? kShortDeadlineMs : 3600000);
    server->SetKeepRequestKind(kAsk);
    ASSERT_TRUE(server->Host(Loopback(port), 16));
    bool sleptPastDeadline = false;
    for (const Holder& holder : holders) {
      if (!holder.overdue && anyOverdue && !sleptPastDeadline) {
        // Every accept so far was seen, so each of them is older than this.
        std::this_thread::sleep_for(std::chrono::milliseconds(kShortDeadlineMs + 50));
        sleptPastDeadline = true;
      }
      ASSERT_NO_FATAL_FAILURE(Open(holder.host));
      ASSERT_TRUE(PumpUntil({server}, [&] { return AcceptedCount() == accepted.size() + 1; }));
      accepted.push_back(Recorder::Get().OfKind(Network::ConnectionAccepted, server).back().address);
      if (holder.kept) {
        ASSERT_TRUE(server->KeepConnection(Network::kHostSocketId, accepted.back(), true));
      }
      if (holder.asks) {
        ASSERT_NO_FATAL_FAILURE(Ask(accepted.size() - 1, "ask"));
      }
    }
    ASSERT_EQ(server->GetConnectionCount(Network::kHostSocketId), holders.size());
  }
  // A newcomer from 127.0.0.<host>: the number of the connection that gave
  // way to it, -1 when it was turned away.
  void Arrive(int host, int& givesWay) {
    const std::uint64_t refused = server->GetRefusedConnections();
    const std::size_t closed = Recorder::Get().Count(Network::ConnectionClosed, server);
    ASSERT_NO_FATAL_FAILURE(Open(host));
    ASSERT_TRUE(PumpUntil({server}, [&] {
      const bool tookASlot = AcceptedCount() == accepted.size() + 1 &&
                             Recorder::Get().Count(Network::ConnectionClosed, server) > closed;
      return server->GetRefusedConnections() > refused || tookASlot;
    }));
    if (server->GetRefusedConnections() > refused) {
      givesWay = -1;
      return;
    }
    accepted.push_back(Recorder::Get().OfKind(Network::ConnectionAccepted, server).back().address);
    const NetAddress gone = Recorder::Get().OfKind(Network::ConnectionClosed, server).back().address;
    givesWay = static_cast<int>(std::find(accepted.begin(), accepted.end(), gone) - accepted.begin());
    ASSERT_EQ(Recorder::Get().Count(Network::ConnectionClosed, server), closed + 1);
  }
  // Connection i asks to be kept (saying what), and the session has the
  // request: its owner was handed it.
  void Ask(std::size_t i, const std::string& what) {
    ASSERT_TRUE(RawWrite(peers[i], Framed(kAsk, what)));
    ASSERT_TRUE(PumpUntil({server}, [&] { return Heard(i, kAsk, what); })) << "connection " << i << " asked";
  }
  bool Heard(std::size_t i, std::uint32_t kind, const std::string& said) {
    for (const Recorded& event : Recorder::Get().OfKind(Network::DataReceived, server))
      if (event.messageKind == kind && event.payload == said && event.address == accepted[i]) return true;
    return false;
  }
  // The kept ones are all still there, and heard.
  void ExpectKeptHeard(const std::vector<Holder>& holders) {
    for (std::size_t i = 0; i < holders.size(); ++i) {
      if (!holders[i].kept) continue;
      const std::string said = "kept " + std::to_string(i);
      ASSERT_TRUE(RawWrite(peers[i], Framed(9, said)));
      EXPECT_TRUE(PumpUntil({server}, [&] {
        for (const Recorded& event : Recorder::Get().OfKind(Network::DataReceived, server))
          if (event.payload == said) return event.address == accepted[i];
        return false;
      })) << said;
    }
  }

  const int port = TestPort(21113);
  Hvx_Session* server = nullptr;
  std::vector<PAL::Socket> peers;    // by the order opened
  std::vector<NetAddress> accepted;  // by connection number

private:
  void Open(int host) {
    peers.push_back(RawConnectFrom(host, port));
    ASSERT_TRUE(peers.back().IsValid());
  }
  std::size_t AcceptedCount() { return Recorder::Get().Count(Network::ConnectionAccepted, server); }
};

struct GiveWayCase {
  const char* name;
  std::vector<Holder> holders;
  std::vector<int> newcomers;  // their hosts
  std::vector<int> givesWay;   // for each newcomer, the connection that gave way to it; -1: the newcomer is turned away
};
void PrintTo(const GiveWayCase& c, std::ostream* out) { *out << c.name; }

class GiveWay : public GiveWaySession, public ::testing::WithParamInterface<GiveWayCase> {};

TEST_P(GiveWay, ANewcomerIsTurnedAwayOnlyWhenEverySlotIsKept) {
  const GiveWayCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Fill(c.holders));
  for (std::size_t i = 0; i < c.newcomers.size(); ++i) {
    SCOPED_TRACE("newcomer " + std::to_string(i));
    int givesWay = -2;
    ASSERT_NO_FATAL_FAILURE(Arrive(c.newcomers[i], givesWay));
    if (givesWay == -1) {
      EXPECT_EQ(c.givesWay[i], -1) << "the newcomer was turned away";
      continue;
    }
    EXPECT_EQ(givesWay, c.givesWay[i]) << "the connection that gave way";
    EXPECT_EQ(server->GetConnectionCount(Network::kHostSocketId), c.holders.size());
  }
  ASSERT_NO_FATAL_FAILURE(ExpectKeptHeard(c.holders));
}

INSTANTIATE_TEST_SUITE_P(
    KeepDeadline, GiveWay,
    ::testing::Values(
        // None overdue: the longest-waiting of the address that holds the
        // most, though another address's waited longer.
        GiveWayCase{"TheAddressHoldingTheMost", {{2, true, false}, {2, false, false}, {3, false, false}, {3, false, false}},
                    {4}, {2}},
        // Past the deadline first, though another address holds more.
        GiveWayCase{"OverdueFirst", {{2, false, true}, {3, false, false}, {3, false, false}, {2, true, false}}, {4}, {0}},
        // The newcomer counts with its own address.
        GiveWayCase{"TheNewcomersOwnAddress", {{2, true, false}, {2, false, false}, {3, false, false}, {4, false, false}},
                    {3}, {2}},
        // Addresses holding as many: the longest-waiting of them.
        GiveWayCase{"ATie", {{2, true, false}, {3, false, false}, {4, false, false}, {2, false, false}}, {5}, {1}},
        // Kept connections never give way: only now is a newcomer turned away.
        GiveWayCase{"EverySlotKept", {{2, true, false}, {3, true, false}, {4, true, false}}, {5}, {-1}},
        // A connection whose request to be kept waits for its owner's answer
        // holds its slot as a kept one does: without it, the newcomer's own
        // address (holding as many, and longer) would have given way.
        GiveWayCase{"ARequestWaitingForItsAnswer",
                    {{2, true, false}, {2, false, false, true}, {3, false, false}, {3, false, false}}, {2}, {2}},
        // Past the deadline, but asking: the deadline no longer applies.
        GiveWayCase{"OverdueWithARequestWaiting",
                    {{2, false, true, true}, {3, false, false}, {3, false, false}, {2, true, false}}, {4}, {1}},
        // Kept or asking, every one: the newcomer is turned away.
        GiveWayCase{"EverySlotKeptOrAsking", {{2, true, false}, {3, false, false, true}, {4, false, false, true}}, {5},
                    {-1}},
        // One address goes in the order accepted: a newcomer (4) stays until
        // its address has opened as many connections as there are slots
        // not kept.
        GiveWayCase{"OneAddress", {{2, true, false}, {2, false, false}, {2, false, false}, {2, false, false}},
                    {2, 2, 2, 2}, {1, 2, 3, 4}},
        // An address that holds more replaces only its own: the newcomer
        // from 127.0.0.4 (connection 4) stays however many more come.
        GiveWayCase{"AnotherAddressReplacesItsOwn",
                    {{2, true, false}, {3, false, false}, {3, false, false}, {3, false, false}},
                    {4, 3, 3, 3, 3, 3}, {1, 2, 3, 5, 6, 7}}),
    [](const ::testing::TestParamInfo<GiveWayCase>& info) { return std::string(info.param.name); });

// How many later connections a newcomer outlasts, whatever their addresses:
// the holders fill every slot in the order given, the newcomer comes from
// 127.0.0.1 (and may be one of the players behind it; it has not joined
// yet), then later connections from the hosts given, taken in turn, until
// the newcomer is the one that gives way. Counted one connection at a time.
// With U slots not kept, it outlasts U/2 of them (rounded down) before it
// goes: far more, at a real cap, than arrive while a host keeps a join.
struct SurvivalCase {
  const char* name;
  std::vector<Holder> holders;
  std::vector<int> later;  // the hosts of the later connections, in turn
  int outlasts;
};
void PrintTo(const SurvivalCase& c, std::ostream* out) { *out << c.name; }

constexpr int kNewcomerHost = 1;

// count holders, one on each of 127.0.0.<first> onwards.
std::vector<Holder> OneEach(int first, int count) {
  std::vector<Holder> holders;
  for (int i = 0; i < count; ++i) holders.push_back({first + i, false, false});
  return holders;
}
std::vector<Holder> Cat(std::initializer_list<std::vector<Holder>> parts) {
  std::vector<Holder> all;
  for (const std::vector<Holder>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class NewcomerSurvival : public GiveWaySession, public ::testing::WithParamInterface<SurvivalCase> {};

TEST_P(NewcomerSurvival, ANewcomerOutlastsHalfTheSlotsNotKeptInLaterConnections) {
  const SurvivalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Fill(c.holders));
  auto expectNotKept = [&](int givesWay) {
    ASSERT_GE(givesWay, 0) << "a newcomer was turned away";
    if (static_cast<std::size_t>(givesWay) < c.holders.size()) {
      EXPECT_FALSE(c.holders[static_cast<std::size_t>(givesWay)].kept) << "kept connection " << givesWay << " gave way";
    }
  };
  int givesWay = -2;
  ASSERT_NO_FATAL_FAILURE(Arrive(kNewcomerHost, givesWay));
  ASSERT_NO_FATAL_FAILURE(expectNotKept(givesWay));
  const int newcomer = static_cast<int>(c.holders.size());
  // Far more than the newcomer outlasts in any row: a newcomer that stays
  // past them is counted as having outlasted them all.
  const int most = 2 * static_cast<int>(c.holders.size());
  int outlasted = 0;
  for (; outlasted < most; ++outlasted) {
    SCOPED_TRACE("later connection " + std::to_string(outlasted));
    ASSERT_NO_FATAL_FAILURE(Arrive(c.later[static_cast<std::size_t>(outlasted) % c.later.size()], givesWay));
    ASSERT_NO_FATAL_FAILURE(expectNotKept(givesWay));
    if (givesWay == newcomer) break;
    ASSERT_LT(givesWay, newcomer) << "a connection younger than the newcomer gave way first";
  }
  EXPECT_EQ(outlasted, c.outlasts) << "later connections the newcomer outlasted";
  ASSERT_NO_FATAL_FAILURE(ExpectKeptHeard(c.holders));
}

// Each row has a kept connection, a joined player, which never gives way
// (one on the newcomer's own address in the first row); U is 8, 9 in the
// first row.
INSTANTIATE_TEST_SUITE_P(
    KeepDeadline, NewcomerSurvival,
    ::testing::Values(
        // Every other address holds one, and the later connections come from
        // the newcomer's: its address holds the most from the first on.
        SurvivalCase{"EveryOtherAddressHoldingOne", Cat({{{kNewcomerHost, true, false}}, OneEach(10, 9)}),
                     {kNewcomerHost}, 4},
        SurvivalCase{"SeveralAddressesHoldingTwoEach",
                     Cat({{{2, true, false}}, OneEach(10, 4), OneEach(10, 4)}), {kNewcomerHost}, 4},
        // An older connection on the newcomer's address goes first.
        SurvivalCase{"TheNewcomersAddressSharedByAHolder",
                     Cat({{{2, true, false}, {kNewcomerHost, false, false}}, OneEach(10, 7)}), {kNewcomerHost}, 4},
        // Young connections placed on the newcomer's address before it came
        // do not make it go sooner.
        SurvivalCase{"YoungConnectionsPlacedOnTheNewcomersAddressBeforeIt",
                     Cat({{{2, true, false}},
                          OneEach(10, 6),
                          {{kNewcomerHost, false, false}, {kNewcomerHost, false, false}}}),
                     {kNewcomerHost}, 4},
        // Later connections from the newcomer's address and from those of
        // the holders, in turn.
        SurvivalCase{"FromEveryAddressInTurn", Cat({{{2, true, false}}, OneEach(10, 8)}),
                     {kNewcomerHost, 10, 11, 12, 13, 14, 15, 16, 17}, 4}),
    [](const ::testing::TestParamInfo<SurvivalCase>& info) { return std::string(info.param.name); });

// A request to be kept that has reached the host holds its connection's
// slot though the session has not read it yet. The listening socket is
// left unpolled while the newcomer connects and asks at once, and three
// more connect behind it from its address; then all four are taken in
// together, and each of the three finds the newcomer the one to give way
// before anything of it was read. With only the player kept besides, each
// is turned away instead.
TEST_F(GiveWaySession, ARequestNotReadYetHoldsItsSlot) {
  ASSERT_NO_FATAL_FAILURE(Fill({{2, true, false}, {3, false, false}}));
  ASSERT_TRUE(server->SetEventFlags(Network::kHostSocketId, 0));
  ASSERT_TRUE(AWholeSelectPass(server));  // from here the listening socket is not polled
  const std::uint64_t refused = server->GetRefusedConnections();
  PAL::Socket newcomer = RawConnectFrom(kNewcomerHost, port);
  ASSERT_TRUE(newcomer.IsValid());
  ASSERT_TRUE(RawWrite(newcomer, Framed(kAsk, "newcomer")));
  std::vector<PAL::Socket> behind;
  for (int i = 0; i < 3; ++i) {
    behind.push_back(RawConnectFrom(kNewcomerHost, port));
    ASSERT_TRUE(behind.back().IsValid());
  }
  ASSERT_TRUE(server->SetEventFlags(Network::kHostSocketId, Network::PollRead));
  ASSERT_TRUE(PumpUntil({server}, [&] { return server->GetRefusedConnections() == refused + 3; }))
      << server->GetRefusedConnections() - refused << " of 3 turned away";
  // The holder from 127.0.0.3 gave way to the newcomer, and nobody to the
  // three.
  EXPECT_EQ(server->GetEvictedIdleConnections(), 1u);
  ASSERT_TRUE(PumpThroughAPass({server}));
  const std::vector<Recorded> took = Recorder::Get().OfKind(Network::ConnectionAccepted, server);
  ASSERT_EQ(took.size(), 3u);
  accepted.push_back(took.back().address);
  EXPECT_TRUE(Heard(2, kAsk, "newcomer"));
  peers.push_back(std::move(newcomer));
  ASSERT_TRUE(RawWrite(peers[2], Framed(9, "still here")));
  EXPECT_TRUE(PumpUntil({server}, [&] { return Heard(2, 9, "still here"); })) << "the newcomer's connection ended";
}

// Once its owner has answered a connection's request without keeping it,
// the connection holds its slot no longer, and a second request of it holds
// nothing either.
TEST_F(GiveWaySession, AnAnsweredRequestHoldsNothingAndASecondOneNeither) {
  ASSERT_NO_FATAL_FAILURE(Fill({{2, true, false}, {3, false, false}}));
  int givesWay = -2;
  ASSERT_NO_FATAL_FAILURE(Arrive(kNewcomerHost, givesWay));
  ASSERT_EQ(givesWay, 1);
  ASSERT_NO_FATAL_FAILURE(Ask(2, "first"));
  ASSERT_NO_FATAL_FAILURE(Arrive(3, givesWay));
  EXPECT_EQ(givesWay, -1) << "asking, the newcomer gave way";

  const std::uint64_t number = Recorder::Get().OfKind(Network::ConnectionAccepted, server).back().connection;
  ASSERT_NE(number, 0u);
  ASSERT_TRUE(server->AnswerKeepRequest(Network::kHostSocketId, accepted[2], number));
  ASSERT_NO_FATAL_FAILURE(Ask(2, "second"));
  ASSERT_NO_FATAL_FAILURE(Arrive(3, givesWay));
  EXPECT_EQ(givesWay, 2) << "answered, the newcomer kept its slot";
}

}  // namespace give_way_test
}  // namespace
