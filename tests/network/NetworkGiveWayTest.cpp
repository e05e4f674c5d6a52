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
};
struct GiveWayCase {
  const char* name;
  std::vector<Holder> holders;
  std::vector<int> newcomers;  // their hosts
  std::vector<int> givesWay;   // for each newcomer, the connection that gave way to it; -1: the newcomer is turned away
};
void PrintTo(const GiveWayCase& c, std::ostream* out) { *out << c.name; }

class GiveWay : public NetworkTest, public ::testing::WithParamInterface<GiveWayCase> {};

TEST_P(GiveWay, ANewcomerIsTurnedAwayOnlyWhenEverySlotIsKept) {
  const GiveWayCase& c = GetParam();
  const int port = TestPort(21113);
  Hvx_Session* server = NewSession("server");
  server->SetMaxConnections(static_cast<std::uint32_t>(c.holders.size()));
  const bool anyOverdue = std::any_of(c.holders.begin(), c.holders.end(), [](const Holder& h) { return h.overdue; });
  // Nothing becomes overdue where the case has none, however slowly this
  // runs. Where it has some, the others may become overdue too on a slow
  // run, after them: the first of those past the deadline is the same.
  constexpr std::uint32_t kShortDeadlineMs = 200;
  server->SetKeepDeadline(anyOverdue ? kShortDeadlineMs : 3600000);
  ASSERT_TRUE(server->Host(Loopback(port), 16));

  std::vector<PAL::Socket> peers;
  std::vector<NetAddress> accepted;  // by connection number
  auto connect = [&](int host) {
    peers.push_back(RawConnectFrom(host, port));
    ASSERT_TRUE(peers.back().IsValid());
  };
  auto acceptedCount = [&] { return Recorder::Get().Count(Network::ConnectionAccepted, server); };
  bool sleptPastDeadline = false;
  for (const Holder& holder : c.holders) {
    if (!holder.overdue && anyOverdue && !sleptPastDeadline) {
      // Every accept so far was seen, so each of them is older than this.
      std::this_thread::sleep_for(std::chrono::milliseconds(kShortDeadlineMs + 50));
      sleptPastDeadline = true;
    }
    ASSERT_NO_FATAL_FAILURE(connect(holder.host));
    ASSERT_TRUE(PumpUntil({server}, [&] { return acceptedCount() == accepted.size() + 1; }));
    accepted.push_back(Recorder::Get().OfKind(Network::ConnectionAccepted, server).back().address);
    if (holder.kept) {
      ASSERT_TRUE(server->KeepConnection(Network::kHostSocketId, accepted.back(), true));
    }
  }
  ASSERT_EQ(server->GetConnectionCount(Network::kHostSocketId), c.holders.size());

  for (std::size_t i = 0; i < c.newcomers.size(); ++i) {
    SCOPED_TRACE("newcomer " + std::to_string(i));
    const std::uint64_t refused = server->GetRefusedConnections();
    const std::size_t closed = Recorder::Get().Count(Network::ConnectionClosed, server);
    ASSERT_NO_FATAL_FAILURE(connect(c.newcomers[i]));
    ASSERT_TRUE(PumpUntil({server}, [&] {
      return server->GetRefusedConnections() > refused ||
             (acceptedCount() == accepted.size() + 1 && Recorder::Get().Count(Network::ConnectionClosed, server) > closed);
    }));
    if (server->GetRefusedConnections() > refused) {
      EXPECT_EQ(c.givesWay[i], -1) << "the newcomer was turned away";
      continue;
    }
    accepted.push_back(Recorder::Get().OfKind(Network::ConnectionAccepted, server).back().address);
    const NetAddress gone = Recorder::Get().OfKind(Network::ConnectionClosed, server).back().address;
    const auto at = std::find(accepted.begin(), accepted.end(), gone);
    EXPECT_EQ(at - accepted.begin(), c.givesWay[i]) << "the connection that gave way";
    ASSERT_EQ(Recorder::Get().Count(Network::ConnectionClosed, server), closed + 1);
    EXPECT_EQ(server->GetConnectionCount(Network::kHostSocketId), c.holders.size());
  }
  // The kept ones are all still there, and heard.
  for (std::size_t i = 0; i < c.holders.size(); ++i) {
    if (!c.holders[i].kept) continue;
    const std::string said = "kept " + std::to_string(i);
    ASSERT_TRUE(RawWrite(peers[i], Framed(9, said)));
    EXPECT_TRUE(PumpUntil({server}, [&] {
      for (const Recorded& event : Recorder::Get().OfKind(Network::DataReceived, server))
        if (event.payload == said) return event.address == accepted[i];
      return false;
    })) << said;
  }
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

}  // namespace give_way_test
}  // namespace
