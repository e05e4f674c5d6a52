// A join is answered only on a connection the host keeps: a newcomer told
// it joined holds its connection from then on, however many connect after
// it, and one whose connection ended before the host took its join in
// (given way to a later connection at the cap, or closed by its peer) is
// told nothing and joins nobody.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_Session.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFixtureSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_join_keep_test {

using namespace Halvex;

std::string JoinRequest(const std::string& name) {
  std::vector<std::uint8_t> request;
  Internal::PutText(request, "");
  Internal::WritePlayerRecord(request, 0, false, Network::NetAddress("127.0.0.1", 1), Core::ToCoreString(name));
  return NetTest::Framed(static_cast<std::uint32_t>(HvxNet::MessageId::JoinRequest),
                         std::string(request.begin(), request.end()));
}

// How often the game was told that a player of that name was added.
std::size_t AddedNamed(const std::string& name) {
  std::size_t count = 0;
  for (const std::string& line : NetApiTest::Log().lines)
    if (line.rfind("added ", 0) == 0 && line.size() > name.size() &&
        line.compare(line.size() - name.size() - 1, std::string::npos, " " + name) == 0)
      ++count;
  return count;
}

// Reads what the host sent until it closed the connection; false when the
// connection is still open once the wait is over (a guard only).
bool ReadToTheEnd(const PAL::Socket& connection, std::string& received) {
  char buffer[256];
  while (NetTest::WaitReady(connection.Get(), PAL::NetReadable, NetApiTest::kPeerWaitMs) > 0) {
    const ssize_t got = PAL::NetReceive(connection.Get(), buffer, sizeof buffer, true);
    if (got > 0) {
      received.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    return true;  // its end, or its reset
  }
  return false;
}

// Open: everything the host sent is read, and the end has not come.
bool StillOpen(const PAL::Socket& connection) {
  char byte;
  while (PAL::NetReceive(connection.Get(), &byte, 1, true) > 0) {
  }
  return PAL::NetReceive(connection.Get(), &byte, 1, true) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

enum class Ending {
  GivenWay,         // a later connection at the cap takes its slot
  ClosedByItsPeer,  // the newcomer sends its join and closes at once
};

struct EndingCase {
  const char* name;
  Ending ending;
};
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class JoinAfterItsConnectionEnded : public NetApiTest::OnLoopback<::testing::TestWithParam<EndingCase>> {};

// Two slots, one held by a player. The newcomer's join is read, and waits
// for the host's next frame, while its connection ends; the host then takes
// the join in. The newcomer is told nothing and added nowhere, and the
// connection that came next joins and keeps its slot against one more.
TEST_P(JoinAfterItsConnectionEnded, TheNewcomerIsToldNothingAndJoinsNobody) {
  const EndingCase& c = GetParam();
  HvxNet host;
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21180)), "", 8));
  Network::Hvx_Session* session = host.GetSessionForTesting();
  ASSERT_NE(session, nullptr);
  // However slowly this runs, no connection is past its deadline to join:
  // the one that gives way is chosen only because the slots ran out.
  host.SetJoinDeadline(3600000);
  session->SetMaxConnections(2);
  const int port = host.GetServerAddress().GetPort();

  PAL::Socket player;
  std::uint32_t playerId = 0;
  std::thread joining([&] { playerId = NetApiTest::RawJoin(port, "player", player); });
  const bool joined = NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 2; });
  joining.join();
  ASSERT_TRUE(joined);
  ASSERT_NE(playerId, 0u);
  ASSERT_TRUE(NetApiTest::RunUntilQuiet(host, {}));
  ASSERT_EQ(session->GetDispatcher().GetQueuedCount(), 0u);

  // No frame of the host from here until the connection has ended: the
  // newcomer's accept and join (and, closed by its peer, its end) wait in
  // the queue.
  PAL::Socket newcomer = NetTest::RawConnect(port);
  ASSERT_TRUE(NetTest::RawWrite(newcomer, JoinRequest("newcomer")));
  const bool closesItself = c.ending == Ending::ClosedByItsPeer;
  if (closesItself) newcomer.Close();
  const std::size_t waiting = closesItself ? 3 : 2;
  ASSERT_TRUE(NetTest::WaitUntil([&] { return session->GetDispatcher().GetQueuedCount() >= waiting; },
                                     NetApiTest::kPeerWaitMs));
  ASSERT_EQ(session->GetDispatcher().GetQueuedCount(), waiting);
  PAL::Socket next = NetTest::RawConnect(port);
  if (!closesItself) {
    ASSERT_TRUE(NetTest::WaitUntil([&] { return session->GetEvictedIdleConnections() == 1; }, NetApiTest::kPeerWaitMs))
        << "the newcomer never gave way";
  }

  ASSERT_TRUE(NetApiTest::RunUntilQuiet(host, {}));
  EXPECT_EQ(NetApiTest::Log().Count("ask newcomer"), 1u) << "the join was never taken in";
  EXPECT_EQ(AddedNamed("newcomer"), 0u) << "a player was added for a connection that had ended";
  EXPECT_EQ(host.GetPlayers().size(), 2u);
  if (!closesItself) {
    std::string received;
    EXPECT_TRUE(ReadToTheEnd(newcomer, received)) << "the newcomer's connection stayed open";
    EXPECT_EQ(received.size(), 0u) << "the newcomer was answered on a connection given away";
  }

  // The one that came next is told it joined, and stays while another
  // comes at the cap (and is turned away: every slot is a player's).
  std::uint32_t nextId = 0;
  std::thread answering([&] { nextId = NetApiTest::RawJoinOn(next, "next"); });
  const bool nextJoined = NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 3; });
  answering.join();
  ASSERT_TRUE(nextJoined);
  EXPECT_NE(nextId, 0u);
  const std::uint64_t refused = session->GetRefusedConnections();
  PAL::Socket another = NetTest::RawConnect(port);
  ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return session->GetRefusedConnections() == refused + 1; }));
  ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
  EXPECT_TRUE(StillOpen(next)) << "told it joined, then dropped";
  EXPECT_TRUE(StillOpen(player)) << "the player who joined first was dropped";
  EXPECT_NE(host.QueryPlayerByID(nextId), nullptr);
  EXPECT_NE(host.QueryPlayerByID(playerId), nullptr);
  EXPECT_TRUE(host.NetworkShutdown());
}

INSTANTIATE_TEST_SUITE_P(Endings, JoinAfterItsConnectionEnded,
                         ::testing::Values(EndingCase{"GivenWayToALaterConnection", Ending::GivenWay},
                                           EndingCase{"ClosedByItsPeer", Ending::ClosedByItsPeer}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace net_join_keep_test
}  // namespace
