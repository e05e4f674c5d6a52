/*
 * Stands in for the engine behind the Brenlow::ObjectApi interface, so that a recipe's work can be
 * checked as an ordered list of text lines instead of on real game objects. The New… methods hand
 * out numbered handles, and the recipe passes these back into the setters, where the number says
 * which object is meant. The log, the network flags and the directory are public for the test to
 * set or read, while the number counters are private.
 */
#pragma once
// A fake of the game-object operations the object recipes call: each call
// becomes one line of a log ("SetName(o1, cursor)"), objects are numbered
// o1, o2 … in creation order (animations a1 …, collision objects c1 …,
// emitters e1 …), and the network answers are set by the test.

#include <string>
#include <vector>

#include "game/brenlow_ObjectBuilders.h"

namespace GameTest {

// The log and the counters belong to the instance, so a test whose expected lines start at o1
// needs a fresh one. Emptying calls between two recipes leaves the counters alone: after two
// objects the next is still o3.
class RecordingObjectApi : public Brenlow::ObjectApi {
public:
  // Log only appends here, so the order of the entries is the order of the calls, and comparing
  // the whole vector also checks the sequence a recipe keeps.
  std::vector<std::string> calls;
  bool networkGame = false;
  bool server = false;
  // Handed out by GetDirectory as it stands at that moment, so a test that wants another folder
  // must set it before running the recipe.
  std::string directory = "/game";

  // Answers from the field alone and leaves no line in calls, so an expected log must not list it.
  std::string GetDirectory() override { return directory; }
  bool IsNetworkGame() override;
  bool IsServer() override;
  Brenlow::BuiltAnimation* NewAnimation(const std::string& path, std::int32_t columns, std::int32_t rows,
                                        const std::vector<float>& delays) override;
  void SetAnimationName(Brenlow::BuiltAnimation* animation, const std::string& name) override;
  // Sprites, sounds, texts and particle systems all come back as BuiltObject handles and so share
  // the o numbers: a sprite followed by a sound gives o1 and o2.
  Brenlow::BuiltObject* NewSprite(const std::string& className,
                                  const std::vector<Brenlow::BuiltAnimation*>& animations) override;
  void ReleaseAnimations(const std::vector<Brenlow::BuiltAnimation*>& animations) override;
  // Despite its name this returns a BuiltCollision handle, so its result counts among the c
  // numbers and does not move the o numbers on.
  Brenlow::BuiltCollision* NewDynamicObject() override;
  void AddCollisionData(Brenlow::BuiltCollision* c, std::int32_t actor, std::uint32_t animation,
                        std::uint32_t frame) override;
  void SetCollisionType(Brenlow::BuiltCollision* c, std::uint8_t type) override;
  void SetCollisionThickness(Brenlow::BuiltCollision* c, float thickness) override;
  void SetBoundingRectangleCheckingTileMap(Brenlow::BuiltCollision* c, std::uint8_t flag) override;
  void SetZCollision(Brenlow::BuiltCollision* c, std::uint8_t z) override;
  void SetCanCollid(Brenlow::BuiltCollision* c, std::uint8_t z, std::uint8_t value) override;
  void SetUpdateOnIdle(Brenlow::BuiltCollision* c, std::uint8_t flag) override;
  std::uint8_t GetCollisionId(std::uint32_t layer) override;
  void AddCollision(Brenlow::BuiltObject* o, Brenlow::BuiltCollision* c, std::uint8_t collisionId) override;
  void SetName(Brenlow::BuiltObject* o, const std::string& name) override;
  void SetPosition(Brenlow::BuiltObject* o, float x, float y) override;
  void SetLifeTime(Brenlow::BuiltObject* o, float seconds) override;
  void SetVisible(Brenlow::BuiltObject* o, bool visible) override;
  void SetRotationAngle(Brenlow::BuiltObject* o, float degrees) override;
  void SetScale(Brenlow::BuiltObject* o, float x, float y) override;
  void SetCenter(Brenlow::BuiltObject* o, float x, float y) override;
  void SetOpacity(Brenlow::BuiltObject* o, float opacity) override;
  void SetZOrder(Brenlow::BuiltObject* o, float z) override;
  void SetHUDObject(Brenlow::BuiltObject* o, bool hud) override;
  void SetCollisionActorIndex(Brenlow::BuiltObject* o, std::int32_t actor) override;
  void Play(Brenlow::BuiltObject* o, bool play) override;
  void SetCurrentAnimationIndex(Brenlow::BuiltObject* o, std::uint32_t index, bool restart) override;
  void SetCurrentFrameIndex(Brenlow::BuiltObject* o, std::uint32_t index, bool force) override;
  void SetLoop(Brenlow::BuiltObject* o, bool loop) override;
  void SetAnimationSpeed(Brenlow::BuiltObject* o, float speed) override;
  void SetFlipHorizontal(Brenlow::BuiltObject* o, bool flip) override;
  void SetFlipVertical(Brenlow::BuiltObject* o, bool flip) override;
  void AddPhysicalProperties(Brenlow::BuiltObject* o, float mass, float inertia, float centerX, float centerY,
                             std::uint32_t integrator) override;
  void SetVelocity(Brenlow::BuiltObject* o, float x, float y) override;
  void SetAngularVelocity(Brenlow::BuiltObject* o, float degreesPerSecond) override;
  Brenlow::BuiltObject* NewSound(const std::string& path, std::uint32_t mode, float intensity, bool looping,
                                 float fraction, bool flag) override;
  void PlaySound(Brenlow::BuiltObject* o, bool restart) override;
  void SetVolume(Brenlow::BuiltObject* o, float volume) override;
  void SetPitch(Brenlow::BuiltObject* o, float pitch) override;
  Brenlow::BuiltObject* NewText(const std::string& className, const std::string& text,
                                const std::string& fontPath) override;
  Brenlow::BuiltEmitter* NewPointEmitter(float x, float y, float minAngle, float maxAngle) override;
  Brenlow::BuiltObject* NewParticleSystem(const std::string& className, const std::string& path,
                                          std::uint32_t count, float size, float gravityX, float gravityY) override;
  void SetEmitter(Brenlow::BuiltObject* o, Brenlow::BuiltEmitter* e) override;
  void SetRecycleParticles(Brenlow::BuiltObject* o, bool recycle) override;
  void SetEmissionRate(Brenlow::BuiltObject* o, float minimum, float maximum) override;
  void SetSrcBlendFactor(Brenlow::BuiltObject* o, std::uint32_t code) override;
  void SetDstBlendFactor(Brenlow::BuiltObject* o, std::uint32_t code) override;
  void SetParticleStartingColor(Brenlow::BuiltObject* o, const std::array<float, 8>& colors) override;
  void SetParticleEndingColor(Brenlow::BuiltObject* o, const std::array<float, 8>& colors) override;
  void SetParticleLifeTime(Brenlow::BuiltObject* o, float minimum, float maximum) override;
  void SetParticleSpeed(Brenlow::BuiltObject* o, float minimum, float maximum) override;
  void SetParticleDirection(Brenlow::BuiltObject* o, std::uint32_t direction) override;
  void SetParticleStartingScale(Brenlow::BuiltObject* o, const std::array<float, 4>& scales) override;
  void SetParticleEndingScale(Brenlow::BuiltObject* o, const std::array<float, 4>& scales) override;
  void SetUseLocalCoordinates(Brenlow::BuiltObject* o, bool local) override;
  void WarmUp(Brenlow::BuiltObject* o, float seconds) override;
  // Here the layer comes before the object, whereas the setters take the handle first; keep that
  // in mind when reading or extending the log format.
  void AddGameObject(std::uint32_t layer, Brenlow::BuiltObject* o) override;

private:
  // Handles are 1-based numbers dressed as pointers; never dereferenced.
  template <typename T>
  static T* Handle(std::uintptr_t n) {
    // The number itself becomes the address, so nothing is allocated and nothing has to be freed.
    // The first object and the first animation both have address 1, and only the static type T
    // keeps them apart. Starting at 1 keeps every handle distinct from null.
    return reinterpret_cast<T*>(n);
  }
  template <typename T>
  static std::uintptr_t Number(T* h) {
    // The inverse of Handle: address 2 reads back as 2, ready to follow the kind's letter in a log
    // line. A null handle would read as 0, a number that is never given out.
    return reinterpret_cast<std::uintptr_t>(h);
  }
  // Takes the finished line by value and moves it into the log, so callers can pass a temporary
  // without a second copy.
  void Log(std::string line) { calls.push_back(std::move(line)); }
  // One counter for each kind of handle, so creating an animation does not shift the object
  // numbers a test expects. At 0 no handle of that kind has been given out yet.
  std::uintptr_t objects_ = 0, animations_ = 0, collisions_ = 0, emitters_ = 0;
};

}  // namespace GameTest
