// A join belongs to the connection it came on. From its arrival until the
// host's frame answers it, that connection holds its slot, however many
// connect meanwhile; a newcomer told it joined holds its connection from
// then on. One whose connection ended before the host took its join in is
// told nothing and joins nobody, and nothing done for it reaches a later
// connection from the same address and port.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "network/Network_Session.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFixtureSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_join_keep_test {

using namespace Halvex;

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

// Open: everything the host sent is read (and counted), and the end has
// not come.
bool StillOpen(const PAL::Socket& connection, std::size_t* received = nullptr) {
  char byte;
  while (PAL::NetReceive(connection.Get(), &byte, 1, true) > 0)
    if (received) ++*received;
  return PAL::NetReceive(connection.Get(), &byte, 1, true) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// A host of two slots, one held by a joined player, that runs no frame
// until a test says so. Everything is judged by counts of what the host
// has read and queued, never by time: however slowly this runs, no
// connection is past its deadline to join.
class TwoSlotHost : public NetApiTest::OnLoopback<> {
protected:
  void Start(int port) {
    ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(port)), "", 8));
    session = host.GetSessionForTesting();
    ASSERT_NE(session, nullptr);
    host.SetJoinDeadline(3600000);
    session->SetMaxConnections(2);
    this->port = host.GetServerAddress().GetPort();
    std::thread joining([&] { playerId = NetApiTest::RawJoin(this->port, "player", player); });
    const bool joined = NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 2; });
    joining.join();
    ASSERT_TRUE(joined);
    ASSERT_NE(playerId, 0u);
    ASSERT_TRUE(NetApiTest::RunUntilQuiet(host, {}));
    ASSERT_EQ(Queued(), 0u);
  }
  // Events the host's session holds for its next frame.
  std::size_t Queued() { return session->GetDispatcher().GetQueuedCount(); }
  // Waits, with no frame run, until the session holds that many.
  void AwaitQueued(std::size_t count) {
    ASSERT_TRUE(NetTest::WaitUntil([&] { return Queued() >= count; }, NetApiTest::kPeerWaitMs));
    ASSERT_EQ(Queued(), count);
  }
  // One more connection comes at the cap and is turned away, every slot
  // being held; then the player is still there and connected.
  void ExpectTurnedAwayWhilePlayerStays(const char* why) {
    const std::uint64_t refused = session->GetRefusedConnections();
    const std::uint64_t evicted = session->GetEvictedIdleConnections();
    PAL::Socket another = NetTest::RawConnect(port);
    ASSERT_TRUE(NetTest::WaitUntil([&] { return session->GetRefusedConnections() == refused + 1; },
                                   NetApiTest::kPeerWaitMs))
        << why;
    EXPECT_EQ(session->GetEvictedIdleConnections(), evicted) << why;
  }

  HvxNet host;
  Network::Hvx_Session* session = nullptr;
  int port = 0;
  PAL::Socket player;
  std::uint32_t playerId = 0;
};

// ---- A join holds its connection's slot from its arrival until its frame ----------------

enum class Answer {
  Admitted,    // the newcomer joins
  Refused,     // the game refuses it (its name)
  Unreadable,  // a join too short to read: dropped, answered nothing
};

struct ArrivalCase {
  const char* name;
  Answer answer;
};
void PrintTo(const ArrivalCase& c, std::ostream* out) { *out << c.name; }

class AJoinThatHasCome : public TwoSlotHost, public ::testing::WithParamInterface<ArrivalCase> {};

// The newcomer's join is read while the host runs no frame: a connection
// that comes at the cap is turned away, not given the newcomer's slot.
// Then the frame answers the join. Admitted, the newcomer stays; refused or
// dropped, it held its slot for that frame only: the next connection at the
// cap takes it.
TEST_P(AJoinThatHasCome, HoldsItsSlotUntilTheHostsFrameAnswersIt) {
  const ArrivalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(21181));
  PAL::Socket newcomer = NetTest::RawConnect(port);
  const std::string join = c.answer == Answer::Unreadable
                               ? NetTest::Framed(static_cast<std::uint32_t>(HvxNet::MessageId::JoinRequest), "x")
                               : NetApiTest::RawJoinRequest(c.answer == Answer::Refused ? "refused" : "newcomer");
  ASSERT_TRUE(NetTest::RawWrite(newcomer, join));
  ASSERT_NO_FATAL_FAILURE(AwaitQueued(2));  // its accept and its join
  ASSERT_NO_FATAL_FAILURE(ExpectTurnedAwayWhilePlayerStays("the newcomer gave way while its join waited for a frame"));
  EXPECT_TRUE(StillOpen(newcomer)) << "the newcomer's connection was closed before its join was answered";

  ASSERT_TRUE(NetApiTest::RunUntilQuiet(host, {}));
  if (c.answer == Answer::Admitted) {
    const std::int32_t id = NetApiTest::RawJoinReply(newcomer);
    ASSERT_GT(id, 0) << "the newcomer was not admitted";
    EXPECT_NE(host.QueryPlayerByID(static_cast<std::uint32_t>(id)), nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectTurnedAwayWhilePlayerStays("every slot is a player's"));
    ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
    EXPECT_TRUE(StillOpen(newcomer)) << "told it joined, then dropped";
  } else {
    if (c.answer == Answer::Refused) {
      EXPECT_EQ(NetApiTest::RawJoinReply(newcomer), HvxNet::kJoinRefused);
    }
    EXPECT_EQ(host.GetPlayers().size(), 2u);
    const std::uint64_t evicted = session->GetEvictedIdleConnections();
    PAL::Socket next = NetTest::RawConnect(port);
    ASSERT_TRUE(NetTest::WaitUntil([&] { return session->GetEvictedIdleConnections() == evicted + 1; },
                                   NetApiTest::kPeerWaitMs))
        << "answered, the newcomer still held its slot";
    std::string rest;
    EXPECT_TRUE(ReadToTheEnd(newcomer, rest)) << "the newcomer's connection stayed open";
  }
  EXPECT_TRUE(StillOpen(player)) << "the player who joined first was dropped";
  EXPECT_NE(host.QueryPlayerByID(playerId), nullptr);
  EXPECT_TRUE(host.NetworkShutdown());
}

INSTANTIATE_TEST_SUITE_P(Answers, AJoinThatHasCome,
                         ::testing::Values(ArrivalCase{"Admitted", Answer::Admitted},
                                           ArrivalCase{"Refused", Answer::Refused},
                                           ArrivalCase{"TooShortToRead", Answer::Unreadable}),
                         [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

// ---- A join whose connection ended before its frame ----------------------------------------

enum class Ending {
  ClosedByItsPeer,  // the newcomer sends its join and closes at once
  // It resets, and at once another connection comes from its very address
  // and port: one that says nothing, or one that sends a join of its own.
  ResetThenTheSamePortSilent,
  ResetThenTheSamePortJoining,
};

struct EndingCase {
  const char* name;
  Ending ending;
  // The newcomer's own port, where it must be taken again: one of this
  // process's block, which the system never hands out of its own accord.
  int port = 0;
};
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class JoinAfterItsConnectionEnded : public TwoSlotHost, public ::testing::WithParamInterface<EndingCase> {};

// The newcomer's join is read and waits for the host's next frame while its
// connection ends; the host then takes the join in. The newcomer is told
// nothing and added nowhere, and the connection that came next, from the
// same address and port or not, is a peer of its own: answered only for its
// own join, never closed for the newcomer's end. It joins and keeps its
// slot against one more.
TEST_P(JoinAfterItsConnectionEnded, TheNewcomerIsToldNothingAndJoinsNobody) {
  const EndingCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(21180));
  const int localPort = c.port ? NetTest::TestPort(c.port) : 0;
  PAL::Socket newcomer = NetTest::RawConnectFromPort(1, localPort, port);
  ASSERT_TRUE(newcomer.IsValid());
  ASSERT_TRUE(NetTest::RawWrite(newcomer, NetApiTest::RawJoinRequest("newcomer")));
  ASSERT_NO_FATAL_FAILURE(AwaitQueued(2));  // its accept and its join

  // No frame of the host from here until all that follows is queued: the
  // newcomer's end, and the next connection's accept (and join).
  PAL::Socket next;
  std::size_t queued = 3;
  if (c.ending == Ending::ClosedByItsPeer) {
    newcomer.Close();
    ASSERT_NO_FATAL_FAILURE(AwaitQueued(queued));
    next = NetTest::RawConnect(port);
    ASSERT_TRUE(next.IsValid());
  } else {
    NetTest::RawReset(newcomer);
    next = NetTest::RawConnectFromPort(1, localPort, port);
    ASSERT_TRUE(next.IsValid()) << "port " << localPort << " could not be taken again";
    queued = 4;
    if (c.ending == Ending::ResetThenTheSamePortJoining) {
      ASSERT_TRUE(NetTest::RawWrite(next, NetApiTest::RawJoinRequest("next")));
      queued = 5;
    }
    ASSERT_NO_FATAL_FAILURE(AwaitQueued(queued));
  }

  ASSERT_TRUE(NetApiTest::RunUntilQuiet(host, {}));
  EXPECT_EQ(NetApiTest::Log().Count("ask newcomer"), 1u) << "the join was never taken in";
  EXPECT_EQ(AddedNamed("newcomer"), 0u) << "a player was added for a connection that had ended";

  std::uint32_t nextId = 0;
  if (c.ending == Ending::ResetThenTheSamePortJoining) {
    // Answered for its own join, with its own id.
    const std::int32_t id = NetApiTest::RawJoinReply(next);
    ASSERT_GT(id, 0) << "the next connection was not answered for its own join";
    nextId = static_cast<std::uint32_t>(id);
    EXPECT_EQ(AddedNamed("next"), 1u);
  } else {
    std::size_t received = 0;
    ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
    EXPECT_TRUE(StillOpen(next, &received)) << "the next connection was closed for the newcomer's end";
    EXPECT_EQ(received, 0u) << "the next connection was answered for the newcomer's join";
    EXPECT_EQ(host.GetPlayers().size(), 2u);
    std::thread answering([&] { nextId = NetApiTest::RawJoinOn(next, "next"); });
    const bool nextJoined = NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 3; });
    answering.join();
    ASSERT_TRUE(nextJoined);
  }
  ASSERT_NE(nextId, 0u);
  ASSERT_EQ(host.GetPlayers().size(), 3u);

  // It stays while another comes at the cap (and is turned away: every slot
  // is a player's).
  ASSERT_NO_FATAL_FAILURE(ExpectTurnedAwayWhilePlayerStays("every slot is a player's"));
  ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
  EXPECT_TRUE(StillOpen(next)) << "told it joined, then dropped";
  EXPECT_TRUE(StillOpen(player)) << "the player who joined first was dropped";
  EXPECT_NE(host.QueryPlayerByID(nextId), nullptr);
  EXPECT_NE(host.QueryPlayerByID(playerId), nullptr);
  EXPECT_TRUE(host.NetworkShutdown());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, JoinAfterItsConnectionEnded,
    ::testing::Values(EndingCase{"ClosedByItsPeer", Ending::ClosedByItsPeer},
                      EndingCase{"ResetThenTheSamePortSilent", Ending::ResetThenTheSamePortSilent, 21182},
                      EndingCase{"ResetThenTheSamePortJoining", Ending::ResetThenTheSamePortJoining, 21183}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace net_join_keep_test
}  // namespace
