/*
 * Writes a whole game into one stream and rebuilds it from there, and holds the file helpers that
 * list, read and replace saves. Reading goes in stages: the records are loaded while a list keeps
 * every created object alive, the links between them are checked, objects held by nothing else are
 * cut off and freed, and the collision objects and bodies are then pointed at their owners again.
 * A record that fails at any stage gives an empty state.
 */
#include "halvex/Internal_SavedGame.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionId.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "gui/Gui_HUD.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "pal/PAL_OutsideFile.h"
#include "pal/PAL_System.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Halvex::Internal {

namespace {

// The dynamic object a collision id names in this engine, or null.
Collision2D::DynamicObject* DynamicObjectIn(Collision2D::CollisionEngine& engine, std::uint32_t id) {
  std::uint32_t code;
  std::uint8_t layerIndex, z;
  Collision2D::SplitCollisionId(id, code, layerIndex, z);
  // Codes up to the base do not name dynamic objects. Above it the difference is the object's
  // number in its layer: base plus 3 asks for object 3.
  if (code <= Collision2D::kDynamicObjectBase) return nullptr;
  Collision2D::CollisionLayer* layer = engine.GetLayer(layerIndex);
  return layer ? layer->GetDynamicObject(code - Collision2D::kDynamicObjectBase) : nullptr;
}

Collision2D::OwnerValue OwnerOf(GameObject* object) { return reinterpret_cast<Collision2D::OwnerValue>(object); }

// Whether the level read holds together (see ReadSavedGame). survivors are
// the objects something besides the stream holds counted.
bool LevelHoldsTogether(Level& level, const std::vector<GameObject*>& survivors,
                        Collision2D::CollisionEngine& collision, Physics2D::PhysicsEngine& physics) {
  // The checks run before any owner is bound, because the binding step indexes bodies and sets
  // owners without testing again.
  if (level.IsReleased()) return false;
  std::map<const GameObject*, const Layer*> holder;
  std::vector<GameObject*> held;
  for (std::uint32_t i = 0; i < level.GetLayersCount(); ++i) {
    Layer* layer = level.GetLayer(i);
    if (!layer || layer->GetCollisionId() >= collision.GetLayerCount()) return false;
    // The vector is reused for each layer, so GetHeldObjects has to replace its contents;
    // leftovers would fail the emplace below as duplicates.
    layer->GetHeldObjects(held);
    for (GameObject* object : held) {
      // An object held by two layers, or twice by one, refuses the level.
      if (!holder.emplace(object, layer).second) return false;
    }
  }
  std::set<const GameObject*> alive(survivors.begin(), survivors.end());
  std::set<const Collision2D::DynamicObject*> claimedDynamic;
  std::set<std::uint32_t> claimedBodies;
  const auto& bodies = physics.GetRigidBodyList();
  for (GameObject* object : survivors) {
    const auto found = holder.find(object);
    const Layer* layer = found == holder.end() ? nullptr : found->second;
    // An object may name no layer, but one it does name must be the layer that holds it.
    if (object->GetLayer() && object->GetLayer() != layer) return false;
    if (object->AreResourcesReleased() && (object->GetMountsCount() != 0 || object->GetMountSupport())) return false;
    for (std::uint32_t m = 0; m < object->GetMountsCount(); ++m) {
      GameObject* mount = object->GetMount(m);
      // Mount links must agree from both ends: the mount is itself a survivor and names this
      // object as its support. The inner loop refuses a mount listed twice.
      if (!alive.count(mount) || mount->GetMountSupport() != object) return false;
      for (std::uint32_t k = 0; k < m; ++k) {
        if (object->GetMount(k) == mount) return false;
      }
    }
    // The same link seen from the mount's side: the support must be a survivor and list this
    // object.
    if (GameObject* support = object->GetMountSupport()) {
      if (!alive.count(support)) return false;
      bool listed = false;
      for (std::uint32_t k = 0; k < support->GetMountsCount(); ++k) listed = listed || support->GetMount(k) == object;
      if (!listed) return false;
      // The chain of supports must end.
      std::size_t steps = 0;
      // A loop through this object is caught when the walk returns to it, any other loop by the
      // step count. With three survivors and A on B, B on C, C on B, the walk from A makes a
      // fourth step and is refused.
      for (const GameObject* up = support; up; up = up->GetMountSupport()) {
        if (up == object || ++steps > survivors.size()) return false;
      }
    }
    const std::uint32_t collisionId = object->GetCollisionId();
    if (collisionId != 0) {
      // The top byte of a collision id is its layer index, so an id starting with 0x02 needs at
      // least three layers.
      if ((collisionId >> 24) >= collision.GetLayerCount()) return false;
      if (const Collision2D::DynamicObject* dynamic = DynamicObjectIn(collision, collisionId)) {
        // A dynamic object has room for one owner, so a second claim on it refuses the level.
        if (!claimedDynamic.insert(dynamic).second) return false;
      }
    }
    const std::uint32_t physicsId = object->GetPhysicsId();
    if (physicsId != 0) {
      // Physics ids count from 1, with 0 for no body: id 1 is bodies[0]. The slot must exist and
      // be filled.
      if (physicsId > bodies.size() || !bodies[physicsId - 1]) return false;
      if (!claimedBodies.insert(physicsId).second) return false;
    }
  }
  return true;
}

}  // namespace

// The stream carries no field names, so ReadSavedGame must take the same values in the same order
// and widths. Any change here needs its counterpart there.
void WriteSavedGame(Core::File& file, const SavedGameSource& source) {
  Core::WriteU32(file, kSavedGameTag);
  Core::WriteU32(file, kSavedGameFormat);
  const auto& actors = *source.actors;
  Core::WriteU32(file, static_cast<std::uint32_t>(actors.size()));
  // A null slot still gets a record, so the actors after it keep their indices when read back.
  for (const Collision2D::CollisionActor* actor : actors) {
    if (actor) {
      actor->Save(file);
    } else {
      Core::WriteU32(file, 0);  // an actor without animations
    }
  }
  source.collision->Save(file);
  file.WriteObject(source.level);
  const SavedGameFields& f = source.fields;
  Core::WriteF64(file, f.game.frameTime);
  Core::WriteU32(file, f.game.resolutionWidth);
  Core::WriteU32(file, f.game.resolutionHeight);
  Core::WriteU32(file, f.game.currentLevelIndex);
  Core::WriteU32(file, f.game.startingLevelIndex);
  Core::WriteU32(file, f.game.pendingLevelIndex);
  Core::WriteU8(file, f.game.levelSwitchPending);
  Core::WriteU8(file, f.oneWayCollision);
  Core::WriteU8(file, f.game.recording);
  source.hud->Save(file);
  file << f.title;
  file.WriteObject(source.listener);
  Core::WriteU32(file, f.idCounter);
  Core::WriteU32(file, f.contactCallback);
  Core::WriteU32(file, f.callbackData);
  file.WriteObject(source.physics);
  Core::WriteU32(file, f.randomState);
}

// Returns false at once, reading nothing, when a target is absent. On a later failure state is
// empty, but actors already appended to the target, and whatever the collision engine and HUD have
// loaded, stay there for the caller to deal with.
bool ReadSavedGame(Core::File& file, const SavedGameTarget& target, SavedGameState& state) {
  state = SavedGameState();
  if (!target.actors || !target.loadedActors || !target.collision || !target.hud) return false;
  // Objects that only plain pointers (or nothing) take are freed with this
  // list instead of leaking; the ones still held elsewhere afterwards are
  // the survivors.
  std::vector<Core::SmartPtr<Core::Object>> created;
  file.KeepCreatedObjects(&created);
  const bool tagged = Core::ReadU32(file) == kSavedGameTag;
  const std::uint32_t format = Core::ReadU32(file);
  bool ok = tagged && IsReadableSavedGameFormat(format) && !file.Failed();
  if (ok) {
    // Each actor record takes at least its animation count.
    const std::uint32_t actorCount = file.ReadCount(kMaxSavedActors, 4);
    // The target may already hold actors; only those appended from here on are loaded from the
    // stream.
    const std::size_t first = target.actors->size();
    for (std::uint32_t i = 0; i < actorCount && !file.Failed(); ++i) {
      auto* actor = new Collision2D::CollisionActor();
      target.actors->push_back(actor);
      // Noted before its record is loaded, so that ReleaseCollisionActors treats the actor as a
      // loaded one even if reading stops part way.
      target.loadedActors->insert(actor);
    }
    for (std::size_t i = first; i < target.actors->size() && ok; ++i) ok = (*target.actors)[i]->Load(file);
    ok = ok && !file.Failed();
  }
  // From here on a false ok skips every later read, since the stream position no longer means
  // anything.
  ok = ok && target.collision->Load(file);
  if (ok) {
    state.level = file.ReadObjectAs<Level>();
    ok = state.level && !file.Failed();
  }
  SavedGameFields& f = state.fields;
  if (ok) {
    f.game.frameTime = Core::ReadF64(file);
    f.game.resolutionWidth = Core::ReadU32(file);
    f.game.resolutionHeight = Core::ReadU32(file);
    f.game.currentLevelIndex = Core::ReadU32(file);
    f.game.startingLevelIndex = Core::ReadU32(file);
    f.game.pendingLevelIndex = Core::ReadU32(file);
    f.game.levelSwitchPending = Core::ReadU8(file);
    f.oneWayCollision = Core::ReadU8(file);
    f.game.recording = Core::ReadU8(file);
    // The step the next frame takes: in milliseconds here.
    ok = !file.Failed() && IsAcceptedFrameStep(f.game.frameTime / 1000.0) && target.hud->Load(file);
  }
  if (ok) {
    file >> f.title;
    // A null listener does not by itself refuse the record, unlike a missing level or physics
    // engine.
    state.listener = file.ReadObjectAs<Camera>();
    f.idCounter = Core::ReadU32(file);
    f.contactCallback = Core::ReadU32(file);
    f.callbackData = Core::ReadU32(file);
    state.physics = file.ReadObjectAs<Physics2D::PhysicsEngine>();
    ok = state.physics && !file.Failed();
  }
  // Earlier formats end before the random state; hasRandomState tells the caller whether one was
  // read.
  if (ok && format >= 3) {
    f.randomState = Core::ReadU32(file);
    f.hasRandomState = true;
    ok = !file.Failed();
  }
  // The list is local, so the stream must let go of it before this function returns.
  file.KeepCreatedObjects(nullptr);

  // Sorted by what holds them: the game objects held elsewhere survive the
  // list; the others go with it.
  std::vector<GameObject*> survivors;
  std::vector<GameObject*> doomed;
  // The list itself holds one count: an object at 1 goes with the list, one at 2 or more is held
  // elsewhere too. Objects of other classes need no sorting.
  for (const auto& object : created) {
    if (auto* gameObject = dynamic_cast<GameObject*>(object.Get())) {
      (gameObject->GetReferenceCount() > 1 ? survivors : doomed).push_back(gameObject);
    }
  }
  // The level and physics pointers may be followed here because ok is true only when both were
  // read.
  ok = ok && LevelHoldsTogether(*state.level, survivors, *target.collision, *state.physics);

  // No dynamic object keeps an owner the stream set unless a survivor
  // claims it below, so none is left naming an object that goes.
  for (const auto* list : {&survivors, &doomed}) {
    for (GameObject* object : *list) {
      if (Collision2D::DynamicObject* dynamic = DynamicObjectIn(*target.collision, object->GetCollisionId())) {
        dynamic->SetOwner(0);
      }
    }
  }
  // Done while the list still keeps every object alive, so no link names one already freed.
  for (GameObject* object : doomed) object->DropLinks();
  // The listener is set here, never left to whichever camera the stream
  // built first: a camera read as released would not let it go again.
  Camera::ClearActiveListener();
  if (ok && state.listener && !state.listener->IsReleased() && !state.listener->AreResourcesReleased()) {
    state.listener->MakeActiveListener();
  }
  if (!ok) {
    for (GameObject* object : survivors) object->DropLinks();
    // Released here, while nothing links the objects to the engines.
    if (state.level) state.level->ReleaseResources();
    state = SavedGameState();
    // Cleared last, so the objects outlive the cutting of links and the release of the level
    // above.
    created.clear();
    return false;
  }

  // The objects that only went with the list are gone now. One that only
  // such an object held (the debug shapes of a sprite outside the level)
  // looked held before and goes in turn, cut off first like the others.
  std::vector<Core::SmartPtr<GameObject>> kept(survivors.begin(), survivors.end());
  created.clear();
  // Freeing one object can leave another with only this list's count, so passes repeat until one
  // frees nothing. If A holds B, B holds C and kept lists C, B, A, the passes free A, then B, then
  // C, and a fourth ends the loop.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto& object : kept) {
      if (object && object->GetReferenceCount() == 1) {
        object->DropLinks();
        object.Reset();
        dropped = true;
      }
    }
  }

  // The bodies and dynamic objects name their objects again.
  auto& bodies = state.physics->GetRigidBodyList();
  // All bodies are emptied first, so one that no surviving object claims names nobody.
  for (const auto& body : bodies) {
    if (body) body->SetData(nullptr);
  }
  for (const auto& object : kept) {
    if (!object || object->AreResourcesReleased()) continue;
    if (Collision2D::DynamicObject* dynamic = DynamicObjectIn(*target.collision, object->GetCollisionId())) {
      dynamic->SetOwner(OwnerOf(object.Get()));
    }
    // LevelHoldsTogether has shown that this slot exists, is filled and belongs to one object
    // only.
    if (const std::uint32_t id = object->GetPhysicsId()) bodies[id - 1]->SetData(object.Get());
  }
  return true;
}

// Deletes every actor and empties both containers. Each actor may be listed only once, since every
// entry is deleted. For an actor in loadedActors, the animations and frames are not deleted here.
void ReleaseCollisionActors(std::vector<Collision2D::CollisionActor*>& actors,
                            std::set<const Collision2D::CollisionActor*>& loadedActors) {
  for (Collision2D::CollisionActor* actor : actors) {
    if (!actor) continue;
    if (!loadedActors.count(actor)) {
      // Builders make frames, animations and actors with new and hand the
      // actor over: all three levels are deleted here.
      for (Collision2D::CollisionAnimation* animation : actor->animations) {
        if (!animation) continue;
        for (Collision2D::CollisionFrame* frame : animation->frames) delete frame;
        animation->frames.clear();
        delete animation;
      }
      // The pointers are dead by now and are removed before the actor's destructor runs.
      actor->animations.clear();
    }
    delete actor;
  }
  actors.clear();
  loadedActors.clear();
}

// Stricter than IsBareFileName: two dots are refused anywhere, as in "a..b", and so is a null
// character, at which C file functions would end the name.
bool IsValidSaveName(const Core::String& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != Core::String::npos) return false;
  if (name.find("..") != Core::String::npos) return false;
  return name.find('\0') == Core::String::npos;
}

namespace {
std::string Upper(const std::string& text) {
  std::string out = text;
  // The cast matters: toupper is undefined for the negative values a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

// The suffix must be given in upper case, as entries are compared in upper case; "_GAMESAVED"
// turns "slot1_GameSaved" into "slot1". A null or empty suffix lists, unshortened, the files with
// neither of the two known endings. A missing folder gives an empty list.
std::vector<Core::String> ListSaves(const Core::String& folder, const char* upperSuffix) {
  std::vector<Core::String> names;
  const std::string path = Core::ToStdString(folder);
  if (!PAL::FolderExists(path)) return names;
  for (const std::string& entry : PAL::ListFolder(path)) {
    if (entry == "." || entry == "..") continue;
    const std::string full = path + "/" + entry;
    if (PAL::FolderExists(full) || PAL::IsSystemFile(full)) continue;
    const std::string upper = Upper(entry);
    if (!upperSuffix || !*upperSuffix) {
      if (EndsWith(upper, "_GAMESAVED") || EndsWith(upper, "_REPLAYDATA")) continue;
      names.push_back(Core::ToCoreString(entry));
    } else if (EndsWith(upper, upperSuffix)) {
      // The ending itself goes, wherever else its letters appear.
      names.push_back(Core::ToCoreString(entry.substr(0, entry.size() - std::string(upperSuffix).size())));
    }
  }
  return names;
}

bool ReadWholeFile(const Core::String& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out) {
  return PAL::ReadOutsideFile(Core::ToStdString(path), maxBytes, out);
}

// Writes a temporary file beside the target and renames it over the target once complete, so a
// failed write leaves an existing save as it was.
bool WriteFileAtomically(const Core::String& path, const std::vector<std::uint8_t>& bytes) {
  const std::string finalPath = Core::ToStdString(path);
  // The process id keeps two running programs from writing the same temporary file.
  const std::string temporary = finalPath + ".tmp-" + std::to_string(::getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // ok stands last in these lines so that flush, sync and close run even after an earlier failure;
  // otherwise the file would stay open.
  ok = (std::fflush(file) == 0) && ok;
  ok = (::fsync(::fileno(file)) == 0) && ok;
  ok = (std::fclose(file) == 0) && ok;
  // Renamed only after the sync succeeded, so the final name does not come to stand for
  // half-written data.
  if (ok) ok = std::rename(temporary.c_str(), finalPath.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace Halvex::Internal
