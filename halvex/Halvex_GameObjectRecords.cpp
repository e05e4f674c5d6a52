#include "halvex/Halvex_GameObject.h"

// A game object's saved record and its network records.

#include <utility>

#include "core/Core_File.h"
#include "halvex/net/Halvex_NetLink.h"
#include "halvex/net/Halvex_NetObjectID.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Internal_EngineSet.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "halvex/Internal_StreamValues.h"
#include "halvex/script/Internal_ScriptHooks.h"

namespace Halvex {

// ---- Saved state ---------------------------------------------------------------------------

void GameObject::DropLinks() {
  mounts_.clear();
  mountSupport_ = nullptr;
  layer_ = nullptr;
  collisionId_ = 0;
  physicsId_ = 0;
}

void GameObject::Save(Core::File& file) {
  SaveGameObjectPart(file);
  SaveScriptPart(file);
}
void GameObject::Load(Core::File& file) {
  LoadGameObjectPart(file);
  LoadScriptPart(file);
}

void GameObject::SaveGameObjectPart(Core::File& file) {
  Internal::WriteVector(file, position_);
  Internal::WriteVector(file, center_);
  Core::WriteF32(file, rotationAngle_);
  Core::WriteU32(file, static_cast<std::uint32_t>(mounts_.size()));
  for (GameObject* mount : mounts_) file.WriteObject(mount);
  file.WriteObject(mountSupport_);
  file.WriteObject(layer_);
  file << name_;
  Core::WriteF32(file, scale_[0]);
  Core::WriteF32(file, scale_[1]);
  Core::WriteF32(file, opacity_);
  Internal::WriteColor(file, color_);
  Core::WriteU8(file, node_->visible);
  Core::WriteF32(file, lifeTime_);
  Core::WriteF32(file, age_);
  Core::WriteF32(file, zOrder_);
  Core::WriteU32(file, id_);
  Core::WriteU32(file, collisionId_);
  Core::WriteU32(file, physicsId_);
  Core::WriteU8(file, destroyed_);
  Core::WriteU8(file, destroyRequested_);
  Core::WriteU8(file, transformationEnabled_);
  Core::WriteU8(file, resourcesReleased_);
  WriteScriptFields(file);
  // Managed objects and the "Save" hook follow only for a running script.
}

void GameObject::LoadGameObjectPart(Core::File& file) {
  GameObjectPart part;
  if (ReadGameObjectPart(file, part)) CommitGameObjectPart(std::move(part));
}

bool GameObject::ReadGameObjectPart(Core::File& file, GameObjectPart& part) {
  part.position = Internal::ReadVector(file);
  part.center = Internal::ReadVector(file);
  part.rotationAngle = Core::ReadF32(file);
  // Each mount takes at least its one-byte object record.
  const std::uint32_t mountCount = file.ReadCount(1u << 20, 1);
  for (std::uint32_t i = 0; i < mountCount && !file.Failed(); ++i) {
    if (GameObject* mount = file.ReadObjectAs<GameObject>()) part.mounts.push_back(mount);
  }
  part.mountSupport = file.ReadObjectAs<GameObject>();
  part.layer = file.ReadObjectAs<Layer>();
  file >> part.name;
  part.scale[0] = Core::ReadF32(file);
  part.scale[1] = Core::ReadF32(file);
  part.opacity = Core::ReadF32(file);
  part.color = Internal::ReadColor(file);
  part.visible = Core::ReadU8(file) != 0;
  part.lifeTime = Core::ReadF32(file);
  part.age = Core::ReadF32(file);
  part.zOrder = Core::ReadF32(file);
  part.id = Core::ReadU32(file);
  part.collisionId = Core::ReadU32(file);
  part.physicsId = Core::ReadU32(file);
  part.destroyed = Core::ReadU8(file);
  part.destroyRequested = Core::ReadU8(file);
  part.transformationEnabled = Core::ReadU8(file);
  part.resourcesReleased = Core::ReadU8(file);
  return ReadScriptFields(file, part.script);
}

void GameObject::CommitGameObjectPart(GameObjectPart&& part) {
  CommitScriptFields(std::move(part.script));
  const auto apply = [this, &part] {
    position_ = part.position;
    center_ = part.center;
    rotationAngle_ = part.rotationAngle;
    mounts_ = part.mounts;
    mountSupport_ = part.mountSupport;
    layer_ = part.layer;
    name_ = part.name;
    scale_[0] = part.scale[0];
    scale_[1] = part.scale[1];
    opacity_ = part.opacity;
    color_ = part.color;
    lifeTime_ = part.lifeTime;
    age_ = part.age;
    zOrder_ = part.zOrder;
    id_ = part.id;
    collisionId_ = part.collisionId;
    physicsId_ = part.physicsId;
    destroyed_ = part.destroyed;
    destroyRequested_ = part.destroyRequested;
    transformationEnabled_ = part.transformationEnabled;
    resourcesReleased_ = part.resourcesReleased;
    node_->SetVisible(part.visible, true);
  };
  apply();
  // A record whose script ran starts it again, "Constructor" and all, on
  // the object as saved; the fields are then applied once more, so that
  // what the record holds wins over what the constructor set. Its managed
  // objects and the "Load" hook follow at the record's end (LoadScriptPart).
  if (RestartsScript()) {
    RunScript(false);
    apply();
  }
}

// ---- Network records -------------------------------------------------------------------------

namespace {

// The fields both network records open with: a peer places the object by
// them before it reads the rest.
void WriteNetworkPose(Core::File& file, const Core::String& name, const Math::Vector2D& position,
                      const Math::Vector2D& center, float rotation, const float (&scale)[2], std::uint8_t visible) {
  file << name;
  Internal::WriteVector(file, position);
  Internal::WriteVector(file, center);
  Core::WriteF32(file, rotation);
  Core::WriteF32(file, scale[0]);
  Core::WriteF32(file, scale[1]);
  Core::WriteU8(file, visible);
}

struct NetworkPose {
  Core::String name;
  Math::Vector2D position;
  Math::Vector2D center;
  float rotation = 0.0f;
  float scale[2] = {0.0f, 0.0f};
  bool visible = false;
};

// What WriteNetworkPose wrote; the caller applies it only once its whole
// record has been read.
NetworkPose ReadNetworkPose(Core::File& file) {
  NetworkPose pose;
  file >> pose.name;
  pose.position = Internal::ReadVector(file);
  pose.center = Internal::ReadVector(file);
  pose.rotation = Core::ReadF32(file);
  pose.scale[0] = Core::ReadF32(file);
  pose.scale[1] = Core::ReadF32(file);
  pose.visible = Core::ReadU8(file) != 0;
  return pose;
}

}  // namespace

void GameObject::NetworkSave(Core::File& file) {
  WriteNetworkPose(file, name_, position_, center_, rotationAngle_, scale_, node_->visible);
  Core::WriteF32(file, lifeTime_);
  Core::WriteF32(file, age_);
  Core::WriteF32(file, zOrder_);
  Internal::WriteColor(file, color_);
  Core::WriteU32(file, 0);
  Core::WriteU32(file, 0);
  Core::WriteU8(file, networkId_ ? 1 : 0);
  if (networkId_) {
    Core::WriteU32(file, networkId_->GetOwnerPlayerID());
    Core::WriteU32(file, networkId_->GetObjectNumber());
  }
  Core::WriteU8(file, scriptEnabled_);
  file << scriptFileName_;
  Core::WriteU8(file, scriptCopied_);
  Core::WriteU8(file, scriptStarted_);
  // The hook may add its own values through the network file.
  if (scriptEnabled_ && scriptStarted_) WriteNetworkHookValues(file, Internal::Hook::NetworkSave);
}

void GameObject::SetNetworkID(NetObjectID* id) { networkId_ = id; }

void GameObject::ChangeNetworkOwner(std::uint32_t ownerPlayerId) {
  if (!networkId_) return;
  networkId_ = new (__FILE__, __LINE__) NetObjectID(ownerPlayerId, networkId_->GetObjectNumber());
}

namespace {

// An object of the server of a network game reads the devices of the
// player that owns it; every other reads this machine's.
NetLink::PlayerDevices OwnerDevices(const NetObjectID* identity) {
  NetLink* net = Internal::Engines().network;
  if (!identity || !net || !net->IsServer() || !net->IsNetworkGame()) return {};
  return net->QueryPlayerDevices(identity->GetOwnerPlayerID());
}

}  // namespace

Input::Keyboard* GameObject::GetNetworkKeyboard() const {
  const NetLink::PlayerDevices owner = OwnerDevices(networkId_.Get());
  if (owner.found) return owner.keyboard;
  NetLink* net = Internal::Engines().network;
  return net ? net->GetLocalKeyboard() : Input::Keyboard::GetCurrent();
}

Input::Mouse* GameObject::GetNetworkMouse() const {
  const NetLink::PlayerDevices owner = OwnerDevices(networkId_.Get());
  if (owner.found) return owner.mouse;
  NetLink* net = Internal::Engines().network;
  return net ? net->GetLocalMouse() : Input::Mouse::GetCurrent();
}

// Records from the network are read whole before anything is applied: a
// short one (the reader gives zeros) must not move the object to the
// origin or blank its name.
void GameObject::NetworkLoad(Core::File& file) {
  NetworkPose pose = ReadNetworkPose(file);
  const float lifeTime = Core::ReadF32(file);
  const float age = Core::ReadF32(file);
  const float zOrder = Core::ReadF32(file);
  const Math::Color color = Internal::ReadColor(file);
  Core::ReadU32(file);
  Core::ReadU32(file);
  const bool hasIdentity = Core::ReadU8(file) == 1;
  std::uint32_t owner = 0;
  std::uint32_t number = 0;
  if (hasIdentity) {
    owner = Core::ReadU32(file);
    number = Core::ReadU32(file);
  }
  // The peer's script is taken by its name only when it is a script of
  // this program's scripts folder (StartPeerScript, once the record is in).
  const std::uint8_t peerEnabled = Core::ReadU8(file);
  Core::String peerScript;
  file >> peerScript;
  const std::uint8_t peerCopied = Core::ReadU8(file);
  const std::uint8_t peerStarted = Core::ReadU8(file);
  const bool scripted = peerEnabled && peerStarted;
  std::vector<std::uint8_t> hookValues;
  if (scripted) ReadNetworkHookValues(file, hookValues);
  if (file.Failed()) return;

  // Through the setter: a filed object's layer finds it by its name.
  SetName(pose.name);
  position_ = pose.position;
  networkTargetPosition_ = pose.position;
  center_ = pose.center;
  rotationAngle_ = pose.rotation;
  networkTargetAngle_ = pose.rotation;
  firstSyncPending_ = 1;
  scale_[0] = pose.scale[0];
  scale_[1] = pose.scale[1];
  node_->SetVisible(pose.visible, true);
  lifeTime_ = lifeTime;
  age_ = age;
  zOrder_ = zOrder;
  color_ = color;
  // Replicas follow the network, not the simulation.
  RemovePhysicalProperties();
  if (hasIdentity) networkId_ = new (__FILE__, __LINE__) NetObjectID(owner, number);
  sourceScript_ = nullptr;
  if (!scripted) {
    // The sender runs no script, and the replica's flags say so from now
    // on, whatever its base ran. The thread a scripted base's clone runs
    // is left as it is: the hooks follow the flags (with the script
    // disabled "Update" stops; enabled but not started, it goes on), and
    // the first sync naming a running script runs that one in its place.
    scriptEnabled_ = peerEnabled ? 1 : 0;
    scriptFileName_ = peerScript;
    scriptCopied_ = peerCopied ? 1 : 0;
    scriptStarted_ = peerStarted ? 1 : 0;
    return;
  }
  // A refused script leaves the replica's own script fields as they were;
  // the next sync naming a script this side takes starts that one.
  if (!StartPeerScript(peerScript, true, "NetworkLoad")) return;
  scriptEnabled_ = 1;
  scriptCopied_ = peerCopied ? 1 : 0;
  RunNetworkHook(hookValues, Internal::Hook::NetworkLoad);
}

void GameObject::NetworkSyncSend(Core::File& file) {
  WriteNetworkPose(file, name_, position_, center_, rotationAngle_, scale_, node_->visible);
  Internal::WriteColor(file, color_);
  Core::WriteU8(file, scriptEnabled_);
  Core::WriteU8(file, scriptStarted_);
  if (scriptEnabled_ && scriptStarted_) {
    file << scriptFileName_;
    WriteNetworkHookValues(file, Internal::Hook::NetworkSyncSend);
  }
}

void GameObject::NetworkSyncReceive(Core::File& file) {
  NetworkPose pose = ReadNetworkPose(file);
  const Math::Color color = Internal::ReadColor(file);
  // As in NetworkLoad: the peer's script is taken only by a plain name.
  const std::uint8_t enabled = Core::ReadU8(file);
  const std::uint8_t started = Core::ReadU8(file);
  const bool scripted = enabled && started;
  Core::String peerScript;
  std::vector<std::uint8_t> hookValues;
  if (scripted) {
    file >> peerScript;
    ReadNetworkHookValues(file, hookValues);
  }
  if (file.Failed()) return;

  SetName(pose.name);
  networkTargetPosition_ = pose.position;
  center_ = pose.center;
  networkTargetAngle_ = pose.rotation;
  if (firstSyncPending_) {
    // The first sync places the replica; later ones only move its target,
    // which the per-frame update closes in on.
    position_ = networkTargetPosition_;
    rotationAngle_ = networkTargetAngle_;
    SetPosition(position_);
    SetRotationAngle(rotationAngle_);
    firstSyncPending_ = 0;
  }
  scale_[0] = pose.scale[0];
  scale_[1] = pose.scale[1];
  node_->SetVisible(pose.visible, true);
  color_ = color;
  scriptEnabled_ = enabled ? 1 : 0;
  if (!scripted) return;
  // A replica whose script has not started takes the sender's, without its
  // constructor (the object is already built); the values the sender's
  // hook wrote are not for a script that refused to start.
  if (!StartPeerScript(peerScript, false, "NetworkSyncReceive")) return;
  RunNetworkHook(hookValues, Internal::Hook::NetworkSyncReceive);
}

}  // namespace Halvex
