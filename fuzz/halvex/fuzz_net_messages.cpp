// Feeds arbitrary messages to the network API's server and client message
// handling (as if they had arrived on any socket role from a joined player,
// the server or a stranger), and arbitrary bytes to the packet stream's
// readers. Nothing may read past a payload, and no message may make one
// player act for another.
//
// Input: byte 0 picks the side (0 server, 1 client, 2 packet stream, 3 a
// client with a small replicated scene); then records {u8 role, u8 sender,
// u8 message id, u16 length, that many bytes}. For side 3 the message id
// byte picks one of the object messages (7, 8, 9, 13), byte 1 whether the
// client starts synchronised, and every message is followed by a frame of
// the scene's layers, so that what the messages built also runs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Internal_EngineSet.h"
#include "tests/halvex/BoxActorSupport.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Halvex_NetworkFile.h"
#include "halvex/net/Internal_NetWire.h"

namespace {

bool Admit(Halvex::NetMessage*) { return true; }

Network::NetAddress From(std::uint8_t choice) {
  Network::NetAddress address("127.0.0.1", 0);
  address.SetPort(static_cast<std::uint16_t>(2001 + choice % 4));
  return address;
}

void Messages(Halvex::HvxNet& net, const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (size - at >= 5) {
    const std::uint8_t role = data[at] % 6;
    const Network::NetAddress from = net.IsServer() || data[at + 1] % 2 ? From(data[at + 1]) : net.GetServerAddress();
    const std::uint32_t id = data[at + 2] % 20;
    std::size_t length = static_cast<std::size_t>(data[at + 3]) | static_cast<std::size_t>(data[at + 4]) << 8;
    at += 5;
    if (length > size - at) length = size - at;
    // A copy of exactly the payload's bytes, so a read past it is caught.
    std::string payload(reinterpret_cast<const char*>(data + at), length);
    auto* bytes = new std::uint8_t[length ? length : 1];
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(payload[i]);
    net.HandleMessageForTesting(static_cast<std::int32_t>(role), from, id, length ? bytes : nullptr,
                                static_cast<std::uint32_t>(length));
    delete[] bytes;
    at += length;
  }
}

void PacketStream(const std::uint8_t* data, std::size_t size) {
  Halvex::NetworkFile stream(data, static_cast<std::uint32_t>(size));
  for (int i = 0; i < 64 && !stream.Failed() && stream.Remaining() > 0; ++i) {
    std::string text;
    stream >> text;
    if (text.size() > size) std::abort();
    Core::ReadU32(stream);
  }
}

// A client in a level of two layers (the second with a collision layer)
// that knows three bases: a plain object, one with a collision box and a
// sprite.
void ReplicatedScene(const std::uint8_t* data, std::size_t size) {
  static HalvexTest::BoxActor box;
  if (size < 1) return;
  Halvex::GameObject::ResetIDCounter();
  Collision2D::CollisionEngine collision;
  Halvex::HvxNet net;
  Halvex::Internal::Engines() = {&collision, nullptr, nullptr, &net, nullptr};
  {
    Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
    level->AddLayer(new Halvex::Layer(0.0f));
    Core::SmartPtr<Halvex::Layer> walls = new Halvex::Layer(1.0f);
    level->AddLayer(walls.Get());
    walls->SetCollisionProperties(Math::Vector2D(-200, -200), 400, 400, 50);
    if (!net.AttachForTesting(false, &Admit, 0)) std::abort();
    net.SetLevelForTesting(level.Get());
    net.AddBaseNetObject(new Halvex::GameObject(), "crate");
    Core::SmartPtr<Halvex::GameObject> boxed = new Halvex::GameObject();
    auto* dynamic = new Collision2D::DynamicObject();
    dynamic->AddCollisionData(&box.actor, 0, 0);
    boxed->AddCollision(dynamic, walls->GetCollisionId());
    net.AddBaseNetObject(boxed, "box");
    net.AddBaseNetObject(new Halvex::Sprite(), "ball");
    if (data[0] & 1) {
      const std::uint8_t empty[4] = {0, 0, 0, 0};
      net.HandleMessageForTesting(Halvex::HvxNet::kClientStreamRole, net.GetServerAddress(), 13, empty, 4);
    }
    static const std::uint32_t kIds[] = {7, 8, 9, 13};
    std::size_t at = 1;
    while (size - at >= 5) {
      const std::int32_t role = data[at] % 2 ? Halvex::HvxNet::kClientStreamRole : Halvex::HvxNet::kClientDatagramRole;
      const Network::NetAddress from = data[at + 1] % 8 ? net.GetServerAddress() : From(data[at + 1]);
      const std::uint32_t id = kIds[data[at + 2] % 4];
      std::size_t length = static_cast<std::size_t>(data[at + 3]) | static_cast<std::size_t>(data[at + 4]) << 8;
      at += 5;
      if (length > size - at) length = size - at;
      auto* bytes = new std::uint8_t[length ? length : 1];
      for (std::size_t i = 0; i < length; ++i) bytes[i] = data[at + i];
      net.HandleMessageForTesting(role, from, id, length ? bytes : nullptr, static_cast<std::uint32_t>(length));
      delete[] bytes;
      at += length;
      for (std::uint32_t i = 0; i < level->GetLayersCount(); ++i) level->GetLayer(i)->InternalUpdate(1.0f / 60.0f);
    }
    // Every kept replica is filed and can be found by its identity.
    for (std::size_t i = 0; i < net.GetNetObjectCount(); ++i) {
      Halvex::GameObject* object = net.GetNetObject(i);
      const Halvex::NetObjectID* identity = object->GetNetworkID();
      if (!identity) std::abort();
      if (!object->IsDestroyed() && !net.FindNetObject(identity->GetOwnerPlayerID(), identity->GetObjectNumber()))
        std::abort();
    }
    net.NetworkShutdown();
    level->ReleaseResources();
  }
  Halvex::Internal::Engines() = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t side = data[0] % 4;
  if (side == 2) {
    PacketStream(data + 1, size - 1);
    return 0;
  }
  if (side == 3) {
    Halvex::HvxNet::ResetCountersForTesting();
    ReplicatedScene(data + 1, size - 1);
    return 0;
  }
  Halvex::HvxNet::ResetCountersForTesting();
  Halvex::HvxNet net;
  if (!net.AttachForTesting(side == 0, &Admit, 4)) std::abort();
  if (side == 0) {
    // Two joined players to speak as (and for).
    for (std::uint8_t player = 0; player < 2; ++player) {
      std::vector<std::uint8_t> request;
      Halvex::Internal::PutText(request, "");
      Halvex::Internal::WritePlayerRecord(request, 0, false, From(player), "p");
      net.HandleMessageForTesting(Halvex::HvxNet::kServerStreamRole, From(player), 1, request.data(),
                                  static_cast<std::uint32_t>(request.size()));
    }
  }
  Messages(net, data + 1, size - 1);
  // However the messages went, a server's players are who joined, each once
  // and no more than it admits. (A client takes its players from its
  // server, which it trusts.)
  if (side == 0 && net.GetPlayers().size() > 4) std::abort();
  net.NetworkShutdown();
  return 0;
}
