// What a peer can make the other side keep: the names a client takes from
// its server's player list, and the host's memory across a hoarding player
// who joins, fills every group it may with the longest names and leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetWire.h"
#include "tests/game/LiveMemorySupport.h"
#include "tests/halvex/HalvexTestSupport.h"
#include "tests/halvex/net/NetApiSupport.h"

namespace {
namespace net_kept_bounds_test {

using namespace Halvex;
using Network::NetAddress;
using Bytes = std::vector<std::uint8_t>;
using Id = HvxNet::MessageId;

using NetApiTest::U32;
Bytes Text(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Hands one message to net as if it had come on that role from that
// address; true when it was acted on.
bool Handle(HvxNet& net, std::int32_t role, const NetAddress& from, Id id, const Bytes& payload) {
  const std::uint64_t before = net.GetDroppedMessages();
  net.HandleMessageForTesting(role, from, static_cast<std::uint32_t>(id), payload.data(),
                              static_cast<std::uint32_t>(payload.size()));
  return net.GetDroppedMessages() == before;
}

// A client's server sends the list of players; a name past the bound the
// server itself holds its players to is not kept.
TEST(NetKeptBounds, AClientKeepsOnlyBoundedPlayerNamesFromItsServer) {
  NetApiTest::Log() = {};
  HvxNet::ResetCountersForTesting();
  HvxNet net;
  ASSERT_TRUE(net.AttachForTesting(false, &NetApiTest::RecordMessage, 0));
  const NetAddress server = net.GetServerAddress();
  struct Case {
    std::size_t length;
    bool kept;
  };
  const Case cases[] = {{0, true},
                        {Internal::kMaxNetNameBytes - 1, true},
                        {Internal::kMaxNetNameBytes, true},
                        {Internal::kMaxNetNameBytes + 1, false},
                        {256 * 1024, false}};
  std::uint32_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes record;
    Internal::WritePlayerRecord(record, ++id, false, NetAddress("127.0.0.1", 4000), std::string(c.length, 'p').c_str());
    const std::size_t before = net.GetPlayers().size();
    EXPECT_EQ(Handle(net, HvxNet::kClientStreamRole, server, Id::PlayerInfo, record), c.kept);
    EXPECT_EQ(net.GetPlayers().size(), before + (c.kept ? 1 : 0));
    EXPECT_EQ(net.QueryPlayerByID(id) != nullptr, c.kept);
  }
  // Nobody was announced to the game under a refused name.
  for (const std::string& line : NetApiTest::Log().lines) EXPECT_LT(line.size(), Internal::kMaxNetNameBytes + 32);
  net.NetworkShutdown();
}

// The hoard of the original report, six players in turn, each with every
// group it may hold under the longest name, measured through the tracking
// allocator: what the host holds at the peak of a round, and what is left
// after the last player has gone.
class HoardMemory : public HalvexTest::EngineFixture {};

TEST_F(HoardMemory, AHoardCostsABoundedPeakAndLeavesTheHostWhereItWas) {
  HvxNet::ResetCountersForTesting();
  auto net = std::make_unique<HvxNet>();
  // No game: the figures are the network object's alone.
  ASSERT_TRUE(net->AttachForTesting(true, nullptr, 4));
  constexpr std::int32_t kStream = HvxNet::kServerStreamRole;
  const std::string longest(Internal::kMaxNetNameBytes, 'n');
  const std::string oversized(256 * 1024, 'n');
  // A player who stays, so that the hoarders' groups have someone else's
  // beside them.
  const NetAddress stay("127.0.0.1", 2001);
  Bytes record;
  Internal::WritePlayerRecord(record, 0, false, NetAddress("10.1.2.3", 9), "stay");
  ASSERT_TRUE(Handle(*net, kStream, stay, Id::JoinRequest, Cat({Text(""), record})));
  // One round first, so that the vectors the host keeps reach the size they
  // keep afterwards and the figures measure the hoard, not that growth.
  auto round = [&](int n, GameTest::LiveMemoryCounter* counter, GameTest::LiveMemoryCounter::Sample* peak) {
    const NetAddress hoarder("127.0.0.1", static_cast<std::uint16_t>(2100 + n));
    Bytes join;
    Internal::WritePlayerRecord(join, 0, false, NetAddress("10.1.2.3", 9), longest.c_str());
    ASSERT_TRUE(Handle(*net, kStream, hoarder, Id::JoinRequest, Cat({Text(""), join})));
    HvxPlayer* player = net->QueryPlayerByAddress(hoarder);
    ASSERT_NE(player, nullptr);
    const std::uint32_t id = player->GetID();
    // The report's names of 256 KiB are refused before anything is kept.
    EXPECT_FALSE(Handle(*net, kStream, hoarder, Id::CreateGroup, Cat({U32(id), U32(999), Text(oversized), U32(id)})));
    for (std::uint32_t g = 0; g < Internal::kMaxGroupsPerPlayer; ++g)
      ASSERT_TRUE(Handle(*net, kStream, hoarder, Id::CreateGroup, Cat({U32(id), U32(1000 + g), Text(longest), U32(id)})));
    if (counter && peak) {
      const auto now = counter->Live();
      if (now.bytes > peak->bytes) *peak = now;
    }
    EXPECT_TRUE(net->DropPlayer(player));
  };
  const std::size_t groupsBefore = net->GetGroupCount();
  round(0, nullptr, nullptr);
  ASSERT_EQ(net->GetGroupCount(), groupsBefore);

  GameTest::LiveMemoryCounter counter;
  counter.Install();
  GameTest::LiveMemoryCounter::Sample peak;
  for (int n = 1; n <= 6; ++n) round(n, &counter, &peak);
  const GameTest::LiveMemoryCounter::Sample after = counter.Live();
  counter.Uninstall();
  ASSERT_FALSE(counter.Overflowed());

  std::printf("hoard: %zu groups of %zu-byte names a round; peak %llu bytes in %llu blocks; "
              "after 6 rounds %llu bytes in %llu blocks\n",
              Internal::kMaxGroupsPerPlayer, Internal::kMaxNetNameBytes,
              static_cast<unsigned long long>(peak.bytes), static_cast<unsigned long long>(peak.blocks),
              static_cast<unsigned long long>(after.bytes), static_cast<unsigned long long>(after.blocks));
  EXPECT_EQ(net->GetGroupCount(), groupsBefore);
  // The report's hoard held 424 MB; a round of the bounded one is a few
  // hundred KiB. Generous bounds, to catch a bound that stopped holding.
  EXPECT_LT(peak.bytes, 4u * 1024 * 1024);
  EXPECT_LT(after.bytes, 64u * 1024) << "what the hoarders left behind";
  net->NetworkShutdown();
  net.reset();
}

}  // namespace net_kept_bounds_test
}  // namespace
