#include "halvex/net/Halvex_HvxNet.h"

#include "core/Core_Memory.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/net/Halvex_NetworkFile.h"
#include "halvex/net/Internal_HvxNetShared.h"
#include "halvex/net/Internal_NetWire.h"

namespace Halvex {

namespace Wire = Internal;

// ---- Replicated objects ------------------------------------------------------------------

namespace {

// The least an entry of a full state can take: its layer index and the
// length of its base name.
constexpr std::uint32_t kMinObjectEntrySize = 8;

}  // namespace

bool HvxNet::AddBaseNetObject(Core::SmartPtr<GameObject> object, const Core::String& baseName) {
  return replication_.AddBase(object, baseName);
}

void HvxNet::ClearBaseNetObjects() { replication_.ClearBases(); }

GameObject* HvxNet::FindBaseNetObject(const Core::String& baseName) const { return replication_.FindBase(baseName); }

void HvxNet::SetLevelForTesting(Level* level) { replication_.SetLevelForTesting(level); }

void HvxNet::AddNetObjectForTesting(GameObject* object) { replication_.KeepUnchecked(object); }

void HvxNet::WriteObjectEntry(NetworkFile& file, GameObject* object, std::uint32_t layerIndex) {
  Core::WriteU32(file, layerIndex);
  file << object->GetNetworkBaseName();
  object->SetNetworkFile(&file);
  object->NetworkSave(file);
  object->SetNetworkFile(nullptr);
}

bool HvxNet::AddNetObject(Core::SmartPtr<GameObject> object, std::uint32_t layerIndex, HvxPlayer* owner) {
  if (!object || !roster_.Local() || !IsActive() || !IsNetworkGame()) return false;
  if (replication_.IsKept(object.Get())) return false;
  if (!isServer_) return false;  // only the server adds
  Core::SmartPtr<NetObjectID> identity =
      HVX_NEW NetObjectID(owner ? owner->GetID() : roster_.Local()->GetID(), ++Wire::netObjectCounter);
  identity->SetAssignedByServer(true);
  object->SetNetworkID(identity.Get());
  NetworkFile file;
  WriteObjectEntry(file, object.Get(), layerIndex);
  const std::vector<std::uint8_t>& bytes = file.Bytes();
  Send(Wire::MessageCode(MessageId::AddNetObject), bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, true);
  if (Wire::registeredNet != this) return false;
  replication_.KeepUnchecked(object.Get());
  return true;
}

bool HvxNet::AddNetObjectLocal(Core::SmartPtr<GameObject> object) {
  if (!object || !IsActive() || !IsNetworkGame()) return false;
  return replication_.Keep(object);
}

bool HvxNet::RemoveNetObject(Core::SmartPtr<GameObject> object) {
  if (!object || !roster_.Local() || !IsActive() || !IsNetworkGame()) return false;
  NetObjectID* identity = object->GetNetworkID();
  if (!identity) return false;
  std::vector<std::uint8_t> payload;
  Wire::PutU32(payload, identity->GetOwnerPlayerID());
  Wire::PutU32(payload, identity->GetObjectNumber());
  // From a server to every player; from a client to the server, which
  // decides (and removes only objects the client owns).
  Send(Wire::MessageCode(MessageId::RemoveNetObject), payload.data(), static_cast<std::uint32_t>(payload.size()), nullptr, true);
  if (Wire::registeredNet != this || !isServer_) return false;
  RemoveNetObjectLocal(object);
  return true;
}

bool HvxNet::RemoveNetObjectLocal(Core::SmartPtr<GameObject> object) { return replication_.Forget(object.Get()); }

GameObject* HvxNet::FindNetObject(std::uint32_t owner, std::uint32_t objectNumber) const {
  return replication_.Find(owner, objectNumber);
}

void HvxNet::RemoveNetObjectsControlledBy(HvxPlayer* player) {
  if (!player) return;
  std::vector<Core::SmartPtr<GameObject>> owned;
  for (const auto& object : replication_.Objects()) {
    const NetObjectID* identity = object->GetNetworkID();
    if (identity && identity->GetOwnerPlayerID() == player->GetID()) owned.push_back(object);
  }
  for (const auto& object : owned)
    if (Layer* layer = object->GetLayer()) layer->RemoveGameObject(object.Get());
}

void HvxNet::RemoveAllNetObjects() {
  for (const auto& object : replication_.Objects())
    if (Layer* layer = object->GetLayer()) layer->DetachGameObject(object.Get());
  replication_.ForgetAll();
}

void HvxNet::SendFullState(HvxPlayer* player) {
  if (!player || !isServer_ || !isHosting_) return;
  replication_.Prune();
  // Only objects filed in a layer have a layer index to send.
  std::uint32_t count = 0;
  for (const auto& object : replication_.Objects())
    if (object->GetLayer()) ++count;
  NetworkFile file;
  Core::WriteU32(file, count);
  for (const auto& object : replication_.Objects())
    if (Layer* layer = object->GetLayer()) WriteObjectEntry(file, object.Get(), layer->GetIndex());
  const std::vector<std::uint8_t>& bytes = file.Bytes();
  SendToPlayer(Wire::MessageCode(MessageId::FullState), bytes.data(), static_cast<std::uint32_t>(bytes.size()), player, true);
}

bool HvxNet::RequestFullState() {
  if (!IsNetworkGame() || IsServer() || !roster_.Local()) return false;
  std::vector<std::uint8_t> payload;
  Wire::PutU32(payload, roster_.Local()->GetID());
  return Send(Wire::MessageCode(MessageId::FullStateRequest), payload.data(), static_cast<std::uint32_t>(payload.size()),
              nullptr, true);
}

void HvxNet::SendObjectSyncs() {
  replication_.Prune();
  if (replication_.GetCount() == 0) return;
  const auto count = static_cast<std::uint32_t>(replication_.GetCount());
  // Held: a send may end the session, which empties the list.
  const std::vector<Core::SmartPtr<GameObject>> objects = replication_.Objects();
  NetworkFile file;
  for (const auto& object : objects) {
    const NetObjectID* identity = object->GetNetworkID();
    if (!identity) continue;
    file.Clear();
    Core::WriteU32(file, count);
    Core::WriteU32(file, identity->GetOwnerPlayerID());
    Core::WriteU32(file, identity->GetObjectNumber());
    object->SetNetworkFile(&file);
    object->NetworkSyncSend(file);
    object->SetNetworkFile(nullptr);
    const std::vector<std::uint8_t>& bytes = file.Bytes();
    Send(Wire::MessageCode(MessageId::SyncNetObject), bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, false);
    if (Wire::registeredNet != this || !isHosting_) return;
  }
}

HvxNet::EntryResult HvxNet::ReadObjectEntry(NetworkFile& file) {
  const std::uint32_t layerIndex = Core::ReadU32(file);
  Core::String baseName;
  file >> baseName;
  if (file.Failed()) return EntryResult::kBad;
  // Without the base the record's length is unknown: nothing after it can
  // be read.
  GameObject* base = replication_.FindBase(baseName);
  if (!base) return EntryResult::kBad;
  Core::SmartPtr<GameObject> replica = dynamic_cast<GameObject*>(base->Clone());
  if (!replica) return EntryResult::kBad;
  replica->SetNetworkFile(&file);
  replica->NetworkLoad(file);
  replica->SetNetworkFile(nullptr);
  if (file.Failed()) return EntryResult::kBad;  // the replica goes with its holder
  // The record was whole; whether the replica is kept is this machine's
  // business. One that could never be synchronised or removed (no
  // identity, or another replica's), or that has nowhere to go, is not.
  const NetObjectID* identity = replica->GetNetworkID();
  if (!identity || replica->IsDestroyed() || FindNetObject(identity->GetOwnerPlayerID(), identity->GetObjectNumber()))
    return EntryResult::kSkipped;
  if (replication_.GetCount() >= HvxReplication::kMaxObjects) return EntryResult::kSkipped;
  Level* level = replication_.CurrentLevel();
  Layer* layer = level ? level->GetLayer(layerIndex) : nullptr;
  if (!layer) return EntryResult::kSkipped;
  replica->SetNetworkBaseName(base->GetNetworkBaseName());
  layer->InsertGameObject(replica.Get());
  AddNetObjectLocal(replica);
  return EntryResult::kAdded;
}

bool HvxNet::HandleAddNetObject(const std::uint8_t* payload, std::uint32_t size) {
  if (!roster_.Local() || !roster_.Local()->IsSynchronised()) return false;
  NetworkFile file(payload, size);
  return ReadObjectEntry(file) == EntryResult::kAdded;
}

bool HvxNet::HandleSyncNetObject(const std::uint8_t* payload, std::uint32_t size) {
  if (!roster_.Local() || !roster_.Local()->IsSynchronised()) return false;
  NetworkFile file(payload, size);
  Core::ReadU32(file);  // the server's object count: nothing to do with it
  const std::uint32_t owner = Core::ReadU32(file);
  const std::uint32_t number = Core::ReadU32(file);
  if (file.Failed()) return false;
  Core::SmartPtr<GameObject> object = FindNetObject(owner, number);
  if (!object) return false;
  object->SetNetworkFile(&file);
  object->NetworkSyncReceive(file);
  object->SetNetworkFile(nullptr);
  return !file.Failed();
}

bool HvxNet::HandleFullState(const std::uint8_t* payload, std::uint32_t size) {
  if (!roster_.Local()) return false;
  NetworkFile file(payload, size);
  const std::uint32_t count = Core::ReadU32(file);
  if (file.Failed() || count > file.Remaining() / kMinObjectEntrySize) return false;
  // The full state is the whole set. Replicas of an earlier one that are
  // still filed (a second answer in the same level) would otherwise stay
  // as ghosts that nothing moves or removes.
  RemoveAllNetObjects();
  bool whole = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (ReadObjectEntry(file) == EntryResult::kBad) {
      whole = false;
      break;
    }
  }
  // The server has answered: what it adds from now on is taken, even when
  // this answer could not be read to its end.
  roster_.Local()->SetSynchronised(true);
  return whole;
}

bool HvxNet::RemoveKeptNetObject(const Internal::NetInbound& message, const Internal::IdPair& ids) {
  const std::uint32_t owner = ids.first;
  const std::uint32_t number = ids.second;
  Core::SmartPtr<GameObject> object = replication_.Find(owner, number);
  if (!object) return false;
  if (Layer* layer = object->GetLayer()) layer->DetachGameObject(object.Get());
  replication_.Forget(object.Get());
  if (isServer_) Send(Wire::MessageCode(MessageId::RemoveNetObject), message.payload, message.size, nullptr, true);
  return true;
}

}  // namespace Halvex
