#include "halvex/Halvex_Game.h"

#include "halvex/script/Halvex_ScriptBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_Records.h"
#include "core/Core_Time.h"
#include "gui/Gui_HUD.h"
#include "engine/Engine_RenderQueue.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_GameFolder.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/net/Halvex_NetLink.h"
#include "halvex/Internal_SavedGame.h"
#include "input/Input_Keyboard.h"
#include "pal/PAL_InputSource.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "sound/Sound_SoundEngine.h"

namespace Halvex {

namespace {

Game* gameInstance = nullptr;
FrameProbe* frameProbe = nullptr;
Game::NetworkPart networkPart;

inline void Mark(FrameStage stage) {
  if (frameProbe) frameProbe->OnStage(stage);
}
bool oneWayCollision = false;

constexpr std::int32_t kDefaultSoundDevice = -1;
constexpr std::uint32_t kSoundPeriodMs = 30;
constexpr std::uint32_t kInverseDistanceClamped = 2;
constexpr float kProposedRestitution = 0.3f;
constexpr float kProposedFriction = 0.5f;

bool Filter(Game* game, GameObject* a, GameObject* b, float* restitution, float* friction) {
  if (game) return game->FilterCollision(a, b, restitution, friction);
  *restitution = kProposedRestitution;
  *friction = kProposedFriction;
  return true;
}

// A machine without a sound device (a container, a server, a remote
// desktop) plays on in silence. The player hears of it once, from the game
// that starts its sound, and from nothing the levels load afterwards.
void SayTheGamePlaysWithoutSound() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fputs("Halvex::Game: no sound device could be opened, so the game plays without sound\n", stderr);
}

}  // namespace

namespace Internal {

EngineSet& Engines() {
  static EngineSet engines;
  return engines;
}

bool IsNetworkGame() { return Engines().network && Engines().network->IsNetworkGame(); }
bool IsServer() { return Engines().network && Engines().network->IsServer(); }

}  // namespace Internal

void SetOneWayCollision(bool oneWay) { oneWayCollision = oneWay; }
bool GetOneWayCollision() { return oneWayCollision; }

// ---- Construction and shutdown ---------------------------------------------------------

Game::Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, std::uint32_t startingLevelIndex)
    : Engine::RenderingApplication(settings) {
  hud_ = new GUI::HUD();
  gameInstance = this;
  levelFactory_ = factory;
  lastTime_ = Core::GetTime();
  fields_.frameTime = 0.0;
  sceneGraph_ = new (__FILE__, __LINE__) Engine::SceneGraph(GetRenderer());
  const std::uint32_t count = levelFactory_ ? levelFactory_->GetLevelsCount() : 0;
  fields_.startingLevelIndex = startingLevelIndex < count ? startingLevelIndex : 0;
  fields_.currentLevelIndex = fields_.startingLevelIndex;
  collisionEngine_ = new Collision2D::CollisionEngine();
  physicsEngine_ = new (__FILE__, __LINE__) Physics2D::PhysicsEngine();
  physicsEngine_->AddReference();  // owned outright, deleted at shutdown
  physicsEngine_->SetContactListUpdate(&Game::ContactCallback);
  physicsEngine_->SetContactListUpdateData(this);
  soundEngine_ = new ::Sound::SoundEngine();
  if (!soundEngine_->Initialize(kDefaultSoundDevice, kSoundPeriodMs)) SayTheGamePlaysWithoutSound();
  soundEngine_->SetDistanceModel(kInverseDistanceClamped);
  if (networkPart.create) networkPart.create(*this);
  fields_.resolutionWidth = settings.width;
  fields_.resolutionHeight = settings.height;

  Internal::EngineSet& engines = Internal::Engines();
  engines.collision = collisionEngine_;
  engines.physics = physicsEngine_;
  engines.sound = soundEngine_;
  engines.network = GetNetworkLink();
  engines.sceneGraph = sceneGraph_.Get();
  engines.collisionAssets = &collisionAssets_;
}

Game::~Game() {
  // Whatever a shutdown did not free goes now, in the shutdown's order.
  if (!shutDown_) Shutdown();
  if (gameInstance == this) gameInstance = nullptr;
}

void Game::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  delete hud_;
  hud_ = nullptr;
  if (networkPart.shutdown) networkPart.shutdown(*this);
  if (currentLevel_) {
    currentLevel_->EndGameObjects();
    currentLevel_->OnEnd();
    OnGameEnd();
    currentLevel_->ReleaseResources();
    currentLevel_.Reset();
  }
  retainedTextures_.clear();
  loadedListener_.Reset();
  ReleaseCollisionAssets();
  levelFactory_.Reset();

  Internal::EngineSet& engines = Internal::Engines();
  if (engines.network == GetNetworkLink()) engines = Internal::EngineSet();
  if (networkPart.destroy) networkPart.destroy(*this);
  delete soundEngine_;
  soundEngine_ = nullptr;
  if (physicsEngine_) physicsEngine_->RemoveReference();
  physicsEngine_ = nullptr;
  delete collisionEngine_;
  collisionEngine_ = nullptr;

  replayFrames_.clear();
  // The next game must hear the live wheel.
  if (replaying_) PAL::SetWheelPlayback(false);
  for (Core::Object* object : managedObjects_) delete object;
  managedObjects_.clear();
  managedObjectNames_.clear();
}

int Game::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "Game"); }

Game* Game::GetInstance() { return gameInstance; }

void Game::SetNetworkPart(const NetworkPart& part) { networkPart = part; }

bool Game::IsNetworkGame() const { return networkLink_ && networkLink_->IsNetworkGame(); }
bool Game::IsServer() const { return networkLink_ && networkLink_->IsServer(); }

// ---- Accessors ------------------------------------------------------------------------------

void Game::SetTitle(const Core::String& title) { GetWindow().SetTitle(title.c_str()); }
Core::String Game::GetTitle() { return GetWindow().GetTitle(); }
void Game::SetIcon(const Core::String& file) { GetWindow().SetIcon(file.c_str()); }
Core::String Game::GetIcon() { return GetWindow().GetIconFile(); }

Core::String Game::GetDirectory() { return GameFolder::Get(); }

void Game::SetDirectoryForTesting(const Core::String& folder) { GameFolder::SetForTesting(folder); }

Core::String Game::GetExecutableName() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? Core::String() : Core::ToCoreString(self.filename().string());
}

Core::String Game::GetExecutableNameNoExtension() {
  Core::String name = GetExecutableName();
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

void Game::SetMasterVolume(float volume) {
  // NaN passes both clamps and would reach the sound library: keep the old volume.
  if (std::isnan(volume)) return;
  if (volume > 10.0f) volume = 10.0f;
  if (volume < 0.0f) volume = 0.0f;
  if (soundEngine_) soundEngine_->SetMasterVolume(volume);
}

float Game::GetMasterVolume() const { return soundEngine_ ? soundEngine_->GetMasterVolume() : 0.0f; }

void Game::AddManagedObject(Core::Object* object, const Core::String& name) {
  managedObjects_.push_back(object);
  managedObjectNames_.push_back(name);
}

void Game::AddCollisionAssets(Collision2D::CollisionActor* actor) { collisionAssets_.push_back(actor); }

// Builders make frames, animations and actors with new and hand the actor
// over here; the game deletes all three levels. Actors a saved game made
// free their own parts.
void Game::ReleaseCollisionAssets() { Internal::ReleaseCollisionActors(collisionAssets_, loadedCollisionAssets_); }

// ---- Level switches ----------------------------------------------------------------------------

void Game::RequestLevel(std::uint32_t index) {
  if (!levelFactory_ || index >= levelFactory_->GetLevelsCount()) return;
  fields_.pendingLevelIndex = index;
  fields_.levelSwitchPending = 1;
}

void Game::GoToLevel(std::uint32_t index) { RequestLevel(index); }

void Game::GoToLevel(const Core::String& name) {
  std::uint32_t index = 0;
  if (levelFactory_ && levelFactory_->GetLevelIndex(name, index)) RequestLevel(index);
}

void Game::GoToNextLevel() {
  if (fields_.currentLevelIndex + 1 != 0) RequestLevel(fields_.currentLevelIndex + 1);
}

void Game::GoToPreviousLevel() {
  if (fields_.currentLevelIndex > 0) RequestLevel(fields_.currentLevelIndex - 1);
}

void Game::RestartLevel() { RequestLevel(fields_.currentLevelIndex); }

// Steps 1 to 8 of a switch, shared with the unload before a load: the HUD,
// the old level and everything that belongs to it.
void Game::TearDownLevel() {
  if (hud_) hud_->Reset();
  if (currentLevel_) {
    currentLevel_->EndGameObjects();
    currentLevel_->OnEnd();
    currentLevel_->ReleaseResources();
    currentLevel_.Reset();
  }
  loadedListener_.Reset();
  Mark(FrameStage::kSwitchEngines);
  collisionEngine_->Clear();
  physicsEngine_->Reset();
  soundEngine_->StopAll();
  Mark(FrameStage::kSwitchInput);
  if (Input::Keyboard* keyboard = GetKeyboard()) keyboard->Reset();
  if (Input::Mouse* mouse = GetMouse()) mouse->Reset();
  ReleaseCollisionAssets();
}

// Pictures outlive the level that used them by one switch or load: a
// restart, a return to the level just left, a saved game of the same level,
// or a level sharing pictures with it finds them loaded instead of decoding
// and scaling them again. Those only the last switch kept are let go once
// the new level has what it needs, so at most two levels' pictures are ever
// loaded.
std::vector<Core::SmartPtr<Renderer::ITexture>> Game::TexturesInUse() const {
  std::vector<Core::SmartPtr<Renderer::ITexture>> inUse;
  for (Core::SmartPtr<Renderer::ITexture>& texture : Renderer::GetRegisteredTextures()) {
    const bool kept = std::find(retainedTextures_.begin(), retainedTextures_.end(), texture) != retainedTextures_.end();
    if (texture->GetReferenceCount() > (kept ? 2u : 1u)) inUse.push_back(std::move(texture));
  }
  return inUse;
}

void Game::SwitchLevel() {
  std::vector<Core::SmartPtr<Renderer::ITexture>> inUse = TexturesInUse();
  TearDownLevel();
  // Read only now: an OnEnd above may have retargeted the switch.
  fields_.currentLevelIndex = fields_.pendingLevelIndex;
  levelFactory_->Reset();
  if (IsNetworkGame()) GetNetworkLink()->ClearBaseNetObjects();
  GameObject::ResetIDCounter();
  Mark(FrameStage::kSwitchBuild);
  currentLevel_ = levelFactory_->CreateLevel(fields_.currentLevelIndex);
  Mark(FrameStage::kSwitchStart);
  if (currentLevel_) currentLevel_->OnStart();
  fields_.levelSwitchPending = 0;
  // The replicas went with the old level: a client asks for the new one's.
  if (IsNetworkGame() && !IsServer()) GetNetworkLink()->RequestFullState();
  retainedTextures_ = std::move(inUse);
  lastTime_ = Core::GetTime();
  updatesToDraw_ = 0;
  Mark(FrameStage::kSwitchEnd);
}

void Game::PrepareForLoad() {
  TearDownLevel();
  if (levelFactory_) levelFactory_->Reset();
  GameObject::ResetIDCounter();
  fields_.levelSwitchPending = 0;
  lastTime_ = Core::GetTime();
  updatesToDraw_ = 0;
}

// ---- Frames ---------------------------------------------------------------------------------------

void Game::RunFrame() {
  if (!currentLevel_ && levelFactory_) {
    currentLevel_ = levelFactory_->CreateLevel(fields_.currentLevelIndex);
    OnGameStart();
    if (currentLevel_) currentLevel_->OnStart();
    lastTime_ = Core::GetTime();
  }
  // The clock's own step: a stall longer than the longest step (a suspended
  // process) plays as the longest step.
  const float dt = static_cast<float>(std::clamp(fields_.frameTime / 1000.0, 0.0, static_cast<double>(kMaxFrameStep)));
  if (dt != 0.0f) Update(dt);
  const double now = Core::GetTime();
  fields_.frameTime = now - lastTime_;
  lastTime_ = now;
}

void Game::SetFrameProbe(FrameProbe* probe) { frameProbe = probe; }
FrameProbe* Game::GetFrameProbe() { return frameProbe; }

void Game::Update(float dt) {
  if (!IsAcceptedFrameStep(dt)) return;
  TakeFrameWheel();
  // Saved games and replays are carried out here, before a level switch;
  // the request slot is cleared every frame.
  CarryOutFileRequest();
  Mark(FrameStage::kClearFileRequest);
  fileRequest_ = 0;
  Mark(FrameStage::kLevelSwitch);
  if (fields_.levelSwitchPending) SwitchLevel();
  Mark(FrameStage::kInput);
  if (!replaying_) {
    if (Input::Mouse* mouse = GetMouse()) mouse->Update();
  }
  if (Input::Keyboard* keyboard = GetKeyboard()) keyboard->Update();
  Mark(FrameStage::kReplayInput);
  if (replaying_) PlayReplayFrame(dt);
  Mark(FrameStage::kHudUpdate);
  if (hud_) hud_->Update(dt);
  Mark(FrameStage::kRecordInput);
  if (fields_.recording && !replaying_) RecordReplayFrame(dt);
  Mark(FrameStage::kPreUpdate);
  PreUpdate(dt);
  // The factory answers a level for every valid index, so one exists here.
  if (currentLevel_) StepWorld(*currentLevel_, dt, this);
  // Everything above is the frame's whole effect on the game; what follows
  // only reads it, so a frame may leave it out (SetDrawInterval).
  frameDrawn_ = updatesToDraw_ == 0;
  updatesToDraw_ = frameDrawn_ ? drawInterval_ - 1 : updatesToDraw_ - 1;
  frameUndrawn_ = !frameDrawn_;
  Mark(FrameStage::kClearBackBuffer);
  if (frameDrawn_ && currentLevel_ && currentLevel_->GetClearBackBuffer()) {
    sceneGraph_->ClearBackBuffer(currentLevel_->GetClearColor());
  }
  Mark(FrameStage::kRenderViewports);
  if (frameDrawn_ && currentLevel_) currentLevel_->RenderViewports(dt);
  Mark(FrameStage::kHudRender);
  if (hud_) {
    if (frameDrawn_) {
      hud_->Render();
    } else if (Engine::RenderQueue* queue = Engine::RenderQueue::GetCurrent()) {
      // What the HUD's update queued was this frame's picture only: kept,
      // it would pile up and be drawn over the next drawn frame.
      queue->ClearScreenObjects();
    }
  }
  Mark(FrameStage::kFrameEnd);
}

void Game::SetDrawInterval(std::uint32_t interval) {
  drawInterval_ = interval == 0 ? 1 : interval;
  updatesToDraw_ = 0;
}

void Game::EndFrame() {
  RenderingApplication::EndFrame();
  frameUndrawn_ = false;
}

void Game::StepWorld(Level& level, float dt, Game* game) {
  Internal::EngineSet& engines = Internal::Engines();
  Mark(FrameStage::kLevel);
  level.InternalUpdate(dt);
  level.UpdatePass2(dt);
  level.UpdatePass3(dt);
  Mark(FrameStage::kPhysics);
  if (engines.physics) engines.physics->Update(dt);
  Mark(FrameStage::kCollision);
  if (engines.collision) engines.collision->Update(dt);
  Mark(FrameStage::kPostCollision);
  if (game) game->PostCollisionUpdate(dt);
  Mark(FrameStage::kContacts);
  if (engines.physics) engines.physics->PostCollisionUpdate(dt);
  Mark(FrameStage::kNetwork);
  if (engines.network) {
    engines.network->ResetRemoteKeyboards(dt);
    engines.network->Update(dt);
  }
  Mark(FrameStage::kOnlineSessions);
  if (game && networkPart.rebuildSessions) networkPart.rebuildSessions(*game);
  Mark(FrameStage::kNodes);
  level.UpdateNodes();
  Mark(FrameStage::kSceneGraph);
  if (engines.sceneGraph) engines.sceneGraph->Update(dt);
}

bool Game::FilterCollision(GameObject* a, GameObject* b, float* restitution, float* friction) {
  (void)a;
  (void)b;
  *restitution = kProposedRestitution;
  *friction = kProposedFriction;
  return true;
}

namespace {

// Where each object's results put each other object: the anchor of a
// contact on the other side is the other's own record of the hit (its last
// one, if it lists the pair twice). Each object's hits are indexed once, the
// first time it is asked for, so that every hit finds its counterpart by
// lookup instead of by scanning the other object's hits.
class HitIndex {
public:
  // Empties the table slot by slot, visiting only the slots filled since
  // the last call: the table and the hit list keep their storage from
  // frame to frame.
  void Clear() {
    for (std::size_t slot : filled_) ranges_[slot].owner = nullptr;
    filled_.clear();
    hits_.clear();
  }

  const Math::Vector2D* Find(const GameObject* owner, const GameObject* collided) {
    Range& range = Slot(owner);
    if (!range.owner) {
      const auto [first, last] = Add(owner);
      // Add appends to the hit list only: the slot's place is unchanged.
      range = {owner, first, last};
    }
    const auto first = hits_.begin() + static_cast<std::ptrdiff_t>(range.first);
    const auto last = hits_.begin() + static_cast<std::ptrdiff_t>(range.last);
    const Hit key{collided, 0xFFFFFFFFu, Math::Vector2D()};
    auto it = std::upper_bound(first, last, key);
    if (it == first) return nullptr;
    --it;
    return it->collided == collided ? &it->contactPosition : nullptr;
  }

private:
  struct Hit {
    const GameObject* collided;
    std::uint32_t index;
    Math::Vector2D contactPosition;
    bool operator<(const Hit& other) const {
      if (collided != other.collided) return std::less<const GameObject*>()(collided, other.collided);
      return index < other.index;
    }
  };
  // An owner's hits in hits_; a null owner marks a free slot.
  struct Range {
    const GameObject* owner = nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
  };

  static std::size_t Hash(const GameObject* owner) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(owner) >> 4) * 0x9E3779B97F4A7C15ull);
  }

  // The owner's slot, or the free slot where it goes. The table is kept
  // at most half full, so a probe always ends.
  Range& Slot(const GameObject* owner) {
    if ((filled_.size() + 1) * 2 > ranges_.size()) Grow();
    const std::size_t mask = ranges_.size() - 1;
    for (std::size_t slot = Hash(owner) & mask;; slot = (slot + 1) & mask) {
      Range& range = ranges_[slot];
      if (range.owner == owner) return range;
      if (!range.owner) {
        filled_.push_back(slot);
        return range;
      }
    }
  }

  // Runs before a slot is taken, so every listed slot holds an owner.
  void Grow() {
    std::vector<Range> old(std::max<std::size_t>(16, ranges_.size() * 2));
    old.swap(ranges_);
    std::vector<std::size_t> filled;
    filled.swap(filled_);
    const std::size_t mask = ranges_.size() - 1;
    for (std::size_t slot : filled) {
      const Range& range = old[slot];
      std::size_t at = Hash(range.owner) & mask;
      while (ranges_[at].owner) at = (at + 1) & mask;
      ranges_[at] = range;
      filled_.push_back(at);
    }
  }

  std::pair<std::size_t, std::size_t> Add(const GameObject* owner) {
    const std::size_t first = hits_.size();
    const CollisionResultsHandle results = owner->GetCollisionResults();
    const std::uint32_t count = results.GetNumberOfCollidedSprites(true);
    for (std::uint32_t k = 0; k < count; ++k) {
      const GameObject* collided = results.GetCollidedSprite(k, true);
      if (collided) hits_.push_back({collided, k, results.GetCollidedSpriteData(k)->contactPosition});
    }
    std::sort(hits_.begin() + static_cast<std::ptrdiff_t>(first), hits_.end());
    return {first, hits_.size()};
  }

  std::vector<Range> ranges_;
  std::vector<std::size_t> filled_;
  std::vector<Hit> hits_;
};

}  // namespace

// Turns the collision results of every object with a rigid body into
// contacts, each offered to the collision rule first.
void Game::ContactCallback(Physics2D::PhysicsEngine* engine, void* data) {
  if (!engine) return;
  Mark(FrameStage::kContactCallback);
  ContactsFromResults(engine, static_cast<Game*>(data));
  Mark(FrameStage::kContactSolve);
}

void Game::ContactsFromResults(Physics2D::PhysicsEngine* engine, Game* game) {
  // The list may grow while contacts are added, and a rule may remove a
  // body: walk a copy that keeps them alive. The copy and the hit index
  // keep their storage from frame to frame; the copy's references are
  // dropped on the way out, so no body outlives its level through it. A
  // rule that stepped the world again from inside would use its own.
  struct Scratch {
    std::vector<Core::SmartPtr<Physics2D::RigidBody>> bodies;
    HitIndex counterparts;
  };
  thread_local Scratch kept;
  thread_local bool walking = false;
  Scratch nested;
  Scratch& scratch = walking ? nested : kept;
  struct Release {
    Scratch& scratch;
    bool& walking;
    bool outer;
    ~Release() {
      scratch.bodies.clear();
      if (outer) walking = false;
    }
  } release{scratch, walking, !walking};
  walking = true;
  std::vector<Core::SmartPtr<Physics2D::RigidBody>>& bodies = scratch.bodies;
  bodies.assign(engine->GetRigidBodyList().begin(), engine->GetRigidBodyList().end());
  HitIndex& counterparts = scratch.counterparts;
  counterparts.Clear();
  for (const auto& body : bodies) {
    if (!body) continue;
    // A body restored from a saved game without its object has no owner.
    auto* object = static_cast<GameObject*>(body->GetData());
    if (!object) continue;
    const CollisionResultsHandle results = object->GetCollisionResults();
    const std::uint32_t hits = results.GetNumberOfCollidedSprites(true);
    for (std::uint32_t h = 0; h < hits; ++h) {
      const Collision2D::DGEO_C* hit = results.GetCollidedSpriteData(h);
      GameObject* other = results.GetCollidedSprite(h, true);
      if (!hit || !other) continue;
      const Math::Vector2D* counterpart = counterparts.Find(other, object);
      const Math::Vector2D anchor2 = counterpart ? *counterpart : other->GetPosition();
      auto offer = [&](const Collision2D::ShapeHitRecord& shape) {
        const std::int32_t points = std::min(shape.numberOfIntersectedPoints, Collision2D::ShapeHitRecord::kMaxPoints);
        for (std::int32_t k = 0; k < points; ++k) {
          float restitution = kProposedRestitution;
          float friction = kProposedFriction;
          oneWayCollision = false;
          if (!Filter(game, object, other, &restitution, &friction)) continue;
          Core::SmartPtr<Physics2D::Contact> contact = new (__FILE__, __LINE__) Physics2D::Contact(
              shape.contactPoint[static_cast<std::size_t>(k)], shape.normal[static_cast<std::size_t>(k)],
              hit->contactPosition, anchor2, shape.penetrationDistance, restitution, friction, 1);
          engine->AddContact(object->GetPhysicsId(), oneWayCollision ? 0 : other->GetPhysicsId(), contact);
        }
      };
      for (std::int32_t s = 0; s < hit->lineSegments.Used(); ++s) offer(hit->lineSegments[static_cast<std::size_t>(s)]);
      for (std::int32_t s = 0; s < hit->circles.Used(); ++s) offer(hit->circles[static_cast<std::size_t>(s)]);
    }
    auto offerStatic = [&](const Collision2D::ShapeHitRecord& shape) {
      const std::int32_t points = std::min(shape.numberOfIntersectedPoints, Collision2D::ShapeHitRecord::kMaxPoints);
      for (std::int32_t k = 0; k < points; ++k) {
        float restitution = kProposedRestitution;
        float friction = kProposedFriction;
        oneWayCollision = false;
        if (!Filter(game, object, nullptr, &restitution, &friction)) continue;
        Core::SmartPtr<Physics2D::Contact> contact = new (__FILE__, __LINE__) Physics2D::Contact(
            shape.contactPoint[static_cast<std::size_t>(k)], shape.normal[static_cast<std::size_t>(k)],
            shape.contactPosition, Math::Vector2D(), shape.penetrationDistance, restitution, friction, 0);
        engine->AddContact(object->GetPhysicsId(), 0, contact);
      }
    };
    for (std::uint32_t i = 0; i < results.GetNumberOfCollidedLineSegments(); ++i) {
      offerStatic(*results.GetCollidedLineSegmentData(i));
    }
    for (std::uint32_t i = 0; i < results.GetNumberOfCollidedCircles(); ++i) {
      offerStatic(*results.GetCollidedCircleData(i));
    }
  }
}

// ---- The frame's file request ------------------------------------------------------------

void Game::CarryOutFileRequest() {
  Mark(FrameStage::kWriteReplay);
  if (fileRequest_ == Internal::kRequestWriteReplay) WriteReplayFile();
  Mark(FrameStage::kReadReplay);
  if (fileRequest_ == Internal::kRequestStartReplay && !ReadReplayFile()) {
    fileRequest_ = 0;
    replaying_ = 0;
  }
  Mark(FrameStage::kFileRequest);
  switch (fileRequest_) {
    case Internal::kRequestSave:
      SaveTo(saveGamePath_);
      saveGamePath_.clear();
      break;
    case Internal::kRequestLoad:
      LoadFrom(loadGamePath_);
      loadGamePath_.clear();
      break;
    case Internal::kRequestStartReplay: {
      const bool saved = SaveTo(saveGamePath_);
      if (LoadFrom(loadGamePath_)) {
        // The saved game was made while recording was on.
        fields_.recording = 0;
      } else {
        replaying_ = 0;
      }
      (void)saved;
      saveGamePath_.clear();
      loadGamePath_.clear();
      break;
    }
    default:
      break;
  }
  // A replay whose data or saved game could not be read has ended.
  HoldLiveWheel();
}

}  // namespace Halvex
