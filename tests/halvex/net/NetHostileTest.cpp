// A hostile peer: every message is checked against its payload and against
// the connection it came on; nothing a peer sends makes one peer act for
// another, crashes or hangs the other side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Halvex_NetworkFile.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetWire.h"
#include "input/Input_Keyboard.h"
#include "tests/halvex/HalvexTestSupport.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetHostileSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_hostile_test {

using namespace Halvex;
using namespace NetHostile;
using Network::NetAddress;
using Id = HvxNet::MessageId;

using NetApiTest::U32;

Bytes KeyboardEntry(std::uint32_t vk) {
  Input::KeyboardPacketEntry entry;
  entry.state.pressed = 1;
  entry.code = vk;
  Bytes out(Input::kKeyboardPacketEntrySize);
  Input::EncodeKeyboardPacketEntry(entry, out.data());
  return out;
}

// A server without sockets: messages are handed in as if they had arrived
// on a role from an address.
class AttachedServer : public HalvexTest::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    NetApiTest::Log() = {};
    HvxNet::ResetCountersForTesting();
    net = std::make_unique<HvxNet>();
    ASSERT_TRUE(net->AttachForTesting(true, &NetApiTest::RecordMessage, 4));
    ASSERT_TRUE(Handle(HvxNet::kServerStreamRole, a, Id::JoinRequest, JoinRequest("", "ann", 1)));
    ASSERT_TRUE(Handle(HvxNet::kServerStreamRole, b, Id::JoinRequest, JoinRequest("", "bob")));
    ASSERT_EQ(net->GetPlayers().size(), 3u);
  }
  void TearDown() override {
    net->NetworkShutdown();
    net.reset();
    EngineFixture::TearDown();
  }
  // True when the message was acted on.
  bool Handle(std::int32_t role, const NetAddress& from, Id id, const Bytes& payload) {
    const std::uint64_t before = net->GetDroppedMessages();
    net->HandleMessageForTesting(role, from, static_cast<std::uint32_t>(id), payload.data(),
                                 static_cast<std::uint32_t>(payload.size()));
    return net->GetDroppedMessages() == before;
  }
  HvxPlayer* Ann() { return net->QueryPlayerByID(2); }
  HvxPlayer* Bob() { return net->QueryPlayerByID(3); }

  std::unique_ptr<HvxNet> net;
  const NetAddress a{"127.0.0.1", 2001};
  const NetAddress b{"127.0.0.1", 2002};
  const NetAddress stranger{"127.0.0.1", 2003};
  static constexpr std::int32_t kStream = HvxNet::kServerStreamRole;
  static constexpr std::int32_t kDatagram = HvxNet::kServerDatagramRole;
};

TEST_F(AttachedServer, AJoiningPlayerIsTheConnectionNotItsRecord) {
  ASSERT_NE(Ann(), nullptr);
  EXPECT_EQ(Ann()->GetAddress(), a) << "the address comes from the connection";
  EXPECT_FALSE(Ann()->IsHost()) << "no joining player is the host";
  EXPECT_EQ(Ann()->GetName(), "ann");
  // A second request on a connection that has a player, or a request as a
  // datagram, is dropped.
  EXPECT_FALSE(Handle(kStream, a, Id::JoinRequest, JoinRequest("", "ann2")));
  EXPECT_FALSE(Handle(kDatagram, stranger, Id::JoinRequest, JoinRequest("", "eve")));
  EXPECT_EQ(net->GetPlayers().size(), 3u);
  // The fourth player fills the session; the fifth is refused as full.
  EXPECT_TRUE(Handle(kStream, stranger, Id::JoinRequest, JoinRequest("", "cat")));
  EXPECT_EQ(net->GetPlayers().size(), 4u);
  EXPECT_TRUE(Handle(kStream, NetAddress("127.0.0.1", 2004), Id::JoinRequest, JoinRequest("", "dan")));
  EXPECT_EQ(net->GetPlayers().size(), 4u);
  // A game that refuses a player.
  net->DropPlayer(net->QueryPlayer("cat"));
  EXPECT_TRUE(Handle(kStream, NetAddress("127.0.0.1", 2005), Id::JoinRequest, JoinRequest("", "refuse-me")));
  EXPECT_EQ(net->QueryPlayer("refuse-me"), nullptr);
}

TEST_F(AttachedServer, IdsInAMessageMustBeTheSendersOwn) {
  const std::uint32_t ann = Ann()->GetID();
  const std::uint32_t bob = Bob()->GetID();
  const std::uint32_t all = net->GetAllPlayers()->GetID();
  // Bob speaking as Ann, and a stranger speaking at all.
  EXPECT_FALSE(Handle(kStream, b, Id::Text, Cat({U32(ann), U32(all), Text("spoof")})));
  EXPECT_FALSE(Handle(kDatagram, stranger, Id::Text, Cat({U32(bob), U32(all), Text("who")})));
  EXPECT_TRUE(Handle(kDatagram, b, Id::Text, Cat({U32(bob), U32(all), Text("hi")})));
  EXPECT_EQ(NetApiTest::Log().Count("text " + std::to_string(bob) + " hi"), 1u);
  EXPECT_EQ(NetApiTest::Log().Count("text " + std::to_string(ann) + " spoof"), 0u);

  // Input for another player's devices.
  EXPECT_FALSE(Handle(kDatagram, b, Id::KeyboardState, Cat({U32(ann), KeyboardEntry(0x41)})));
  EXPECT_FALSE(Ann()->GetKeyboard()->AnyKey());
  EXPECT_TRUE(Handle(kDatagram, b, Id::KeyboardState, Cat({U32(bob), KeyboardEntry(0x41)})));
  EXPECT_TRUE(Bob()->GetKeyboard()->AnyKey());
  // Ping replies and group requests in another player's name.
  EXPECT_FALSE(Handle(kDatagram, b, Id::PingReply, U32(ann)));
  EXPECT_FALSE(Handle(kStream, b, Id::CreateGroup, Cat({U32(ann), U32(40), Text("g"), U32(ann)})));
  EXPECT_TRUE(Handle(kStream, b, Id::CreateGroup, Cat({U32(bob), U32(40), Text("g"), U32(ann), U32(77)})));
  ASSERT_NE(net->QueryGroup(40u, Bob()), nullptr);
  EXPECT_EQ(net->QueryGroup(40u, Bob())->GetSize(), 1u) << "an unknown member id adds nobody";
  EXPECT_FALSE(Handle(kStream, b, Id::CreateGroup, Cat({U32(bob), U32(40), Text("again")}))) << "no duplicate";
  // Nobody destroys "All_Players" or another player's group.
  const std::size_t groups = net->GetGroupCount();
  EXPECT_FALSE(Handle(kStream, b, Id::DestroyGroup, Cat({U32(bob), U32(all)})));
  EXPECT_FALSE(Handle(kStream, a, Id::DestroyGroup, Cat({U32(ann), U32(40)})));
  EXPECT_EQ(net->GetGroupCount(), groups);
  EXPECT_TRUE(Handle(kStream, b, Id::DestroyGroup, Cat({U32(bob), U32(40)})));
  EXPECT_EQ(net->GetGroupCount(), groups - 1);
}

// A player who joins, makes every group allowed with the longest names and
// leaves, again and again, leaves the host as it was.
TEST_F(AttachedServer, AHoardingPlayerLeavesNothingBehind) {
  const std::size_t groupsBefore = net->GetGroupCount();
  const std::uint32_t bob = Bob()->GetID();
  const std::string longest(Internal::kMaxNetNameBytes, 'n');
  const std::string tooLong(Internal::kMaxNetNameBytes + 1, 'n');
  // Names past the bound are refused, of players and of groups.
  EXPECT_TRUE(Handle(kStream, NetAddress("127.0.0.1", 2099), Id::JoinRequest, JoinRequest("", tooLong)));
  EXPECT_EQ(net->GetPlayers().size(), 3u);
  EXPECT_FALSE(Handle(kStream, b, Id::CreateGroup, Cat({U32(bob), U32(1), Text(tooLong), U32(bob)})));
  for (int round = 0; round < 6; ++round) {
    const NetAddress hoarder("127.0.0.1", static_cast<std::uint16_t>(2100 + round));
    ASSERT_TRUE(Handle(kStream, hoarder, Id::JoinRequest, JoinRequest("", longest)));
    HvxPlayer* player = net->QueryPlayerByAddress(hoarder);
    ASSERT_NE(player, nullptr);
    const std::uint32_t id = player->GetID();
    for (std::uint32_t g = 0; g < Internal::kMaxGroupsPerPlayer; ++g)
      ASSERT_TRUE(Handle(kStream, hoarder, Id::CreateGroup, Cat({U32(id), U32(1000 + g), Text(longest), U32(id)})));
    EXPECT_FALSE(Handle(kStream, hoarder, Id::CreateGroup, Cat({U32(id), U32(999), Text("one more"), U32(id)})));
    // Bob's group with the hoarder in it keeps Bob and loses the hoarder.
    ASSERT_TRUE(Handle(kStream, b, Id::CreateGroup, Cat({U32(bob), U32(500 + round), Text("mixed"), U32(bob), U32(id)})));
    ASSERT_EQ(net->QueryGroup(500u + round, Bob())->GetSize(), 2u);
    EXPECT_EQ(net->GetGroupCount(), groupsBefore + round + 1 + Internal::kMaxGroupsPerPlayer);
    net->DropPlayer(player);
    EXPECT_EQ(net->GetGroupCount(), groupsBefore + round + 1) << "round " << round;
    EXPECT_EQ(net->QueryGroup(500u + round, Bob())->GetSize(), 1u) << "round " << round;
  }
  for (int round = 0; round < 6; ++round)
    EXPECT_TRUE(Handle(kStream, b, Id::DestroyGroup, Cat({U32(bob), U32(500 + round)})));
  EXPECT_EQ(net->GetGroupCount(), groupsBefore);
}

TEST(NetLimits, TheSessionHoldsABoundedNumberOfPeerGroups) {
  Core::SmartPtr<HvxPlayer> owner = new HvxPlayer("owner", false, false, NetAddress("127.0.0.1", 1));
  Core::SmartPtr<HvxPlayer> other = new HvxPlayer("other", false, false, NetAddress("127.0.0.1", 2));
  std::vector<Core::SmartPtr<HvxGroup>> groups;
  for (std::size_t i = 0; i + 1 < Internal::kMaxGroupsPerSession; ++i) {
    groups.push_back(new HvxGroup("g", other.Get()));
    groups.back()->SetID(static_cast<std::uint32_t>(i));
  }
  EXPECT_TRUE(Internal::MayAddPeerGroup(groups, owner.Get(), 1));
  groups.push_back(new HvxGroup("g", owner.Get()));
  groups.back()->SetID(1);
  EXPECT_FALSE(Internal::MayAddPeerGroup(groups, owner.Get(), 2)) << "the session is full";
  EXPECT_EQ(Internal::ForgetLeavingPlayer(groups, other.Get()), Internal::kMaxGroupsPerSession - 1);
  EXPECT_FALSE(Internal::MayAddPeerGroup(groups, owner.Get(), 1)) << "the owner has that group";
  EXPECT_TRUE(Internal::MayAddPeerGroup(groups, owner.Get(), 2));
}

// Each sender relays from a share of its own: a flooder past its share is
// dropped and counted while another sender at the same moment is relayed.
TEST(NetLimits, RelaySharesAreEachSendersOwn) {
  using Shares = Internal::RelayShares;
  Shares shares;
  const std::uint64_t kText = 1024 * 3;  // a 1 KiB text to three players
  std::uint64_t relayed = 0;
  // Ten seconds of a flood of texts, 10,000 a second.
  for (int tick = 0; tick < 100000; ++tick) {
    const double now = tick * 1e-4;
    if (shares.Take(66, kText, now)) ++relayed;
    if (tick % 5000 == 0) {
      EXPECT_TRUE(shares.Take(7, 64 * 1024 * 3, now)) << "the polite sender at " << now;
    }
  }
  const double most = (Shares::kBurstBytes + 10.0 * Shares::kBytesPerSecond) / kText;
  EXPECT_LE(relayed, static_cast<std::uint64_t>(most) + 1);
  EXPECT_GE(relayed, static_cast<std::uint64_t>(10.0 * Shares::kBytesPerSecond / kText));
  EXPECT_EQ(shares.GetDropped(), 100000u - relayed);
  // A clock that steps back refills nothing; a forgotten sender starts anew.
  Shares fresh;
  ASSERT_TRUE(fresh.Take(1, static_cast<std::uint64_t>(Shares::kBurstBytes), 5.0));
  EXPECT_FALSE(fresh.Take(1, 1, 4.0));
  fresh.Forget(1);
  EXPECT_TRUE(fresh.Take(1, 1, 4.0));
}

TEST_F(AttachedServer, ReliableMessagesComeOnlyOnTheStream) {
  const std::uint32_t bob = Bob()->GetID();
  EXPECT_FALSE(Handle(kDatagram, b, Id::CreateGroup, Cat({U32(bob), U32(41), Text("g"), U32(bob)})));
  EXPECT_FALSE(Handle(kDatagram, b, Id::RemoveNetObject, Cat({U32(bob), U32(1)})));
  EXPECT_FALSE(Handle(HvxNet::kBroadcastListenerRole, b, Id::Text, Cat({U32(bob), U32(1), Text("x")})));
  // Client-only messages are not the server's to obey.
  EXPECT_FALSE(Handle(kStream, b, Id::JoinReply, U32(7)));
  EXPECT_FALSE(Handle(kStream, b, Id::PlayerLeft, Bytes(30, 0)));
  EXPECT_FALSE(Handle(kStream, b, Id::LevelName, Text("Stage 2")));
}

TEST_F(AttachedServer, OnlyTheOwnerRemovesAReplicatedObject) {
  Core::SmartPtr<GameObject> object = new GameObject();
  // A record that names the object as Ann's number 7.
  NetworkFile saved;
  object->NetworkSave(saved);
  Bytes record = saved.Bytes();
  const std::size_t flag = record.size() - 8;
  ASSERT_EQ(record[flag], 0);
  record[flag] = 1;
  const Bytes identity = Cat({U32(Ann()->GetID()), U32(7)});
  record.insert(record.begin() + static_cast<std::ptrdiff_t>(flag) + 1, identity.begin(), identity.end());
  NetworkFile in(record.data(), static_cast<std::uint32_t>(record.size()));
  object->NetworkLoad(in);
  ASSERT_NE(object->GetNetworkID(), nullptr);
  net->AddNetObjectForTesting(object.Get());

  EXPECT_FALSE(Handle(kStream, b, Id::RemoveNetObject, identity)) << "Bob removing Ann's object";
  EXPECT_FALSE(Handle(kStream, b, Id::RemoveNetObject, Cat({U32(Bob()->GetID()), U32(7)})));
  EXPECT_EQ(net->GetNetObjectCount(), 1u);
  EXPECT_TRUE(Handle(kStream, a, Id::RemoveNetObject, identity));
  EXPECT_EQ(net->GetNetObjectCount(), 0u);
}

TEST_F(AttachedServer, ShortLongAndLyingPayloadsOfEveryIdAreDropped) {
  const std::uint32_t bob = Bob()->GetID();
  // Every id, every length up to 40, filled with 0xFF (ids and lengths at
  // their largest) or with Bob's id then 0xFF.
  std::uint64_t handled = 0;
  for (std::uint32_t id = 0; id < 24; ++id) {
    for (std::uint32_t size = 0; size <= 40; ++size) {
      for (int fill = 0; fill < 2; ++fill) {
        Bytes payload(size, 0xFF);
        if (fill == 1 && size >= 4) std::copy_n(U32(bob).begin(), 4, payload.begin());
        for (std::int32_t role : {kStream, kDatagram}) {
          net->HandleMessageForTesting(role, b, id, payload.empty() ? nullptr : payload.data(), size);
        }
      }
    }
  }
  handled = net->GetHandledMessages(Id::KeyboardState) + net->GetHandledMessages(Id::MouseState);
  // Bob's own input with any tail is taken (the devices bound what they
  // read); everything else of these bytes names nobody or has no terminator.
  EXPECT_GT(handled, 0u);
  EXPECT_EQ(net->GetHandledMessages(Id::Text), 0u);
  EXPECT_EQ(net->GetHandledMessages(Id::CreateGroup), 0u);
  EXPECT_EQ(net->GetPlayers().size(), 3u);
  // The input messages' "size less 4" never underflows.
  for (std::uint32_t size = 0; size < 4; ++size) {
    const Bytes tiny(size, 0);
    EXPECT_FALSE(Handle(kDatagram, b, Id::KeyboardState, tiny));
    EXPECT_FALSE(Handle(kDatagram, b, Id::MouseState, tiny));
  }
}

// ---- Over sockets ------------------------------------------------------------------------

TEST_F(HostileSockets, AHostSurvivesGarbageLiesAndAFloodOfJoins) {
  HvxNet host;
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21101)), "pw", 3));
  const int port = host.GetServerAddress().GetPort();

  // A flood of joins, each on its own connection: two fit, the rest are
  // told the session is full.
  std::vector<PAL::Socket> joiners;
  for (int i = 0; i < 12; ++i) {
    joiners.push_back(NetTest::RawConnect(port));
    const Bytes request = JoinRequest("pw", "j" + std::to_string(i));
    ASSERT_TRUE(NetTest::RawWrite(joiners.back(), NetTest::Framed(1, std::string(request.begin(), request.end()))));
  }
  ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return host.GetHandledMessages(Id::JoinRequest) == 12; }));
  EXPECT_EQ(host.GetPlayers().size(), 3u);

  // Garbage: random bytes, lying headers, every id with short and long
  // payloads, on the stream of an admitted player and of a stranger, and as
  // datagrams from nobody the host knows.
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  PAL::Socket stranger = NetTest::RawConnect(port);
  for (std::uint32_t id = 0; id < 20; ++id) {
    for (std::uint32_t size : {0u, 1u, 3u, 4u, 7u, 8u, 21u, 64u}) {
      std::string payload(size, '\0');
      for (char& c : payload) c = static_cast<char>(next() >> 16);
      ASSERT_TRUE(NetTest::RawWrite(joiners[0], NetTest::Framed(id, payload)));
      NetTest::RawWrite(stranger, NetTest::Framed(id, payload));
    }
  }
  PAL::Socket udp(PAL::NetOpenSocket(2));
  for (int i = 0; i < 50; ++i) {
    const std::string datagram = NetTest::Framed(static_cast<std::uint32_t>(i % 20), std::string(i % 9, 'x'));
    PAL::NetSendTo(udp.Get(), datagram.data(), datagram.size(), 0, NetTest::RawAddress(port));
  }
  PAL::Socket liar = NetTest::RawConnect(port);
  NetTest::RawWrite(liar, NetTest::BadHeader(0xFFFFFFFFu));
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(next() >> 16);
  PAL::Socket noisy = NetTest::RawConnect(port);
  NetTest::RawWrite(noisy, noise);

  const std::uint64_t target = host.GetDroppedMessages() + 100;
  EXPECT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return host.GetDroppedMessages() >= target; }));
  EXPECT_TRUE(NetApiTest::RunUntilQuiet(host, {}));
  EXPECT_TRUE(host.IsNetworkGame());
  EXPECT_LE(host.GetPlayers().size(), 3u);
  EXPECT_EQ(host.QueryGroup(host.GetAllPlayers()->GetID()), host.GetAllPlayers());
  EXPECT_TRUE(host.NetworkShutdown());
}

}  // namespace net_hostile_test
}  // namespace
