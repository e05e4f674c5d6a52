// A hostile host: a client hears only its server, keeps no more than a
// session holds, and survives a server that lies or never answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetWire.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFairnessSupport.h"
#include "tests/halvex/net/NetHostileSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_lying_host_test {

using namespace Halvex;
using namespace NetHostile;
using Network::NetAddress;
using Id = HvxNet::MessageId;

using NetApiTest::U32;

class AttachedClient : public ::testing::Test {
protected:
  void SetUp() override {
    NetApiTest::Log() = {};
    HvxNet::ResetCountersForTesting();
    ASSERT_TRUE(net.AttachForTesting(false, &NetApiTest::RecordMessage, 0));
    server = net.GetServerAddress();
    Bytes host;
    Internal::WritePlayerRecord(host, 1, true, server, "host");
    ASSERT_TRUE(Handle(HvxNet::kClientStreamRole, server, Id::PlayerInfo, host));
    ASSERT_NE(net.QueryPlayerByID(1), nullptr);
  }
  void TearDown() override { net.NetworkShutdown(); }
  bool Handle(std::int32_t role, const NetAddress& from, Id id, const Bytes& payload) {
    const std::uint64_t before = net.GetDroppedMessages();
    net.HandleMessageForTesting(role, from, static_cast<std::uint32_t>(id), payload.data(),
                                static_cast<std::uint32_t>(payload.size()));
    return net.GetDroppedMessages() == before;
  }
  HvxNet net;
  NetAddress server;
  const NetAddress stranger{"127.0.0.1", 2003};
};

TEST_F(AttachedClient, OnlyTheServerIsHeard) {
  const Bytes hello = Cat({U32(1), U32(1), Text("hello")});
  EXPECT_FALSE(Handle(HvxNet::kClientDatagramRole, stranger, Id::Text, hello));
  EXPECT_FALSE(Handle(HvxNet::kClientDatagramRole, stranger, Id::Ping, U32(1)));
  EXPECT_TRUE(Handle(HvxNet::kClientDatagramRole, server, Id::Text, hello));
  EXPECT_EQ(NetApiTest::Log().Count("text 1 hello"), 1u);
  // Stream-only messages as datagrams, even from the server's address.
  Bytes left;
  Internal::WritePlayerRecord(left, 1, true, server, "host");
  EXPECT_FALSE(Handle(HvxNet::kClientDatagramRole, server, Id::PlayerLeft, left));
  EXPECT_FALSE(Handle(HvxNet::kClientDatagramRole, server, Id::RemoveNetObject, Cat({U32(1), U32(1)})));
  EXPECT_TRUE(net.IsNetworkGame());
  // No join reply is awaited, and a connected client takes no advertisement.
  EXPECT_FALSE(Handle(HvxNet::kClientStreamRole, server, Id::JoinReply, U32(9)));
  EXPECT_EQ(net.GetLocalPlayer()->GetID(), 2u);
  Internal::Advertisement ad;
  ad.address = stranger;
  Bytes advert;
  Internal::WriteAdvertisement(advert, ad);
  EXPECT_FALSE(Handle(HvxNet::kBroadcastListenerRole, stranger, Id::SessionAdvertisement, advert));
  EXPECT_TRUE(net.broadcasts.empty());
  // Its own text relayed back, an unknown sender, a text without its end.
  EXPECT_FALSE(Handle(HvxNet::kClientStreamRole, server, Id::Text, Cat({U32(2), U32(1), Text("echo")})));
  EXPECT_FALSE(Handle(HvxNet::kClientStreamRole, server, Id::Text, Cat({U32(9), U32(1), Text("who")})));
  EXPECT_FALSE(Handle(HvxNet::kClientStreamRole, server, Id::Text, Cat({U32(1), U32(1), Bytes{'n', 'o'}})));
  EXPECT_FALSE(Handle(HvxNet::kClientStreamRole, server, Id::Data, Cat({U32(1), U32(1), U32(0), U32(100), Bytes(10, 1)})));
}

TEST_F(AttachedClient, TheHostLeavingEndsTheSessionAndEmptiesEveryGroup) {
  Bytes left;
  Internal::WritePlayerRecord(left, 1, true, server, "host");
  EXPECT_TRUE(Handle(HvxNet::kClientStreamRole, server, Id::PlayerLeft, left));
  EXPECT_EQ(NetApiTest::Log().Count("removed 1 host"), 1u);
  EXPECT_EQ(NetApiTest::Log().Count("lost"), 1u);
  EXPECT_FALSE(net.IsNetworkGame());
  EXPECT_TRUE(net.GetPlayers().empty()) << "no stale players";
  EXPECT_EQ(net.GetLocalPlayer(), nullptr);
  EXPECT_EQ(net.GetGroupCount(), 1u);
  EXPECT_EQ(net.QueryGroup(net.GetAllPlayers()->GetID()), net.GetAllPlayers());
}

// A lying host announces the same players again and again: the game hears
// of each player the client keeps once, and of nobody it already had.
TEST_F(AttachedClient, APlayerAnnouncedAgainIsAddedOnce) {
  const std::size_t addedBefore = std::count_if(NetApiTest::Log().lines.begin(), NetApiTest::Log().lines.end(),
                                                [](const std::string& line) { return line.rfind("added ", 0) == 0; });
  struct Announcement {
    std::uint32_t id;
    const char* name;
    int times;
  };
  // A new player many times, the host again, and this client's own player.
  const Announcement announcements[] = {{3, "carl", 100000}, {1, "host again", 3}, {2, "me again", 3}};
  for (const Announcement& announcement : announcements) {
    Bytes record;
    Internal::WritePlayerRecord(record, announcement.id, announcement.id == 1, server, announcement.name);
    for (int i = 0; i < announcement.times; ++i) Handle(HvxNet::kClientStreamRole, server, Id::PlayerInfo, record);
  }
  const std::size_t added = std::count_if(NetApiTest::Log().lines.begin(), NetApiTest::Log().lines.end(),
                                          [](const std::string& line) { return line.rfind("added ", 0) == 0; });
  EXPECT_EQ(added - addedBefore, 1u) << "told of players it did not add";
  EXPECT_EQ(NetApiTest::Log().Count("added 3 carl"), 1u);
  EXPECT_EQ(net.GetPlayers().size(), 3u);
  EXPECT_EQ(Core::ToStdString(net.QueryPlayerByID(1)->GetName()), "host");
}

TEST_F(HostileSockets, AClientSurvivesAHostileServerAndAJoinTimesOut) {
  PAL::Socket listener = NetTest::RawListen(NetTest::TestPort(21102));
  ASSERT_TRUE(listener.IsValid());
  HvxNet client;
  ASSERT_TRUE(NetApiTest::StartClient(client, static_cast<std::uint16_t>(NetTest::TestPort(21103))));
  const NetAddress server("127.0.0.1", NetTest::TestPort(21102));

  // A server that never answers: the join gives up after its time limit.
  client.SetJoinTimeout(300);
  NetTest::WaitBound fiveSeconds(5000);
  EXPECT_FALSE(client.JoinNetworkGame("ann", server, "pw"));
  EXPECT_FALSE(fiveSeconds.Over()) << "the join outlived its time limit";
  EXPECT_EQ(client.GetLocalPlayer(), nullptr);
  EXPECT_TRUE(client.GetPlayers().empty());
  PAL::Socket silent = NetTest::RawAccept(listener);

  // A server that admits the player, then sends lies.
  std::string request;
  std::thread serverThread([&] {
    PAL::Socket peer = NetTest::RawAccept(listener);
    char buffer[256];
    const ssize_t got = PAL::NetReceive(peer.Get(), buffer, sizeof buffer, false);
    if (got > 0) request.assign(buffer, static_cast<std::size_t>(got));
    Bytes host;
    Internal::WritePlayerRecord(host, 1, true, NetAddress("127.0.0.1", 9), "host");
    std::string out = NetTest::Framed(2, std::string("\x05\0\0\0", 4));
    out += NetTest::Framed(3, std::string(host.begin(), host.end()));
    for (std::uint32_t id : {3u, 4u, 8u, 10u, 11u, 12u, 17u}) {
      for (std::uint32_t size : {0u, 3u, 5u, 20u, 22u}) out += NetTest::Framed(id, std::string(size, '\xFF'));
    }
    out += NetTest::Framed(10, std::string("\x01\0\0\0\x01\0\0\0ok\0", 11));
    NetTest::RawWrite(peer, out);
    // Holds the connection until the client has read everything.
    PAL::NetReceive(peer.Get(), buffer, sizeof buffer, false);
  });
  client.SetJoinTimeout(NetApiTest::kJoinWaitMs);
  EXPECT_TRUE(client.JoinNetworkGame("ann", server, "pw"));
  EXPECT_EQ(client.GetLocalPlayer()->GetID(), 5u);
  EXPECT_TRUE(NetApiTest::RunUntil(&client, {}, [] { return NetApiTest::Log().Count("text 1 ok") == 1; }));
  EXPECT_EQ(client.GetPlayers().size(), 2u);
  EXPECT_GT(client.GetDroppedMessages(), 20u);
  client.NetworkShutdown();
  serverThread.join();

  // The request as the wire has it: the password, then ID 0, no host flag,
  // the client's own stream address and the name.
  const Bytes body(request.begin() + std::min<std::size_t>(8, request.size()), request.end());
  ASSERT_EQ(body.size(), 3u + 22u + 3u);
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), Cat({Text("pw"), U32(0), Bytes{0}}));
  EXPECT_EQ(Bytes(body.end() - 4, body.end()), Text("ann"));
}

// A host that announces 100,000 players, then leaves: the client keeps no
// more than a session can hold, tells the game of no more, and notices the
// host leaving as soon as it has read what came before (within a bound
// counted in the time this process could run). How long its frames and the
// notice took is timed by bench_net_fairness.
TEST_F(HostileSockets, AClientKeepsNoMorePlayersThanASessionHolds) {
  const NetFairness::LyingHostFigures figures =
      NetFairness::ClientOfALyingHost({NetTest::TestPort(21105), NetTest::TestPort(21106), 0, 0});
  ASSERT_EQ(figures.failure, "");
  std::printf("a host announcing %u players: the client kept at most %zu and told the game of %zu\n", figures.announced,
              figures.mostPlayers, figures.addedNotices);
  EXPECT_EQ(figures.mostPlayers, Internal::kMaxSessionPlayers);
  EXPECT_LE(figures.addedNotices, Internal::kMaxSessionPlayers);
  EXPECT_EQ(figures.playersAfter, 0u);
  EXPECT_TRUE(figures.noticedWithinBound) << "the host's leaving was noticed late";
}

}  // namespace net_lying_host_test
}  // namespace
