#pragma once
// The four object recipes (sound, text, sprite, particle system) that build
// every object of the stages and screens from one row of values, and the
// game-object operations they call, behind an interface so that a test can
// record the exact call sequence.
//
// A recipe never varies: a row says only what differs between objects.
// Where the sprite recipe asks whether the game is a network client it asks
// again before the rigid body, as the two steps may be reached at different
// moments of a session.

#include <cstdint>
#include <string>
#include <vector>

#include "game/brenlow_StageData.h"

namespace Brenlow {

class MyLevelFactory;

// Opaque handles of the things a recipe makes; the engine-backed API hands
// out its own objects, a test's fake any distinct pointers.
struct BuiltObject;
struct BuiltAnimation;
struct BuiltCollision;
struct BuiltEmitter;

// One call per engine operation the recipes use, named after it.
class ObjectApi {
public:
  virtual ~ObjectApi() = default;

  // The executable's folder, without a trailing separator.
  virtual std::string GetDirectory() = 0;
  // The network-client test: IsServer is asked only after IsNetworkGame
  // answered true.
  virtual bool IsNetworkGame() = 0;
  virtual bool IsServer() = 0;

  // Animations and sprites.
  virtual BuiltAnimation* NewAnimation(const std::string& path, std::int32_t columns, std::int32_t rows,
                                       const std::vector<float>& delays) = 0;
  virtual void SetAnimationName(BuiltAnimation* animation, const std::string& name) = 0;
  virtual BuiltObject* NewSprite(const std::string& className, const std::vector<BuiltAnimation*>& animations) = 0;
  // Drops the builder's own references (the sprite keeps its own).
  virtual void ReleaseAnimations(const std::vector<BuiltAnimation*>& animations) = 0;

  // The collision object.
  virtual BuiltCollision* NewDynamicObject() = 0;
  virtual void AddCollisionData(BuiltCollision* c, std::int32_t actor, std::uint32_t animation,
                                std::uint32_t frame) = 0;
  virtual void SetCollisionType(BuiltCollision* c, std::uint8_t type) = 0;
  virtual void SetCollisionThickness(BuiltCollision* c, float thickness) = 0;
  virtual void SetBoundingRectangleCheckingTileMap(BuiltCollision* c, std::uint8_t flag) = 0;
  virtual void SetZCollision(BuiltCollision* c, std::uint8_t z) = 0;
  virtual void SetCanCollid(BuiltCollision* c, std::uint8_t z, std::uint8_t value) = 0;
  virtual void SetUpdateOnIdle(BuiltCollision* c, std::uint8_t flag) = 0;
  virtual std::uint8_t GetCollisionId(std::uint32_t layer) = 0;
  virtual void AddCollision(BuiltObject* o, BuiltCollision* c, std::uint8_t collisionId) = 0;

  // Every object.
  virtual void SetName(BuiltObject* o, const std::string& name) = 0;
  virtual void SetPosition(BuiltObject* o, float x, float y) = 0;
  virtual void SetLifeTime(BuiltObject* o, float seconds) = 0;
  virtual void SetVisible(BuiltObject* o, bool visible) = 0;
  virtual void SetRotationAngle(BuiltObject* o, float degrees) = 0;
  virtual void SetScale(BuiltObject* o, float x, float y) = 0;
  virtual void SetCenter(BuiltObject* o, float x, float y) = 0;
  virtual void SetOpacity(BuiltObject* o, float opacity) = 0;
  virtual void SetZOrder(BuiltObject* o, float z) = 0;
  virtual void SetHUDObject(BuiltObject* o, bool hud) = 0;

  // Sprites.
  virtual void SetCollisionActorIndex(BuiltObject* o, std::int32_t actor) = 0;
  virtual void Play(BuiltObject* o, bool play) = 0;
  virtual void SetCurrentAnimationIndex(BuiltObject* o, std::uint32_t index, bool restart) = 0;
  virtual void SetCurrentFrameIndex(BuiltObject* o, std::uint32_t index, bool force) = 0;
  virtual void SetLoop(BuiltObject* o, bool loop) = 0;
  virtual void SetAnimationSpeed(BuiltObject* o, float speed) = 0;
  virtual void SetFlipHorizontal(BuiltObject* o, bool flip) = 0;
  virtual void SetFlipVertical(BuiltObject* o, bool flip) = 0;
  virtual void AddPhysicalProperties(BuiltObject* o, float mass, float inertia, float centerX, float centerY,
                                     std::uint32_t integrator) = 0;
  virtual void SetVelocity(BuiltObject* o, float x, float y) = 0;
  virtual void SetAngularVelocity(BuiltObject* o, float degreesPerSecond) = 0;

  // Sounds.
  virtual BuiltObject* NewSound(const std::string& path, std::uint32_t mode, float intensity, bool looping,
                                float fraction, bool flag) = 0;
  virtual void PlaySound(BuiltObject* o, bool restart) = 0;
  virtual void SetVolume(BuiltObject* o, float volume) = 0;
  virtual void SetPitch(BuiltObject* o, float pitch) = 0;

  // Texts.
  virtual BuiltObject* NewText(const std::string& className, const std::string& text,
                               const std::string& fontPath) = 0;

  // Particle systems.
  virtual BuiltEmitter* NewPointEmitter(float x, float y, float minAngle, float maxAngle) = 0;
  virtual BuiltObject* NewParticleSystem(const std::string& className, const std::string& path,
                                         std::uint32_t count, float size, float gravityX, float gravityY) = 0;
  virtual void SetEmitter(BuiltObject* o, BuiltEmitter* e) = 0;
  virtual void SetRecycleParticles(BuiltObject* o, bool recycle) = 0;
  virtual void SetEmissionRate(BuiltObject* o, float minimum, float maximum) = 0;
  virtual void SetSrcBlendFactor(BuiltObject* o, std::uint32_t code) = 0;
  virtual void SetDstBlendFactor(BuiltObject* o, std::uint32_t code) = 0;
  // Two colours r,g,b,a; two scales x,y.
  virtual void SetParticleStartingColor(BuiltObject* o, const std::array<float, 8>& colors) = 0;
  virtual void SetParticleEndingColor(BuiltObject* o, const std::array<float, 8>& colors) = 0;
  virtual void SetParticleLifeTime(BuiltObject* o, float minimum, float maximum) = 0;
  virtual void SetParticleSpeed(BuiltObject* o, float minimum, float maximum) = 0;
  virtual void SetParticleDirection(BuiltObject* o, std::uint32_t direction) = 0;
  virtual void SetParticleStartingScale(BuiltObject* o, const std::array<float, 4>& scales) = 0;
  virtual void SetParticleEndingScale(BuiltObject* o, const std::array<float, 4>& scales) = 0;
  virtual void SetUseLocalCoordinates(BuiltObject* o, bool local) = 0;
  virtual void WarmUp(BuiltObject* o, float seconds) = 0;

  // Files the object in the layer (not networked, no owner).
  virtual void AddGameObject(std::uint32_t layer, BuiltObject* o) = 0;
};

// The recipes. layer is the factory's layer index the object goes to; hud
// marks the texts and sprites of a HUD layer. Each returns the object it
// added.
BuiltObject* BuildSound(ObjectApi& api, std::uint32_t layer, const SoundRow& row);
BuiltObject* BuildText(ObjectApi& api, std::uint32_t layer, bool hud, const TextRow& row);
BuiltObject* BuildSprite(ObjectApi& api, std::uint32_t layer, bool hud, const SpriteRow& row);
BuiltObject* BuildParticleSystem(ObjectApi& api, std::uint32_t layer, const ParticleRow& row);
// Dispatches on the row's kind.
BuiltObject* BuildObject(ObjectApi& api, std::uint32_t layer, bool hud, const ObjectRow& row);

// The operations on the real engine: objects go to the factory's layers and
// into its kept list. Unknown class names make a plain object of the kind
// (the data check rejects them before that).
class EngineObjectApi : public ObjectApi {
public:
  explicit EngineObjectApi(MyLevelFactory& factory) : factory_(factory) {}

  std::string GetDirectory() override;
  bool IsNetworkGame() override;
  bool IsServer() override;
  BuiltAnimation* NewAnimation(const std::string& path, std::int32_t columns, std::int32_t rows,
                               const std::vector<float>& delays) override;
  void SetAnimationName(BuiltAnimation* animation, const std::string& name) override;
  BuiltObject* NewSprite(const std::string& className, const std::vector<BuiltAnimation*>& animations) override;
  void ReleaseAnimations(const std::vector<BuiltAnimation*>& animations) override;
  BuiltCollision* NewDynamicObject() override;
  void AddCollisionData(BuiltCollision* c, std::int32_t actor, std::uint32_t animation, std::uint32_t frame) override;
  void SetCollisionType(BuiltCollision* c, std::uint8_t type) override;
  void SetCollisionThickness(BuiltCollision* c, float thickness) override;
  void SetBoundingRectangleCheckingTileMap(BuiltCollision* c, std::uint8_t flag) override;
  void SetZCollision(BuiltCollision* c, std::uint8_t z) override;
  void SetCanCollid(BuiltCollision* c, std::uint8_t z, std::uint8_t value) override;
  void SetUpdateOnIdle(BuiltCollision* c, std::uint8_t flag) override;
  std::uint8_t GetCollisionId(std::uint32_t layer) override;
  void AddCollision(BuiltObject* o, BuiltCollision* c, std::uint8_t collisionId) override;
  void SetName(BuiltObject* o, const std::string& name) override;
  void SetPosition(BuiltObject* o, float x, float y) override;
  void SetLifeTime(BuiltObject* o, float seconds) override;
  void SetVisible(BuiltObject* o, bool visible) override;
  void SetRotationAngle(BuiltObject* o, float degrees) override;
  void SetScale(BuiltObject* o, float x, float y) override;
  void SetCenter(BuiltObject* o, float x, float y) override;
  void SetOpacity(BuiltObject* o, float opacity) override;
  void SetZOrder(BuiltObject* o, float z) override;
  void SetHUDObject(BuiltObject* o, bool hud) override;
  void SetCollisionActorIndex(BuiltObject* o, std::int32_t actor) override;
  void Play(BuiltObject* o, bool play) override;
  void SetCurrentAnimationIndex(BuiltObject* o, std::uint32_t index, bool restart) override;
  void SetCurrentFrameIndex(BuiltObject* o, std::uint32_t index, bool force) override;
  void SetLoop(BuiltObject* o, bool loop) override;
  void SetAnimationSpeed(BuiltObject* o, float speed) override;
  void SetFlipHorizontal(BuiltObject* o, bool flip) override;
  void SetFlipVertical(BuiltObject* o, bool flip) override;
  void AddPhysicalProperties(BuiltObject* o, float mass, float inertia, float centerX, float centerY,
                             std::uint32_t integrator) override;
  void SetVelocity(BuiltObject* o, float x, float y) override;
  void SetAngularVelocity(BuiltObject* o, float degreesPerSecond) override;
  BuiltObject* NewSound(const std::string& path, std::uint32_t mode, float intensity, bool looping, float fraction,
                        bool flag) override;
  void PlaySound(BuiltObject* o, bool restart) override;
  void SetVolume(BuiltObject* o, float volume) override;
  void SetPitch(BuiltObject* o, float pitch) override;
  BuiltObject* NewText(const std::string& className, const std::string& text, const std::string& fontPath) override;
  BuiltEmitter* NewPointEmitter(float x, float y, float minAngle, float maxAngle) override;
  BuiltObject* NewParticleSystem(const std::string& className, const std::string& path, std::uint32_t count,
                                 float size, float gravityX, float gravityY) override;
  void SetEmitter(BuiltObject* o, BuiltEmitter* e) override;
  void SetRecycleParticles(BuiltObject* o, bool recycle) override;
  void SetEmissionRate(BuiltObject* o, float minimum, float maximum) override;
  void SetSrcBlendFactor(BuiltObject* o, std::uint32_t code) override;
  void SetDstBlendFactor(BuiltObject* o, std::uint32_t code) override;
  void SetParticleStartingColor(BuiltObject* o, const std::array<float, 8>& colors) override;
  void SetParticleEndingColor(BuiltObject* o, const std::array<float, 8>& colors) override;
  void SetParticleLifeTime(BuiltObject* o, float minimum, float maximum) override;
  void SetParticleSpeed(BuiltObject* o, float minimum, float maximum) override;
  void SetParticleDirection(BuiltObject* o, std::uint32_t direction) override;
  void SetParticleStartingScale(BuiltObject* o, const std::array<float, 4>& scales) override;
  void SetParticleEndingScale(BuiltObject* o, const std::array<float, 4>& scales) override;
  void SetUseLocalCoordinates(BuiltObject* o, bool local) override;
  void WarmUp(BuiltObject* o, float seconds) override;
  void AddGameObject(std::uint32_t layer, BuiltObject* o) override;

private:
  MyLevelFactory& factory_;
};

// Builds one object from a row on the factory's layers with the engine.
// The screens and any code of the game call these.
void BuildObjectOnFactory(MyLevelFactory& factory, std::uint32_t layer, bool hud, const ObjectRow& row);
// Every object of a layer in order, then its collision file.
void BuildLayerOnFactory(MyLevelFactory& factory, const LayerData& layer);

}  // namespace Brenlow
