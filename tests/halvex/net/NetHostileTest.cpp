// A hostile peer: every message is checked against its payload and against
// the connection it came on; nothing a peer sends makes one peer act for
// another, crashes or hangs the other side.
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

#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Halvex_NetworkFile.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetWire.h"
#include "input/Input_Keyboard.h"
#include "network/Network_Session.h"
#include "tests/halvex/HalvexTestSupport.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFairnessSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_hostile_test {

using namespace Halvex;
using Network::NetAddress;
using Bytes = std::vector<std::uint8_t>;
using Id = HvxNet::MessageId;

using NetApiTest::U32;
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Text(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}
Bytes JoinRequest(const std::string& password, const std::string& name, std::uint8_t hostFlag = 0) {
  Bytes record;
  Internal::WritePlayerRecord(record, 0, hostFlag != 0, NetAddress("10.1.2.3", 999), name.c_str());
  return Cat({Text(password), record});
}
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

// ---- Over sockets ------------------------------------------------------------------------

class HostileSockets : public ::testing::Test {
protected:
  void SetUp() override {
    PAL::ResetLoopbackGuardRefusals();
    NetApiTest::Log() = {};
    HvxNet::ResetCountersForTesting();
  }
  void TearDown() override { EXPECT_EQ(PAL::GetLoopbackGuardRefusals(), 0u); }
};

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

// A joined player who stays quiet past the idle limit while 300 fresh
// connections arrive keeps its place: the slots taken for newcomers are
// those of connections that joined nobody, and the player is still served.
TEST_F(HostileSockets, AQuietPlayerIsKeptWhileFreshConnectionsFloodIn) {
  HvxNet host;
  // The host listens with its player count as backlog: room for the burst
  // of connections below, which would otherwise wait for the system's
  // retries.
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21104)), "", 512));
  Network::Hvx_Session* session = host.GetSessionForTesting();
  ASSERT_NE(session, nullptr);
  session->SetIdleConnectionTimeout(100);
  const int port = host.GetServerAddress().GetPort();
  PAL::Socket player;
  std::uint32_t playerId = 0;
  std::thread joining([&] { playerId = NetApiTest::RawJoin(port, "quiet", player); });
  const bool joined = NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 2; });
  joining.join();
  ASSERT_TRUE(joined);
  ASSERT_NE(playerId, 0u);

  // Every fresh connection waits past the idle limit in turn, and so does
  // the player: each newcomer past the cap finds idle connections to evict.
  std::vector<PAL::Socket> fresh;
  for (int i = 0; i < 300; ++i) {
    fresh.push_back(NetTest::RawConnect(port));
    if (i % 50 == 49) NetApiTest::RunUntil(&host, {}, [] { return false; }, 150);
  }
  constexpr std::uint64_t kPastTheCap = 300 + 1 - 256;
  ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, [&] {
    return session->GetRefusedConnections() + session->GetEvictedIdleConnections() >= kPastTheCap;
  }));
  ASSERT_TRUE(NetApiTest::RunThroughAPass(host, {}));
  EXPECT_GE(session->GetEvictedIdleConnections(), 1u) << "no idle connection was ever the one to go";
  EXPECT_EQ(host.GetPlayers().size(), 2u);
  ASSERT_NE(host.QueryPlayerByID(playerId), nullptr) << "the quiet player was dropped";

  // Still served: its text to the host arrives, and its connection is open.
  const Bytes text = Cat({U32(playerId), U32(HvxNet::kTextToPlayerMark | host.GetLocalPlayer()->GetID()), Text("here")});
  ASSERT_TRUE(NetTest::RawWrite(player, NetTest::Framed(static_cast<std::uint32_t>(Id::Text), std::string(text.begin(), text.end()))));
  const std::string heard = "text " + std::to_string(playerId) + " here";
  EXPECT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return NetApiTest::Log().Count(heard) == 1; }));
  char byte;
  while (PAL::NetReceive(player.Get(), &byte, 1, true) > 0) {
  }
  EXPECT_NE(PAL::NetReceive(player.Get(), &byte, 1, true), 0) << "the player's connection was closed";
  EXPECT_TRUE(host.NetworkShutdown());
}

// Connections that never join, each talking often enough never to count as
// idle, hold every slot that two players leave free. Once they are past the
// deadline to join, a newcomer takes the slot of one of them and joins at
// its first try, and the players keep theirs.
TEST_F(HostileSockets, ConnectionsThatNeverJoinCannotLockPlayersOut) {
  HvxNet host;
  ASSERT_TRUE(NetApiTest::StartHost(host, static_cast<std::uint16_t>(NetTest::TestPort(21107)), "", 512));
  Network::Hvx_Session* session = host.GetSessionForTesting();
  ASSERT_NE(session, nullptr);
  // However slowly this runs, no connection counts as idle: only the
  // deadline to join can free a slot.
  session->SetIdleConnectionTimeout(3600000);
  constexpr std::uint32_t kDeadlineMs = 200;
  host.SetJoinDeadline(kDeadlineMs);
  const int port = host.GetServerAddress().GetPort();

  PAL::Socket players[2];
  std::uint32_t playerIds[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::thread joining([&, i] { playerIds[i] = NetApiTest::RawJoin(port, "player" + std::to_string(i), players[i]); });
    const bool joined = NetApiTest::RunUntil(&host, {}, [&] { return host.GetPlayers().size() == 2u + i; });
    joining.join();
    ASSERT_TRUE(joined);
    ASSERT_NE(playerIds[i], 0u);
  }

  // Every other slot: each connection says an 8-byte message of a kind
  // nobody knows, once now and once more past the deadline.
  constexpr std::uint32_t kChatty = Network::Hvx_Session::kDefaultMaxConnections - 2;
  const std::string unknown = NetTest::Framed(77, "");
  std::vector<PAL::Socket> chatty;
  std::uint64_t said = host.GetDroppedMessages();
  auto chatter = [&] {
    for (const PAL::Socket& connection : chatty) ASSERT_TRUE(NetTest::RawWrite(connection, unknown));
    said += kChatty;
    ASSERT_TRUE(NetApiTest::RunUntil(&host, {}, [&] { return host.GetDroppedMessages() >= said; }));
  };
  for (std::uint32_t i = 0; i < kChatty; ++i) chatty.push_back(NetTest::RawConnect(port));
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
  EXPECT_GE(session->GetEvictedIdleConnections(), 1u);
  EXPECT_LE(session->GetConnectionCount(HvxNet::kServerStreamRole), Network::Hvx_Session::kDefaultMaxConnections);

  // The players who joined before are still there, and still connected.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(host.QueryPlayerByID(playerIds[i]), nullptr) << "player " << i << " was dropped";
    char byte;
    while (PAL::NetReceive(players[i].Get(), &byte, 1, true) > 0) {
    }
    EXPECT_NE(PAL::NetReceive(players[i].Get(), &byte, 1, true), 0) << "player " << i << "'s connection was closed";
  }
  EXPECT_TRUE(host.NetworkShutdown());
}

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
// a fresh one, in a process of its own on 127.0.0.1.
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
  // A small cap and a short deadline keep the test short. A newcomer holds
  // its slot for half a deadline at the least, whatever the hoarder does
  // (on the newcomer's own address, as long as the hoarder takes to open a
  // connection for each of its slots at its pace), and its join is kept in
  // the host's next frame: a second is far more than a busy machine takes
  // to answer a join. However slowly this runs, no connection counts as
  // idle.
  constexpr std::uint32_t kCap = 16;
  constexpr std::chrono::milliseconds kDeadline{2000};
  session->SetMaxConnections(kCap);
  session->SetIdleConnectionTimeout(3600000);
  host.SetJoinDeadline(static_cast<std::uint32_t>(kDeadline.count()));
  const int port = host.GetServerAddress().GetPort();

  PAL::Socket players[2];
  std::uint32_t playerIds[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::thread joining([&, i] { playerIds[i] = NetApiTest::RawJoin(port, "player" + std::to_string(i), players[i]); });
    const bool joined = NetApiTest::RunUntil(&host, {&newcomer}, [&] { return host.GetPlayers().size() == 2u + i; });
    joining.join();
    ASSERT_TRUE(joined);
    ASSERT_NE(playerIds[i], 0u);
  }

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
    newcomer.Tell("join " + std::to_string(port) + " newcomer" + std::to_string(i));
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
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(host.QueryPlayerByID(playerIds[i]), nullptr) << "player " << i << " was dropped";
    char byte;
    while (PAL::NetReceive(players[i].Get(), &byte, 1, true) > 0) {
    }
    EXPECT_NE(PAL::NetReceive(players[i].Get(), &byte, 1, true), 0) << "player " << i << "'s connection was closed";
  }
  EXPECT_EQ(newcomer.Finish(), 0);
  EXPECT_TRUE(host.NetworkShutdown());
}

INSTANTIATE_TEST_SUITE_P(
    Hoarders, HoardedSlots,
    ::testing::Values(HoarderCase{"BeforeTheDeadlineFromTheNewcomersAddress", Replacing::BeforeTheDeadline, 1},
                      HoarderCase{"AfterTheDeadlineFromTheNewcomersAddress", Replacing::AfterTheDeadline, 1},
                      HoarderCase{"AsFastAsItCanFromAnotherAddress", Replacing::AsFastAsItCan, 2}),
    [](const ::testing::TestParamInfo<HoarderCase>& info) { return std::string(info.param.name); });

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

}  // namespace net_hostile_test
}  // namespace
