// Replicated objects between a server and a client in this process: both
// are attached without sockets and take turns, and what the server would
// have sent is handed to the client as if it had arrived from the server.
#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/net/Halvex_NetworkFile.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/net/Internal_NetWire.h"
#include "tests/halvex/HalvexTestSupport.h"
#include "tests/halvex/net/NetApiSupport.h"
#include "tests/halvex/net/NetFixtureSupport.h"
#include "tests/network/NetworkRawPeerSupport.h"
#include "tests/network/NetworkTestSupport.h"

namespace {
namespace net_replication_test {

using namespace Halvex;
using Network::NetAddress;
using Bytes = std::vector<std::uint8_t>;
using Id = HvxNet::MessageId;
using HalvexTest::Recorder;

using NetApiTest::U32;
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// The base of the tests' replicas: clones keep the class, and count their
// own updates.
class Crate : public Recorder {
public:
  Crate() : Recorder("crate-base") {}
  Core::Object* Clone() const override { return new Crate(*this); }
};

Bytes Str(const std::string& text) { return Cat({U32(static_cast<std::uint32_t>(text.size())), Bytes(text.begin(), text.end())}); }

TEST(NetRecords, AOneLetterObjectWithoutIdOrScriptHasItsRecordSizes) {
  Core::SmartPtr<GameObject> object = new GameObject();
  object->SetName("a");
  NetworkFile sync;
  object->NetworkSyncSend(sync);
  EXPECT_EQ(sync.Bytes().size(), 52u);
  NetworkFile full;
  object->NetworkSave(full);
  EXPECT_EQ(full.Bytes().size(), 78u);
  // An identity adds the owner and the number.
  object->SetNetworkID(new NetObjectID(3, 9));
  NetworkFile withId;
  object->NetworkSave(withId);
  EXPECT_EQ(withId.Bytes().size(), 86u);
  Core::SmartPtr<GameObject> back = new GameObject();
  NetworkFile in(withId.Bytes().data(), static_cast<std::uint32_t>(withId.Bytes().size()));
  back->NetworkLoad(in);
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_NE(back->GetNetworkID(), nullptr);
  EXPECT_EQ(back->GetNetworkID()->GetOwnerPlayerID(), 3u);
  EXPECT_EQ(back->GetNetworkID()->GetObjectNumber(), 9u);
  EXPECT_FALSE(back->GetNetworkID()->IsAssignedByServer());
  // A change of owner keeps the number, on this machine only.
  back->ChangeNetworkOwner(5);
  EXPECT_EQ(back->GetNetworkID()->GetOwnerPlayerID(), 5u);
  EXPECT_EQ(back->GetNetworkID()->GetObjectNumber(), 9u);
}

TEST(NetRecords, AShortRecordChangesNothing) {
  Core::SmartPtr<GameObject> sender = new GameObject();
  sender->SetName("crate");
  sender->SetPosition(40.0f, 50.0f);
  NetworkFile full;
  sender->NetworkSave(full);
  NetworkFile sync;
  sender->NetworkSyncSend(sync);
  for (std::size_t cut : {std::size_t{3}, std::size_t{20}, full.Bytes().size() - 1}) {
    Core::SmartPtr<GameObject> replica = new GameObject();
    replica->SetName("keep");
    replica->SetPosition(1.0f, 2.0f);
    NetworkFile in(full.Bytes().data(), static_cast<std::uint32_t>(cut));
    replica->NetworkLoad(in);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(replica->GetName(), "keep") << cut;
    EXPECT_EQ(replica->GetPosition(), Math::Vector2D(1.0f, 2.0f)) << cut;
    EXPECT_EQ(replica->GetNetworkID(), nullptr);
    NetworkFile shortSync(sync.Bytes().data(), static_cast<std::uint32_t>(std::min(cut, sync.Bytes().size() - 1)));
    replica->NetworkSyncReceive(shortSync);
    EXPECT_EQ(replica->GetPosition(), Math::Vector2D(1.0f, 2.0f)) << "not moved to the origin by zeros";
  }
}

// A server and a client, each with its own level of two layers and the
// base "crate" registered, and players Ann (2, this client) and Bob (3)
// admitted on the server.
class Replication : public HalvexTest::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    NetApiTest::Log() = {};
    HvxNet::ResetCountersForTesting();
    network->NetworkShutdown();  // the fixture's idle object is not used here
    server = std::make_unique<HvxNet>();
    client = std::make_unique<HvxNet>();
    serverLevel = MakeLevel();
    clientLevel = MakeLevel();

    AsServer();
    ASSERT_TRUE(server->AttachForTesting(true, &NetApiTest::RecordMessage, 4));
    server->KeepSentForTesting(true);
    server->SetLevelForTesting(serverLevel.Get());
    for (const auto& [from, name] : {std::pair{ann, "ann"}, std::pair{bob, "bob"}}) {
      Bytes request;
      Internal::PutText(request, "");
      Internal::WritePlayerRecord(request, 0, false, from, name);
      server->HandleMessageForTesting(HvxNet::kServerStreamRole, from, 1, request.data(),
                                      static_cast<std::uint32_t>(request.size()));
    }
    ASSERT_EQ(server->GetPlayers().size(), 3u);
    ASSERT_TRUE(server->AddBaseNetObject(new Crate(), "crate"));
    server->TakeSentForTesting();

    AsClient();
    ASSERT_TRUE(client->AttachForTesting(false, &NetApiTest::RecordMessage, 0));
    client->KeepSentForTesting(true);
    client->SetLevelForTesting(clientLevel.Get());
    ASSERT_EQ(client->GetLocalPlayer()->GetID(), 2u);
    ASSERT_TRUE(client->AddBaseNetObject(new Crate(), "crate"));
  }
  void TearDown() override {
    AsServer();
    server->NetworkShutdown();
    AsClient();
    client->NetworkShutdown();
    Internal::Engines().network = network.get();
    serverLevel.Reset();
    clientLevel.Reset();
    server.reset();
    client.reset();
    EngineFixture::TearDown();
  }

  static Core::SmartPtr<Level> MakeLevel() {
    Core::SmartPtr<Level> level = new Level();
    level->AddLayer(new Layer(0.0f));
    level->AddLayer(new Layer(1.0f));
    return level;
  }
  void AsServer() {
    ASSERT_TRUE(server->TakeTurnForTesting());
    Internal::Engines().network = server.get();
  }
  void AsClient() {
    ASSERT_TRUE(client->TakeTurnForTesting());
    Internal::Engines().network = client.get();
  }
  // Takes the object messages the server sent to the given player (and to
  // nobody else); the level names of its ticks are left out.
  std::vector<HvxNet::SentMessage> SentTo(std::uint32_t player) {
    AsServer();
    std::vector<HvxNet::SentMessage> out;
    for (HvxNet::SentMessage& message : server->TakeSentForTesting())
      if (message.to == player && message.id != 12) out.push_back(std::move(message));
    return out;
  }
  // Hands the client everything the server sent to Ann; answers how many
  // were acted on.
  int Deliver() { return Deliver(SentTo(2)); }
  int Deliver(const std::vector<HvxNet::SentMessage>& messages) {
    AsClient();
    int handled = 0;
    for (const HvxNet::SentMessage& message : messages)
      handled += Handle(message.reliable ? HvxNet::kClientStreamRole : HvxNet::kClientDatagramRole, message.id,
                        message.payload);
    return handled;
  }
  bool Handle(std::int32_t role, std::uint32_t id, const Bytes& payload) {
    AsClient();
    const std::uint64_t before = client->GetDroppedMessages();
    client->HandleMessageForTesting(role, client->GetServerAddress(), id, payload.data(),
                                    static_cast<std::uint32_t>(payload.size()));
    return client->GetDroppedMessages() == before;
  }
  // Ann asks for the full state, as a client does after a level switch.
  bool RequestFullState(const NetAddress& from = NetAddress("127.0.0.1", 2001), std::uint32_t as = 2) {
    AsServer();
    const std::uint64_t before = server->GetDroppedMessages();
    const Bytes payload = U32(as);
    server->HandleMessageForTesting(HvxNet::kServerStreamRole, from, 16, payload.data(), 4);
    return server->GetDroppedMessages() == before;
  }
  // One frame of a level's layers.
  void Frame(Level& level) {
    for (std::uint32_t i = 0; i < level.GetLayersCount(); ++i) level.GetLayer(i)->InternalUpdate(1.0f / 60.0f);
  }
  void ServerFrame() {
    AsServer();
    Frame(*serverLevel);
    server->Update(1.0f / 60.0f);
  }
  void ClientFrame() {
    AsClient();
    Frame(*clientLevel);
  }
  GameObject* Replica(std::size_t index = 0) { return client->GetNetObject(index); }
  // A crate on the server's layer 1, announced to everybody.
  GameObject* AddCrate(float x, float y) {
    AsServer();
    GameObject* crate = serverLevel->GetLayer(1)->AddNetworkGameObject("crate", nullptr);
    if (crate) {
      crate->SetName("crate");
      crate->SetPosition(x, y);
    }
    return crate;
  }

  std::unique_ptr<HvxNet> server;
  std::unique_ptr<HvxNet> client;
  Core::SmartPtr<Level> serverLevel;
  Core::SmartPtr<Level> clientLevel;
  const NetAddress ann{"127.0.0.1", 2001};
  const NetAddress bob{"127.0.0.1", 2002};
};

TEST_F(Replication, AnObjectAddedOnTheServerAppearsOnTheClientAfterTheFullState) {
  GameObject* crate = AddCrate(10.0f, 0.0f);
  ASSERT_NE(crate, nullptr);
  ServerFrame();
  ASSERT_NE(crate->GetNetworkID(), nullptr);
  EXPECT_TRUE(crate->GetNetworkID()->IsAssignedByServer());
  EXPECT_EQ(crate->GetNetworkID()->GetOwnerPlayerID(), 1u) << "the server's own player owns it";
  // The announcement reached Ann before she was synchronised: dropped.
  const auto early = SentTo(2);
  ASSERT_FALSE(early.empty());
  EXPECT_EQ(early[0].id, 7u);
  EXPECT_TRUE(early[0].reliable);
  EXPECT_EQ(Deliver(early), 0);
  EXPECT_EQ(client->GetNetObjectCount(), 0u);

  // Ann asks; the full state goes to her alone.
  ASSERT_TRUE(RequestFullState());
  AsServer();
  const auto sent = server->TakeSentForTesting();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, 13u);
  EXPECT_EQ(sent[0].to, 2u);
  EXPECT_EQ(Deliver(sent), 1);
  EXPECT_TRUE(client->GetLocalPlayer()->IsSynchronised());
  ASSERT_EQ(client->GetNetObjectCount(), 1u);
  GameObject* replica = Replica();
  EXPECT_EQ(replica->GetLayer(), clientLevel->GetLayer(1));
  EXPECT_EQ(replica->GetName(), "crate");
  EXPECT_EQ(replica->GetNetworkBaseName(), "crate");
  EXPECT_NE(dynamic_cast<Crate*>(replica), nullptr) << "a clone of the client's own base";
  EXPECT_EQ(replica->GetPosition(), Math::Vector2D(10.0f, 0.0f));
  EXPECT_EQ(replica->GetNetworkID()->GetObjectNumber(), crate->GetNetworkID()->GetObjectNumber());
  ClientFrame();
  std::vector<GameObject*> named;
  clientLevel->GetLayer(1)->GetGameObjectsByName("crate", named);
  EXPECT_EQ(named.size(), 1u);

  // From now on additions are taken as they come, once each.
  AddCrate(-5.0f, 0.0f);
  AsServer();
  EXPECT_FALSE(server->AddNetObject(server->GetNetObject(1), 1, nullptr)) << "announced once";
  EXPECT_EQ(Deliver(), 1);
  EXPECT_EQ(client->GetNetObjectCount(), 2u);
  // A second full state in the same level leaves no ghosts behind.
  ASSERT_TRUE(RequestFullState());
  EXPECT_EQ(Deliver(), 1);
  ClientFrame();
  std::vector<GameObject*> all;
  clientLevel->GetLayer(1)->GetGameObjects(all);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(client->GetNetObjectCount(), 2u);
}

TEST_F(Replication, TheFirstSyncPlacesAReplicaAndLaterOnesCloseHalfTheGapEachFrame) {
  GameObject* crate = AddCrate(0.0f, 0.0f);
  ServerFrame();
  ASSERT_TRUE(RequestFullState());
  Deliver();
  ASSERT_EQ(client->GetNetObjectCount(), 1u);
  auto* replica = dynamic_cast<Crate*>(Replica());
  ASSERT_NE(replica, nullptr);

  AsServer();
  crate->SetPosition(20.0f, 0.0f);
  crate->SetRotationAngle(40.0f);
  ServerFrame();
  const auto syncs = SentTo(2);
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(syncs[0].id, 9u);
  EXPECT_FALSE(syncs[0].reliable);
  EXPECT_EQ(Deliver(syncs), 1);
  EXPECT_EQ(replica->GetPosition(), Math::Vector2D(20.0f, 0.0f)) << "placed exactly";
  EXPECT_EQ(replica->GetRotationAngle(), 40.0f);

  AsServer();
  crate->SetPosition(30.0f, 0.0f);
  crate->SetRotationAngle(0.0f);
  ServerFrame();
  EXPECT_EQ(Deliver(), 1);
  EXPECT_EQ(replica->GetPosition(), Math::Vector2D(20.0f, 0.0f)) << "a later sync moves only the target";
  const float expected[] = {25.0f, 27.5f, 28.75f};
  for (float x : expected) {
    ClientFrame();
    EXPECT_EQ(replica->GetPosition(), Math::Vector2D(x, 0.0f));
  }
  EXPECT_EQ(replica->GetRotationAngle(), 5.0f);
  EXPECT_EQ(replica->updates, 0) << "a replica's own update does not run";
  EXPECT_EQ(client->GetHandledMessages(Id::SyncNetObject), 2u);
}

TEST_F(Replication, AServerRemovalPropagatesAndAClientRemovalDoesNothing) {
  GameObject* crate = AddCrate(0.0f, 0.0f);
  ServerFrame();
  ASSERT_TRUE(RequestFullState());
  Deliver();
  ClientFrame();
  ASSERT_EQ(client->GetNetObjectCount(), 1u);
  GameObject* replica = Replica();
  Core::SmartPtr<GameObject> held(replica);

  // The client's layer refuses: only the server removes.
  AsClient();
  clientLevel->GetLayer(1)->RemoveGameObject(replica);
  EXPECT_FALSE(client->RemoveNetObject(held)) << "a client asks the server and keeps the object";
  AsClient();
  const auto asked = client->TakeSentForTesting();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].id, 8u);
  ClientFrame();
  EXPECT_EQ(replica->GetLayer(), clientLevel->GetLayer(1));
  EXPECT_EQ(client->GetNetObjectCount(), 1u);
  // The server's own object: a client asking to remove it is refused.
  AsServer();
  const std::uint64_t dropped = server->GetDroppedMessages();
  server->HandleMessageForTesting(HvxNet::kServerStreamRole, ann, 8, asked[0].payload.data(), 8);
  EXPECT_EQ(server->GetDroppedMessages(), dropped + 1);
  EXPECT_EQ(server->GetNetObjectCount(), 1u);

  // A sync from before the removal, kept for later.
  ServerFrame();
  const auto lateSync = SentTo(2);
  ASSERT_EQ(lateSync.size(), 1u);
  AsServer();
  crate->Destroy();  // through the layer, which asks the network API
  EXPECT_EQ(server->GetNetObjectCount(), 0u);
  const auto removal = SentTo(2);
  ASSERT_EQ(removal.size(), 1u);
  EXPECT_EQ(removal[0].id, 8u);
  AsServer();
  EXPECT_TRUE(removal[0].reliable);
  EXPECT_EQ(Deliver(removal), 1);
  EXPECT_EQ(client->GetNetObjectCount(), 0u);
  ClientFrame();
  EXPECT_TRUE(replica->IsDestroyed());
  EXPECT_EQ(Deliver(lateSync), 0) << "a sync for a removed object is ignored";
}

TEST_F(Replication, BasesUnknownNamesAndUnsynchronisedClientsAreRefused) {
  // A duplicate base name is refused; the first stays.
  AsServer();
  GameObject* first = server->FindBaseNetObject("crate");
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(server->AddBaseNetObject(new GameObject(), "crate"));
  EXPECT_EQ(server->FindBaseNetObject("crate"), first);
  EXPECT_FALSE(server->AddBaseNetObject(first, "other")) << "one object, one name";
  EXPECT_EQ(server->FindBaseNetObject("other"), nullptr);
  EXPECT_EQ(serverLevel->GetLayer(0)->AddNetworkGameObject("nothing", nullptr), nullptr);

  // Only the server adds.
  AsClient();
  EXPECT_FALSE(client->AddNetObject(new GameObject(), 0, nullptr));
  EXPECT_EQ(clientLevel->GetLayer(0)->AddNetworkGameObject("crate", nullptr), nullptr);

  // Unsynchronised: additions and syncs are dropped.
  AddCrate(1.0f, 1.0f);
  ServerFrame();
  EXPECT_EQ(Deliver(), 0);
  // An empty full state still synchronises (the server answers even when
  // it has nothing); here it has one object.
  AsServer();
  server->RemoveAllNetObjects();
  ASSERT_TRUE(RequestFullState());
  const auto empty = SentTo(2);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].payload, U32(0));
  EXPECT_EQ(Deliver(empty), 1);
  EXPECT_TRUE(client->GetLocalPlayer()->IsSynchronised());

  // An addition under a base this client does not know.
  AsServer();
  ASSERT_TRUE(server->AddBaseNetObject(new GameObject(), "barrel"));
  GameObject* barrel = serverLevel->GetLayer(0)->AddNetworkGameObject("barrel", nullptr);
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(Deliver(), 0);
  EXPECT_EQ(client->GetNetObjectCount(), 0u);

}

TEST_F(Replication, AFullStateStopsAtItsFirstBadEntry) {
  GameObject* a = AddCrate(1.0f, 0.0f);
  AsServer();
  ASSERT_TRUE(server->AddBaseNetObject(new GameObject(), "barrel"));
  ASSERT_NE(serverLevel->GetLayer(0)->AddNetworkGameObject("barrel", nullptr), nullptr);
  AddCrate(3.0f, 0.0f);
  ServerFrame();
  SentTo(2);
  ASSERT_TRUE(RequestFullState());
  const auto state = SentTo(2);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(Deliver(state), 0) << "not read to its end";
  ASSERT_EQ(client->GetNetObjectCount(), 1u);
  EXPECT_EQ(Replica()->GetNetworkID()->GetObjectNumber(), a->GetNetworkID()->GetObjectNumber());
  EXPECT_TRUE(client->GetLocalPlayer()->IsSynchronised());
}

TEST_F(Replication, TheFullStateGoesOnlyToThePlayerWhoAskedForIt) {
  AddCrate(0.0f, 0.0f);
  ServerFrame();
  SentTo(0);
  // Bob asking in Ann's name, and a stranger, are refused; a datagram too.
  EXPECT_FALSE(RequestFullState(bob, 2));
  EXPECT_FALSE(RequestFullState(NetAddress("127.0.0.1", 2009), 2));
  AsServer();
  const Bytes asAnn = U32(2);
  server->HandleMessageForTesting(HvxNet::kServerDatagramRole, ann, 16, asAnn.data(), 4);
  EXPECT_TRUE(server->TakeSentForTesting().empty());
  EXPECT_TRUE(RequestFullState(bob, 3));
  AsServer();
  const auto sent = server->TakeSentForTesting();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, 3u);
}

TEST_F(Replication, ObjectsEndedByALevelSwitchAreNeitherSynchronisedNorSent) {
  GameObject* crate = AddCrate(0.0f, 0.0f);
  ServerFrame();
  SentTo(2);
  AsServer();
  crate->ReleaseResources();  // as the level's release does at a switch
  ServerFrame();
  EXPECT_TRUE(SentTo(2).empty());
  EXPECT_EQ(server->GetNetObjectCount(), 0u);
  ASSERT_TRUE(RequestFullState());
  const auto state = SentTo(2);
  ASSERT_EQ(state.size(), 1u);
  EXPECT_EQ(state[0].payload, U32(0));
}

TEST_F(Replication, LyingObjectMessagesAreDroppedAndChangeNothing) {
  GameObject* crate = AddCrate(7.0f, 8.0f);
  ServerFrame();
  ASSERT_TRUE(RequestFullState());
  Deliver();
  ASSERT_EQ(client->GetNetObjectCount(), 1u);
  GameObject* replica = Replica();
  const std::uint32_t number = crate->GetNetworkID()->GetObjectNumber();
  ServerFrame();
  const auto syncs = SentTo(2);
  ASSERT_EQ(syncs.size(), 1u);
  const Bytes& sync = syncs[0].payload;
  const Math::Vector2D before = replica->GetPosition();

  // The record of a new crate, for additions that lie about its place.
  NetworkFile record;
  Core::SmartPtr<GameObject> other = new GameObject();
  other->SetNetworkID(new NetObjectID(1, 500));
  other->NetworkSave(record);
  const Bytes fresh = record.Bytes();
  NetworkFile twin;
  replica->NetworkSave(twin);

  const std::int32_t stream = HvxNet::kClientStreamRole;
  const std::int32_t datagram = HvxNet::kClientDatagramRole;
  const struct {
    const char* what;
    std::int32_t role;
    std::uint32_t id;
    Bytes payload;
  } lies[] = {
      {"truncated sync", datagram, 9, Bytes(sync.begin(), sync.begin() + 30)},
      {"sync of an unknown identity", datagram, 9, Cat({U32(1), U32(1), U32(999), Bytes(sync.begin() + 12, sync.end())})},
      {"sync header only", datagram, 9, Bytes(sync.begin(), sync.begin() + 12)},
      {"empty sync", datagram, 9, Bytes()},
      {"addition as a datagram", datagram, 7, Cat({U32(1), Str("crate"), fresh})},
      {"addition to a missing layer", stream, 7, Cat({U32(9), Str("crate"), fresh})},
      {"addition of a known identity", stream, 7, Cat({U32(1), Str("crate"), twin.Bytes()})},
      {"addition with a lying name length", stream, 7, Cat({U32(1), U32(0xFFFFFFFFu), fresh})},
      {"addition cut short", stream, 7, Cat({U32(1), Str("crate"), Bytes(fresh.begin(), fresh.end() - 3)})},
      {"full state counting four billion", stream, 13, Cat({U32(0xFFFFFFFFu), U32(1), Str("crate"), fresh})},
      {"full state as a datagram", datagram, 13, U32(0)},
  };
  for (const auto& lie : lies) {
    EXPECT_FALSE(Handle(lie.role, lie.id, lie.payload)) << lie.what;
  }
  ClientFrame();
  EXPECT_EQ(replica->GetPosition(), before);
  EXPECT_EQ(replica->GetName(), "crate");
  EXPECT_FALSE(replica->IsDestroyed());
  EXPECT_EQ(client->GetNetObjectCount(), 1u);
  EXPECT_NE(client->FindNetObject(1, number), nullptr);
  // And the real sync still works.
  EXPECT_TRUE(Handle(datagram, 9, sync));
}

TEST_F(Replication, AnObjectIsDrivenByItsOwnersInput) {
  AsServer();
  HvxPlayer* bobPlayer = server->QueryPlayerByID(3);
  ASSERT_NE(bobPlayer, nullptr);
  GameObject* bobs = serverLevel->GetLayer(1)->AddNetworkGameObject("crate", bobPlayer);
  GameObject* hosts = AddCrate(0.0f, 0.0f);
  ASSERT_NE(bobs, nullptr);
  AsServer();
  EXPECT_EQ(bobs->GetNetworkID()->GetOwnerPlayerID(), 3u);
  EXPECT_EQ(bobs->GetNetworkKeyboard(), bobPlayer->GetKeyboard());
  EXPECT_EQ(bobs->GetNetworkMouse(), bobPlayer->GetMouse());
  EXPECT_NE(bobs->GetNetworkKeyboard(), server->GetLocalKeyboard());
  EXPECT_EQ(hosts->GetNetworkKeyboard(), server->GetLocalKeyboard()) << "the host's player: this machine's own";
  // Given to Ann, on this machine only.
  bobs->ChangeNetworkOwner(2);
  EXPECT_EQ(bobs->GetNetworkKeyboard(), server->QueryPlayerByID(2)->GetKeyboard());
  EXPECT_TRUE(SentTo(2).size() == 2u) << "two additions, nothing for the change of owner";
}

// ---- Over loopback sockets ----------------------------------------------------------------

// One level of two layers and the "crate" base, for the network object of
// a process.
struct Scene {
  explicit Scene(HvxNet& net) {
    level = new Level();
    level->AddLayer(new Layer(0.0f));
    level->AddLayer(new Layer(1.0f));
    Internal::Engines().network = &net;
    net.SetLevelForTesting(level.Get());
    net.AddBaseNetObject(new Crate(), "crate");
  }
  ~Scene() { Internal::Engines() = {}; }
  void Frame() {
    for (std::uint32_t i = 0; i < level->GetLayersCount(); ++i) level->GetLayer(i)->InternalUpdate(1.0f / 60.0f);
  }
  Core::SmartPtr<Level> level;
};

NetAddress At(int port) {
  NetAddress address("127.0.0.1", 0);
  address.SetPort(static_cast<std::uint16_t>(port));
  return address;
}

class ReplicationSession : public NetApiTest::OnLoopback<> {
protected:
  // What a client does once its level has started: asks for the full state.
  static void RequestFullState(HvxNet& client) {
    const Bytes id = U32(client.GetLocalPlayer()->GetID());
    client.Send(16, id.data(), 4, nullptr, true);
  }
};

TEST_F(ReplicationSession, ObjectsAppearMoveAndDisappearOnAJoinedClient) {
  const auto broadcastPort = static_cast<std::uint16_t>(NetTest::TestPort(21140));
  // The host, in a process of its own. Commands: "add <x>", "move <x>",
  // "remove" (the first crate added).
  NetApiTest::Peer host([=](NetApiTest::Channel& channel) {
    HvxNet::ResetCountersForTesting();
    HvxNet net;
    Scene scene(net);
    if (!NetApiTest::StartHost(net, broadcastPort, "", 4))
      channel.Send("failed");
    else
      channel.Send("port " + std::to_string(net.GetServerAddress().GetPort()));
    std::vector<Core::SmartPtr<GameObject>> crates;
    return NetApiTest::Serve(
        net, channel,
        [&](const std::string& command) {
          std::istringstream in(command);
          std::string verb;
          float x = 0.0f;
          in >> verb >> x;
          if (verb == "add") {
            Core::SmartPtr<GameObject> crate = scene.level->GetLayer(1)->AddNetworkGameObject("crate", nullptr);
            if (crate) {
              crate->SetName("crate");
              crate->SetPosition(x, 0.0f);
              crates.push_back(crate);
            }
            channel.Send(crate ? "added" : "not added");
          } else if (verb == "move" && !crates.empty()) {
            crates[0]->SetPosition(x, 0.0f);
          } else if (verb == "remove" && !crates.empty()) {
            crates[0]->Destroy();
            channel.Send("removed " + std::to_string(net.GetNetObjectCount()));
          }
        },
        [&] { scene.Frame(); });
  });
  std::string port;
  ASSERT_TRUE(NetApiTest::RunUntil(nullptr, {&host}, [&] { return host.SaidWithPrefix("port ", port) || host.Said("failed"); }));
  ASSERT_FALSE(host.Said("failed"));
  host.Tell("add 10");
  ASSERT_TRUE(NetApiTest::RunUntil(nullptr, {&host}, [&] { return host.Said("added"); }));

  HvxNet client;
  ASSERT_TRUE(NetApiTest::StartClient(client, static_cast<std::uint16_t>(NetTest::TestPort(21141))));
  Scene scene(client);
  ASSERT_TRUE(client.JoinNetworkGame("ann", At(std::stoi(port)), ""));
  // Syncs and additions that come before the full state are dropped: once
  // one has come and gone, there is still nothing.
  const std::uint64_t droppedBefore = client.GetDroppedMessages();
  ASSERT_TRUE(NetApiTest::RunUntil(&client, {&host}, [&] { return client.GetDroppedMessages() > droppedBefore; }));
  EXPECT_EQ(client.GetNetObjectCount(), 0u);
  RequestFullState(client);
  ASSERT_TRUE(NetApiTest::RunUntil(&client, {&host}, [&] {
    scene.Frame();
    return client.GetNetObjectCount() == 1;
  }));
  EXPECT_TRUE(client.GetLocalPlayer()->IsSynchronised());
  GameObject* first = client.GetNetObject(0);
  Core::SmartPtr<GameObject> held(first);
  EXPECT_EQ(first->GetPosition(), Math::Vector2D(10.0f, 0.0f));
  EXPECT_EQ(first->GetLayer(), scene.level->GetLayer(1));

  // Added later: announced on its own.
  host.Tell("add -10");
  ASSERT_TRUE(NetApiTest::RunUntil(&client, {&host}, [&] {
    scene.Frame();
    return client.GetNetObjectCount() == 2;
  }));
  // It was announced where the clone was made; its first sync places it.
  ASSERT_TRUE(NetApiTest::RunUntil(&client, {&host}, [&] {
    scene.Frame();
    return client.GetNetObject(1)->GetPosition() == Math::Vector2D(-10.0f, 0.0f);
  }));

  // Moved: the replica closes in on the server's place.
  host.Tell("move 30");
  ASSERT_TRUE(NetApiTest::RunUntil(&client, {&host}, [&] {
    scene.Frame();
    return std::fabs(first->GetPosition().x - 30.0f) < 1e-3f;
  }));

  // Removed on the server: gone here, the other one stays. The removal
  // can reach this process over the network before the host's line about
  // it comes down the pipe, so both are awaited.
  host.Tell("remove");
  std::string kept;
  ASSERT_TRUE(NetApiTest::RunUntil(&client, {&host}, [&] {
    scene.Frame();
    return client.GetNetObjectCount() == 1 && first->IsDestroyed() && host.SaidWithPrefix("removed ", kept);
  }));
  EXPECT_EQ(kept, "1") << "objects the host still keeps after the removal";
  EXPECT_NE(client.GetNetObject(0), first);
  EXPECT_TRUE(client.NetworkShutdown());
  EXPECT_EQ(host.Finish(), 0);
}

TEST_F(ReplicationSession, AClientSurvivesAServerThatLiesAboutObjects) {
  const int listenPort = NetTest::TestPort(21142);
  // A hand-written server in a process of its own: it admits the player,
  // then sends object messages that lie, on its stream and as datagrams
  // from its own address, then one good addition and a text to close.
  NetApiTest::Peer liar([=](NetApiTest::Channel& channel) {
    PAL::Socket listener = NetTest::RawListen(listenPort);
    PAL::Socket udp(PAL::NetOpenSocket(2));
    PAL::NetSetOption(udp.Get(), PAL::NetOption::ReuseAddress, true);
    if (!listener.IsValid() || !PAL::NetBind(udp.Get(), NetTest::RawAddress(listenPort))) {
      channel.Send("failed");
      return 1;
    }
    channel.Send("listening");
    sockaddr_in clientAddress{};
    PAL::Socket peer(PAL::NetAccept(listener.Get(), &clientAddress, false));
    char buffer[512];
    PAL::NetReceive(peer.Get(), buffer, sizeof buffer, false);

    auto framed = [](std::uint32_t id, const Bytes& payload) {
      return NetTest::Framed(id, std::string(payload.begin(), payload.end()));
    };
    Bytes host;
    Internal::WritePlayerRecord(host, 1, true, NetAddress("127.0.0.1", 9), "host");
    std::string out = framed(2, U32(5)) + framed(3, host);
    out += framed(13, U32(0));  // synchronises the client

    NetworkFile record;
    Core::SmartPtr<GameObject> crate = new Crate();
    crate->SetName("crate");
    crate->SetNetworkID(new NetObjectID(1, 77));
    crate->NetworkSave(record);
    const Bytes good = record.Bytes();
    const Bytes entry = Cat({U32(1), Str("crate"), good});
    std::uint32_t seed = 4242;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const std::vector<Bytes> lies = {
        Cat({U32(1), Str("nosuchbase"), good}),
        Cat({U32(1), U32(0xFFFFFFF0u), good}),
        Bytes(entry.begin(), entry.end() - 5),
        Cat({U32(0xFFFFFFFFu), Str("crate"), good}),
        Bytes(3, 0xFF),
    };
    for (const Bytes& lie : lies) out += framed(7, lie);
    out += framed(13, Cat({U32(0xFFFFFFFFu), entry}));
    out += framed(13, Cat({U32(2), entry, Bytes(40, 0xEE)}));
    out += framed(8, Cat({U32(1), U32(12345)}));
    for (std::uint32_t id : {7u, 8u, 9u, 13u, 16u}) {
      for (std::uint32_t size : {0u, 1u, 5u, 12u, 33u, 90u}) {
        Bytes noise(size);
        for (auto& byte : noise) byte = static_cast<std::uint8_t>(next() >> 16);
        out += framed(id, noise);
      }
    }
    // The good crate, then the end marker.
    out += framed(13, Cat({U32(1), entry}));
    out += framed(10, Cat({U32(1), U32(1), Bytes{'o', 'k', 0}}));
    NetTest::RawWrite(peer, out);
    // Syncs that lie, as datagrams from the server's address.
    for (int i = 0; i < 40; ++i) {
      Bytes sync = Cat({U32(1), U32(1), U32(i % 2 ? 77u : next()), Bytes(static_cast<std::size_t>(i), 0xAB)});
      const std::string datagram = framed(9, sync);
      PAL::NetSendTo(udp.Get(), datagram.data(), datagram.size(), 0, clientAddress);
    }
    channel.Send("sent");
    // Holds the connection until the test is done.
    std::string line;
    while (!channel.Closed() && !channel.Poll(line)) {
      pollfd entryFd{channel.readFd, POLLIN, 0};
      ::poll(&entryFd, 1, 50);
    }
    return 0;
  });
  ASSERT_TRUE(NetApiTest::RunUntil(nullptr, {&liar}, [&] { return liar.Said("listening") || liar.Said("failed"); }));
  ASSERT_TRUE(liar.Said("listening"));

  HvxNet client;
  ASSERT_TRUE(NetApiTest::StartClient(client, static_cast<std::uint16_t>(NetTest::TestPort(21143))));
  Scene scene(client);
  ASSERT_TRUE(client.JoinNetworkGame("ann", At(listenPort), ""));
  ASSERT_TRUE(NetApiTest::RunUntil(&client, {&liar}, [&] {
    scene.Frame();
    return NetApiTest::Log().Count("text 1 ok") == 1 && liar.Said("sent");
  }));
  // The lying syncs, sent before "sent", are all taken in.
  ASSERT_TRUE(NetApiTest::RunUntilQuiet(client, {&liar}, [&] { scene.Frame(); }));
  EXPECT_TRUE(client.IsNetworkGame());
  ASSERT_EQ(client.GetNetObjectCount(), 1u) << "only the good crate";
  EXPECT_NE(client.FindNetObject(1, 77), nullptr);
  EXPECT_EQ(client.GetNetObject(0)->GetName(), "crate");
  EXPECT_GT(client.GetDroppedMessages(), 30u);
  EXPECT_TRUE(client.NetworkShutdown());
  EXPECT_EQ(liar.Finish(), 0);
}

}  // namespace net_replication_test
}  // namespace
