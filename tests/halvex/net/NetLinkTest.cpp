// Layers and game objects reach the network only through NetLink: with a
// link of the test's own in place of the network object, what a layer files
// and removes, what it clones, and whose input an object reads follow the
// link's answers alone.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/net/Halvex_HvxPlayer.h"
#include "halvex/net/Halvex_NetLink.h"
#include "halvex/net/Halvex_NetObjectID.h"
#include "input/Input_Keyboard.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {
namespace net_link_test {

using namespace Halvex;

// The smallest object a layer can hold: it goes by the name "crate", which is what the removal
// test later looks it up by.
class Crate : public HalvexTest::Recorder {
public:
  Crate() : Recorder("crate") {}
  // Each call allocates a separate copy, and the raw pointer leaves the caller to take ownership.
  Core::Object* Clone() const override { return new Crate(*this); }
};

// A link whose answers come from public fields that a test sets before it acts on a layer or
// object. Calls to file or remove an object are written down, so a test can check both what was
// asked and what followed from the answer.
class FakeLink : public NetLink {
public:
  bool IsNetworkGame() const override { return networkGame; }
  bool IsServer() const override { return server; }
  HvxPlayer* QueryPlayerByID(std::uint32_t playerId) const override {
    auto it = players.find(playerId);
    return it == players.end() ? nullptr : it->second.Get();
  }
  HvxPlayer* GetLocalPlayer() const override { return nullptr; }
  // Goes through the same player map as QueryPlayerByID, so one entry in players sets both
  // answers. An ID with no entry gives a default PlayerDevices.
  PlayerDevices QueryPlayerDevices(std::uint32_t playerId) const override {
    const HvxPlayer* player = QueryPlayerByID(playerId);
    return player ? PlayerDevices{true, player->GetKeyboard(), player->GetMouse()} : PlayerDevices{};
  }
  Input::Keyboard* GetLocalKeyboard() const override { return localKeyboard.Get(); }
  Input::Mouse* GetLocalMouse() const override { return nullptr; }
  // Two things must hold: a base is set and the name asked for is exactly "crate". Leaving base
  // null therefore plays the part of a link that has no such base.
  GameObject* FindBaseNetObject(const Core::String& baseName) const override {
    return base && baseName == "crate" ? base.Get() : nullptr;
  }
  void ClearBaseNetObjects() override { base.Reset(); }
  // The call is recorded before the answer is given, so a refused object still shows up in added.
  // Only raw pointers are stored: the caller must keep the object alive while it compares them.
  bool AddNetObject(Core::SmartPtr<GameObject> object, std::uint32_t layerIndex, HvxPlayer* owner) override {
    added.push_back({object.Get(), layerIndex, owner});
    return keeps;
  }
  bool RemoveNetObject(Core::SmartPtr<GameObject> object) override {
    removed.push_back(object.Get());
    return keeps;
  }
  bool RequestFullState() override { return false; }
  void ResetRemoteKeyboards(float) override {}
  void Update(float) override {}

  bool networkGame = true;
  bool server = true;
  // One switch answers both AddNetObject and RemoveNetObject.
  bool keeps = true;
  Core::SmartPtr<GameObject> base;
  std::map<std::uint32_t, Core::SmartPtr<HvxPlayer>> players;
  // A real keyboard rather than null, so that a test can tell the local one from an owner's and
  // from none at all.
  Core::SmartPtr<Input::Keyboard> localKeyboard = Input::Keyboard::CreateRemote();
  struct Added {
    GameObject* object;
    std::uint32_t layerIndex;
    HvxPlayer* owner;
  };
  std::vector<Added> added;
  std::vector<GameObject*> removed;
};

class NetLinkSeam : public HalvexTest::EngineFixture {
protected:
  // The base set-up runs first and the link is put in afterwards, so the link is the one in place
  // when the test body starts.
  void SetUp() override {
    EngineFixture::SetUp();
    Internal::Engines().network = &link;
  }
  // Puts the fixture's own network object back before the base tears down. This also undoes a test
  // that left the pointer null.
  void TearDown() override {
    Internal::Engines().network = network.get();
    EngineFixture::TearDown();
  }
  FakeLink link;
};

TEST_F(NetLinkSeam, ALayerFilesANetworkObjectOnlyWhenTheLinkKeepsIt) {
  Layer& layer = MakeLayer();
  Core::SmartPtr<HvxPlayer> owner = new HvxPlayer("ann", false, false, Network::NetAddress("127.0.0.1", 2001));
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps);
    link.keeps = keeps;
    // Without this the second round would find two entries and read the first round's at index 0.
    link.added.clear();
    Core::SmartPtr<GameObject> crate = new Crate();
    layer.AddGameObject(crate.Get(), true, owner.Get());
    // Exactly one request is expected in both rounds: a refusal shows in the crate having no
    // layer, not in the link being left unasked.
    ASSERT_EQ(link.added.size(), 1u);
    EXPECT_EQ(link.added[0].object, crate.Get());
    EXPECT_EQ(link.added[0].layerIndex, layer.GetIndex());
    EXPECT_EQ(link.added[0].owner, owner.Get());
    EXPECT_EQ(crate->GetLayer(), keeps ? &layer : nullptr);
  }
  // Without a link a network object has nowhere to be kept.
  Internal::Engines().network = nullptr;
  Core::SmartPtr<GameObject> orphan = new Crate();
  layer.AddGameObject(orphan.Get(), true, nullptr);
  EXPECT_EQ(orphan->GetLayer(), nullptr);
}

TEST_F(NetLinkSeam, ANetworkCloneIsMadeOnlyOnAServerOfANetworkGameFromTheLinksBase) {
  struct Case {
    bool networkGame, server, hasBase, made;
  };
  // The first case meets all three conditions; each of the others switches off just one, so each
  // condition is shown to be needed by itself. keeps stays true throughout, so a refusal to file
  // is never the cause of a null result.
  for (const Case& c : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, true, false},
                        Case{true, true, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.networkGame << c.server << c.hasBase);
    Layer& layer = MakeLayer();
    link.networkGame = c.networkGame;
    link.server = c.server;
    link.base = c.hasBase ? new Crate() : nullptr;
    if (link.base) link.base->SetNetworkBaseName("crate");
    GameObject* clone = layer.AddNetworkGameObject("crate", nullptr);
    EXPECT_EQ(clone != nullptr, c.made);
    if (!clone) continue;
    // The base is a template: what enters the layer must be another object that carries the same
    // base name.
    EXPECT_NE(clone, link.base.Get());
    EXPECT_EQ(clone->GetLayer(), &layer);
    EXPECT_EQ(clone->GetNetworkBaseName(), "crate");
  }
}

TEST_F(NetLinkSeam, ANetworkObjectLeavesItsLayerOnlyWhenAServerLinkRemovesIt) {
  struct Case {
    bool server, keeps, removed;
  };
  // With {true, false} the link is asked once, refuses, and the crate stays. With {false, true}
  // the link would agree but is never asked, so the crate stays as well.
  for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.server << c.keeps);
    Layer& layer = MakeLayer();
    Core::SmartPtr<GameObject> crate = new Crate();
    // The ID is set by hand, since this link hands none out.
    crate->SetNetworkID(new NetObjectID(1, 1));
    layer.InsertGameObject(crate.Get());
    link.server = c.server;
    link.keeps = c.keeps;
    link.removed.clear();
    layer.RemoveGameObject(crate.Get());
    EXPECT_EQ(link.removed.size(), c.server ? 1u : 0u);
    // A removal is carried out at the layer's next update; the object stops
    // answering to its name at once.
    std::vector<GameObject*> named;
    layer.GetGameObjectsByName("crate", named);
    EXPECT_EQ(named.empty(), c.removed);
  }
}

TEST_F(NetLinkSeam, AnObjectReadsItsOwnersKeyboardOnAServerAndTheLocalOneElsewhere) {
  Core::SmartPtr<HvxPlayer> bob = new HvxPlayer("bob", false, false, Network::NetAddress("127.0.0.1", 2002));
  // The ID given here, the map key and the first number of the crate's NetObjectID must all be 7
  // for the owner to be found.
  bob->SetID(7);
  bob->GiveRemoteDevices();
  link.players[7] = bob;
  Core::SmartPtr<GameObject> crate = new Crate();
  crate->SetNetworkID(new NetObjectID(7, 1));
  EXPECT_EQ(crate->GetNetworkKeyboard(), bob->GetKeyboard());
  // The crate still names player 7 as its owner, so only the server flag can account for the
  // change of keyboard.
  link.server = false;
  EXPECT_EQ(crate->GetNetworkKeyboard(), link.localKeyboard.Get());
  // Back to a server, so that the unknown owner is the only reason left for falling back to the
  // local keyboard.
  link.server = true;
  crate->SetNetworkID(new NetObjectID(8, 1));  // an owner the link does not know
  EXPECT_EQ(crate->GetNetworkKeyboard(), link.localKeyboard.Get());
}

}  // namespace net_link_test
}  // namespace
