/*
 * Turns rows of stage data into game objects and puts them in a layer. The Build functions hold
 * the order of the steps and speak only to an ObjectApi, through opaque handles, so the same
 * sequence can run against another implementation. EngineObjectApi is the one that does the work
 * on the engine: it casts the handles back to engine types and finds layers and collision actors
 * in the level factory. BuildLayerOnFactory runs a whole layer's rows through it and then reads
 * the layer's static collision; BuildObjectOnFactory does a single row.
 */
#include "game/brenlow_ObjectBuilders.h"

#include <cstdio>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_GameClasses.h"
#include "game/brenlow_HelpClass.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_SmokeClass.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_MyGame.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "physics2d/Physics2D_MassProperties.h"

namespace Brenlow {

namespace {

// True only for a machine that joined a network game without being its server. BuildSprite gives
// such a machine the picture but neither collision nor physics; a single-player game and a server
// get both.
bool IsNetworkClient(ObjectApi& api) { return api.IsNetworkGame() && !api.IsServer(); }

}  // namespace

// Sounds take no HUD flag, unlike texts and sprites. The file name in the row is relative to the
// Sounds folder, so "a.wav" becomes Resources\Sounds\a.wav under the game's directory.
BuiltObject* BuildSound(ObjectApi& api, std::uint32_t layer, const SoundRow& row) {
  const std::string path = api.GetDirectory() + "\\Resources\\Sounds\\" + row.file;
  BuiltObject* o = api.NewSound(path, 0, 10.0f, row.loop, 0.0f, false);
  api.SetName(o, row.name);
  api.SetPosition(o, row.x, row.y);
  if (row.plays) api.PlaySound(o, false);
  api.SetVolume(o, row.volume);
  api.SetPitch(o, 1.0f);
  api.SetLifeTime(o, 0.0f);
  // The object joins the layer last, with its properties already set; the other builders keep the
  // same order.
  api.AddGameObject(layer, o);
  return o;
}

// The class name in the row decides which text class NewText makes; the remaining steps are the
// same for all of them.
BuiltObject* BuildText(ObjectApi& api, std::uint32_t layer, bool hud, const TextRow& row) {
  // The font's name is used twice, as folder and as base name: "arial" gives
  // Resources\Fonts\arial\arial, with no extension added here.
  const std::string fontPath = api.GetDirectory() + "\\Resources\\Fonts\\" + row.font + "\\" + row.font;
  BuiltObject* o = api.NewText(row.className, row.text, fontPath);
  api.SetName(o, row.name);
  api.SetPosition(o, row.x, row.y);
  api.SetLifeTime(o, 0.0f);
  api.SetVisible(o, true);
  api.SetRotationAngle(o, 0.0f);
  api.SetScale(o, 1.0f, 1.0f);
  api.SetCenter(o, 0.0f, 0.0f);
  api.SetOpacity(o, 1.0f);
  api.SetZOrder(o, row.z);
  // The flag is only ever switched on here; for other layers the text keeps whatever its
  // constructor set.
  if (hud) api.SetHUDObject(o, true);
  api.AddGameObject(layer, o);
  return o;
}

// Works in a fixed order: animations, the sprite made from them, collision, plain properties,
// physics, layer. The animations stay referenced by this function's calls from NewAnimation until
// ReleaseAnimations, so they outlive the making of the sprite.
BuiltObject* BuildSprite(ObjectApi& api, std::uint32_t layer, bool hud, const SpriteRow& row) {
  const std::string folder = api.GetDirectory() + "\\Resources\\Animations\\";
  std::vector<BuiltAnimation*> animations;
  animations.reserve(row.animations.size());
  // Animations keep the order of the row, and row.animationIndex below counts in that same order.
  for (const AnimationRow& a : row.animations) {
    BuiltAnimation* animation = api.NewAnimation(folder + a.picture, a.columns, a.rows, a.delays);
    api.SetAnimationName(animation, PictureStem(a.picture));
    animations.push_back(animation);
  }
  BuiltObject* o = api.NewSprite(row.className, animations);

  // Both conditions matter: the row must ask for collision, and the machine must not be a network
  // client. The collision object is filled completely before it is attached to the sprite.
  if (row.hasCollision && !IsNetworkClient(api)) {
    const CollisionRow& c = row.collision;
    BuiltCollision* dynamic = api.NewDynamicObject();
    // The shape is registered for animation 0, frame 0 only, whatever animation and frame the
    // sprite starts on.
    api.AddCollisionData(dynamic, row.actor, 0, 0);
    api.SetCollisionType(dynamic, c.type);
    api.SetCollisionThickness(dynamic, c.thickness);
    api.SetBoundingRectangleCheckingTileMap(dynamic, c.tileMapFlag);
    api.SetZCollision(dynamic, c.z);
    // Only the listed groups are set, each to 1; groups not listed keep the default of the new
    // collision object.
    for (std::uint8_t group : c.canCollide) api.SetCanCollid(dynamic, group, 1);
    api.SetUpdateOnIdle(dynamic, c.updateOnIdle);
    // The id comes from the layer the sprite is about to join, so the same layer index must be
    // used here and in AddGameObject.
    api.AddCollision(o, dynamic, api.GetCollisionId(layer));
  }

  api.SetName(o, row.name);
  api.SetCollisionActorIndex(o, row.actor);
  api.SetOpacity(o, row.opacity);
  api.Play(o, row.play);
  api.SetPosition(o, row.x, row.y);
  // The animation is chosen before the frame, because the frame index refers to a picture within
  // the current animation.
  api.SetCurrentAnimationIndex(o, row.animationIndex, false);
  api.SetCurrentFrameIndex(o, row.frameIndex, false);
  api.SetLoop(o, row.loop);
  api.SetAnimationSpeed(o, row.speed);
  api.SetFlipHorizontal(o, row.flipH);
  api.SetFlipVertical(o, row.flipV);
  api.SetLifeTime(o, 0.0f);
  api.SetVisible(o, true);
  api.SetRotationAngle(o, row.rotation);
  api.SetScale(o, row.scaleX, row.scaleY);
  api.SetCenter(o, 0.0f, 0.0f);
  api.SetZOrder(o, row.z);
  if (hud) api.SetHUDObject(o, true);

  if (row.physics && !IsNetworkClient(api)) {
    api.SetCenter(o, 0.0f, 0.0f);
    // The body gets mass 1, inertia 0 and its centre of mass at the origin, and the two calls
    // after it start it at rest. They follow this call because they set the motion of the body it
    // adds.
    api.AddPhysicalProperties(o, 1.0f, 0.0f, 0.0f, 0.0f, 0);
    api.SetVelocity(o, 0.0f, 0.0f);
    api.SetAngularVelocity(o, 0.0f);
  }
  api.AddGameObject(layer, o);
  // Gives back the one reference NewAnimation took for each animation. The handles in the vector
  // must not be used after this.
  api.ReleaseAnimations(animations);
  return o;
}

// Like sounds, particle systems take no HUD flag. The emitter has its own position, emitX and
// emitY, besides the position of the system itself, so the two pairs in the row are not
// interchangeable.
BuiltObject* BuildParticleSystem(ObjectApi& api, std::uint32_t layer, const ParticleRow& row) {
  BuiltEmitter* emitter = api.NewPointEmitter(row.emitX, row.emitY, row.minAngle, row.maxAngle);
  const std::string path = api.GetDirectory() + "\\Resources\\ParticleSystems\\" + row.picture;
  BuiltObject* o =
      api.NewParticleSystem(row.className, path, row.maxParticles, row.size, row.gravityX, row.gravityY);
  api.SetEmitter(o, emitter);
  api.SetName(o, row.name);
  api.SetLifeTime(o, row.lifeTime);
  api.SetZOrder(o, row.z);
  api.SetPosition(o, row.x, row.y);
  api.SetRotationAngle(o, row.rotation);
  api.SetScale(o, row.scaleX, row.scaleY);
  api.SetCenter(o, 0.0f, 0.0f);
  api.SetVisible(o, row.visible);
  api.SetRecycleParticles(o, row.recycle);
  api.SetEmissionRate(o, row.rateMin, row.rateMax);
  api.SetSrcBlendFactor(o, row.srcBlend);
  api.SetDstBlendFactor(o, row.dstBlend);
  api.SetParticleStartingColor(o, row.startColor);
  api.SetParticleEndingColor(o, row.endColor);
  api.SetParticleLifeTime(o, row.particleLifeMin, row.particleLifeMax);
  api.SetParticleSpeed(o, row.speedMin, row.speedMax);
  api.SetParticleDirection(o, row.direction);
  api.SetParticleStartingScale(o, row.startScale);
  api.SetParticleEndingScale(o, row.endScale);
  api.SetUseLocalCoordinates(o, row.localCoordinates);
  // Warming up runs the system ahead in time, so it has to follow the emitter, rates, lifetimes,
  // speeds and scales; a setting made later would not shape the particles already emitted.
  api.WarmUp(o, row.warmUp);
  api.AddGameObject(layer, o);
  return o;
}

// The kind selects which one of the row's records is read; the others are ignored. The hud
// argument reaches only texts and sprites.
BuiltObject* BuildObject(ObjectApi& api, std::uint32_t layer, bool hud, const ObjectRow& row) {
  switch (row.kind) {
    case ObjectKind::Sound:
      return BuildSound(api, layer, row.sound);
    case ObjectKind::Text:
      return BuildText(api, layer, hud, row.text);
    case ObjectKind::Sprite:
      return BuildSprite(api, layer, hud, row.sprite);
    case ObjectKind::Particles:
      return BuildParticleSystem(api, layer, row.particles);
  }
  // Reached only when kind holds a value without a case above; nothing has been created then.
  return nullptr;
}

// ---------------------------------------------------------------------------
// The engine side.

namespace {

// A BuiltObject handle is always the address of the GameObject base. Built takes a GameObject
// pointer, so a Sprite or Sound is converted to its base before the reinterpret_cast, and Obj gets
// exactly that address back. Casting a derived pointer straight to a handle could give a different
// address.
Halvex::GameObject* Obj(BuiltObject* o) { return reinterpret_cast<Halvex::GameObject*>(o); }
BuiltObject* Built(Halvex::GameObject* o) { return reinterpret_cast<BuiltObject*>(o); }
// These three give null when the object is of another type. Apart from SetHUDObject, the setters
// below use the result directly, so they must be called only on an object made by the matching New
// function.
Halvex::Sprite* SpriteOf(BuiltObject* o) { return dynamic_cast<Halvex::Sprite*>(Obj(o)); }
Halvex::Sound* SoundOf(BuiltObject* o) { return dynamic_cast<Halvex::Sound*>(Obj(o)); }
Halvex::ParticleSystem* ParticlesOf(BuiltObject* o) { return dynamic_cast<Halvex::ParticleSystem*>(Obj(o)); }
// Animation, collision and emitter handles are made from the exact class they are cast back to, so
// no base conversion is involved.
Halvex::SpriteAnimation* Anim(BuiltAnimation* a) { return reinterpret_cast<Halvex::SpriteAnimation*>(a); }
Collision2D::DynamicObject* Dyn(BuiltCollision* c) { return reinterpret_cast<Collision2D::DynamicObject*>(c); }

}  // namespace

// Copies by pointer and length, as the conversions the other way do, so the text does not depend
// on a terminating zero.
std::string EngineObjectApi::GetDirectory() {
  const Core::String directory = Halvex::Game::GetDirectory();
  return std::string(directory.data(), directory.size());
}

// Without a running game this is false, so IsNetworkClient is false too and sprites are built with
// their collision and physics.
bool EngineObjectApi::IsNetworkGame() {
  MyGame* game = GetMyGame();
  return game && game->IsNetworkGame();
}

bool EngineObjectApi::IsServer() {
  MyGame* game = GetMyGame();
  return game && game->IsServer();
}

BuiltAnimation* EngineObjectApi::NewAnimation(const std::string& path, std::int32_t columns, std::int32_t rows,
                                              const std::vector<float>& delays) {
  auto* animation = new (__FILE__, __LINE__) Halvex::SpriteAnimation(Core::String(path.data(), path.size()), columns, rows, delays);
  // This reference belongs to the caller and keeps the animation alive until ReleaseAnimations,
  // whatever happens to the temporary list in NewSprite.
  animation->AddReference();
  return reinterpret_cast<BuiltAnimation*>(animation);
}

void EngineObjectApi::SetAnimationName(BuiltAnimation* animation, const std::string& name) {
  Anim(animation)->SetName(Core::String(name.data(), name.size()));
}

// The list lives only for this call; the choice of the sprite class by name is left to MakeSprite.
BuiltObject* EngineObjectApi::NewSprite(const std::string& className, const std::vector<BuiltAnimation*>& animations) {
  AnimationList list;
  list.reserve(animations.size());
  for (BuiltAnimation* a : animations) list.emplace_back(Anim(a));
  return Built(MakeSprite(className, list));
}

void EngineObjectApi::ReleaseAnimations(const std::vector<BuiltAnimation*>& animations) {
  for (BuiltAnimation* a : animations) Anim(a)->RemoveReference();
}

BuiltCollision* EngineObjectApi::NewDynamicObject() {
  return reinterpret_cast<BuiltCollision*>(new (__FILE__, __LINE__) Collision2D::DynamicObject());
}

void EngineObjectApi::AddCollisionData(BuiltCollision* c, std::int32_t actor, std::uint32_t animation,
                                       std::uint32_t frame) {
  // An actor outside the factory's table adds no shape: with three actors, 0 to 2 are accepted,
  // while -1 and 3 return here. The negative test comes first because the cast would turn -1 into
  // a huge index. An empty table entry is skipped as well, and the collision object remains usable
  // without a shape.
  if (actor < 0 || static_cast<std::size_t>(actor) >= factory_.collisionActors.size()) return;
  Collision2D::CollisionActor* a = factory_.collisionActors[static_cast<std::size_t>(actor)];
  if (a) Dyn(c)->AddCollisionData(a, animation, frame);
}

void EngineObjectApi::SetCollisionType(BuiltCollision* c, std::uint8_t type) { Dyn(c)->SetCollisionType(type); }
void EngineObjectApi::SetCollisionThickness(BuiltCollision* c, float t) { Dyn(c)->SetCollisionThickness(t); }
void EngineObjectApi::SetBoundingRectangleCheckingTileMap(BuiltCollision* c, std::uint8_t flag) {
  Dyn(c)->SetBoundingRectangleCheckingTileMap(flag);
}
void EngineObjectApi::SetZCollision(BuiltCollision* c, std::uint8_t z) { Dyn(c)->SetZCollision(z); }
void EngineObjectApi::SetCanCollid(BuiltCollision* c, std::uint8_t z, std::uint8_t value) {
  Dyn(c)->SetCanCollid(z, value);
}
void EngineObjectApi::SetUpdateOnIdle(BuiltCollision* c, std::uint8_t flag) { Dyn(c)->SetUpdateOnIdle(flag); }

std::uint8_t EngineObjectApi::GetCollisionId(std::uint32_t layer) {
  // A layer index past the table, or an empty entry, yields collision id 0 instead of failing.
  Halvex::Layer* l = layer < factory_.layers.size() ? factory_.layers[layer] : nullptr;
  return l ? l->GetCollisionId() : 0;
}

void EngineObjectApi::AddCollision(BuiltObject* o, BuiltCollision* c, std::uint8_t collisionId) {
  Obj(o)->AddCollision(Dyn(c), collisionId);
}

void EngineObjectApi::SetName(BuiltObject* o, const std::string& name) { Obj(o)->SetName(Core::String(name.data(), name.size())); }
void EngineObjectApi::SetPosition(BuiltObject* o, float x, float y) { Obj(o)->SetPosition(x, y); }
void EngineObjectApi::SetLifeTime(BuiltObject* o, float seconds) { Obj(o)->SetLifeTime(seconds); }
void EngineObjectApi::SetVisible(BuiltObject* o, bool visible) { Obj(o)->SetVisible(visible); }
void EngineObjectApi::SetRotationAngle(BuiltObject* o, float degrees) { Obj(o)->SetRotationAngle(degrees); }
void EngineObjectApi::SetScale(BuiltObject* o, float x, float y) { Obj(o)->SetScale(x, y); }
void EngineObjectApi::SetCenter(BuiltObject* o, float x, float y) { Obj(o)->SetCenter(x, y); }
void EngineObjectApi::SetOpacity(BuiltObject* o, float opacity) { Obj(o)->SetOpacity(opacity); }
void EngineObjectApi::SetZOrder(BuiltObject* o, float z) { Obj(o)->SetZOrder(z); }

void EngineObjectApi::SetHUDObject(BuiltObject* o, bool hud) {
  // Sprites and texts each have their own SetHUDObject, so the type is tried in turn; an object
  // that is neither is left unchanged.
  if (auto* sprite = SpriteOf(o)) {
    sprite->SetHUDObject(hud);
  } else if (auto* text = dynamic_cast<Halvex::Text*>(Obj(o))) {
    text->SetHUDObject(hud);
  }
}

void EngineObjectApi::SetCollisionActorIndex(BuiltObject* o, std::int32_t actor) {
  SpriteOf(o)->SetCollisionActorIndex(actor);
}
void EngineObjectApi::Play(BuiltObject* o, bool play) { SpriteOf(o)->Play(play); }
void EngineObjectApi::SetCurrentAnimationIndex(BuiltObject* o, std::uint32_t index, bool restart) {
  SpriteOf(o)->SetCurrentAnimationIndex(index, restart);
}
void EngineObjectApi::SetCurrentFrameIndex(BuiltObject* o, std::uint32_t index, bool force) {
  SpriteOf(o)->SetCurrentFrameIndex(index, force);
}
void EngineObjectApi::SetLoop(BuiltObject* o, bool loop) { SpriteOf(o)->SetLoop(loop); }
void EngineObjectApi::SetAnimationSpeed(BuiltObject* o, float speed) { SpriteOf(o)->SetAnimationSpeed(speed); }
void EngineObjectApi::SetFlipHorizontal(BuiltObject* o, bool flip) { SpriteOf(o)->SetFlipHorizontal(flip); }
void EngineObjectApi::SetFlipVertical(BuiltObject* o, bool flip) { SpriteOf(o)->SetFlipVertical(flip); }

void EngineObjectApi::AddPhysicalProperties(BuiltObject* o, float mass, float inertia, float centerX, float centerY,
                                            std::uint32_t integrator) {
  // Packs the loose numbers into the engine's mass record, with centerX and centerY as the centre
  // of mass; the integrator stays a separate argument.
  Obj(o)->AddPhysicalProperties(Physics2D::MassProperties(mass, inertia, Math::Vector2D(centerX, centerY)),
                                integrator);
}
void EngineObjectApi::SetVelocity(BuiltObject* o, float x, float y) { Obj(o)->SetVelocity(Math::Vector2D(x, y)); }
void EngineObjectApi::SetAngularVelocity(BuiltObject* o, float w) { Obj(o)->SetAngularVelocity(w); }

BuiltObject* EngineObjectApi::NewSound(const std::string& path, std::uint32_t mode, float intensity, bool looping,
                                       float fraction, bool flag) {
  // The engine's constructor takes numbers for the two switches, so each bool is passed as 1 or 0.
  return Built(new (__FILE__, __LINE__) Halvex::Sound(Core::String(path.data(), path.size()), mode, intensity,
                                                      looping ? 1 : 0, fraction, flag ? 1 : 0));
}
void EngineObjectApi::PlaySound(BuiltObject* o, bool restart) { SoundOf(o)->Play(restart); }
void EngineObjectApi::SetVolume(BuiltObject* o, float volume) { SoundOf(o)->SetVolume(volume); }
void EngineObjectApi::SetPitch(BuiltObject* o, float pitch) { SoundOf(o)->SetPitch(pitch); }

BuiltObject* EngineObjectApi::NewText(const std::string& className, const std::string& text,
                                      const std::string& fontPath) {
  const Core::String t(text.data(), text.size()), font(fontPath.data(), fontPath.size());
  // Names are compared exactly. One that matches none of these, a misspelt one included, gives a
  // plain Text without any error. A new text class needs its own line here, or its rows will build
  // plain texts.
  if (className == "Framerate") return Built(new (__FILE__, __LINE__) Framerate(t, font));
  if (className == "HelpClass") return Built(new (__FILE__, __LINE__) HelpClass(t, font));
  // Only the menu's own content makes one; stage data cannot name it.
  if (className == "Menu") return Built(new (__FILE__, __LINE__) Menu(t, font));
  return Built(new (__FILE__, __LINE__) Halvex::Text(t, font));
}

// The handle stands for a PointEmitter, the type SetEmitter casts it back to; another kind of
// emitter must not be passed through it.
BuiltEmitter* EngineObjectApi::NewPointEmitter(float x, float y, float minAngle, float maxAngle) {
  auto* emitter = new (__FILE__, __LINE__) Halvex::PointEmitter();
  emitter->SetPosition(Math::Vector2D(x, y));
  emitter->SetAngles(minAngle, maxAngle);
  return reinterpret_cast<BuiltEmitter*>(emitter);
}

BuiltObject* EngineObjectApi::NewParticleSystem(const std::string& className, const std::string& path,
                                                std::uint32_t count, float size, float gravityX, float gravityY) {
  const Core::String p(path.data(), path.size());
  const Math::Vector2D gravity(gravityX, gravityY);
  // As with texts, only the exact name gives the special class, and every other name gives a plain
  // particle system.
  if (className == "SmokeClass") return Built(new (__FILE__, __LINE__) SmokeClass(p, count, size, gravity));
  return Built(new (__FILE__, __LINE__) Halvex::ParticleSystem(p, count, size, gravity));
}

void EngineObjectApi::SetEmitter(BuiltObject* o, BuiltEmitter* e) {
  ParticlesOf(o)->SetEmitter(reinterpret_cast<Halvex::PointEmitter*>(e));
}
void EngineObjectApi::SetRecycleParticles(BuiltObject* o, bool recycle) { ParticlesOf(o)->SetRecycleParticles(recycle); }
void EngineObjectApi::SetEmissionRate(BuiltObject* o, float minimum, float maximum) {
  ParticlesOf(o)->SetEmissionRate(minimum, maximum);
}
void EngineObjectApi::SetSrcBlendFactor(BuiltObject* o, std::uint32_t code) { ParticlesOf(o)->SetSrcBlendFactor(code); }
void EngineObjectApi::SetDstBlendFactor(BuiltObject* o, std::uint32_t code) { ParticlesOf(o)->SetDstBlendFactor(code); }
void EngineObjectApi::SetParticleStartingColor(BuiltObject* o, const std::array<float, 8>& c) {
  // The eight floats are two colours of four components, the bounds handed to the engine: {1, 1,
  // 1, 1, 0, 0, 0, 1} becomes Color(1, 1, 1, 1) and Color(0, 0, 0, 1). The ending colour is split
  // the same way.
  ParticlesOf(o)->SetParticleStartingColor(Math::Color(c[0], c[1], c[2], c[3]), Math::Color(c[4], c[5], c[6], c[7]));
}
void EngineObjectApi::SetParticleEndingColor(BuiltObject* o, const std::array<float, 8>& c) {
  ParticlesOf(o)->SetParticleEndingColor(Math::Color(c[0], c[1], c[2], c[3]), Math::Color(c[4], c[5], c[6], c[7]));
}
void EngineObjectApi::SetParticleLifeTime(BuiltObject* o, float minimum, float maximum) {
  ParticlesOf(o)->SetParticleLifeTime(minimum, maximum);
}
void EngineObjectApi::SetParticleSpeed(BuiltObject* o, float minimum, float maximum) {
  ParticlesOf(o)->SetParticleSpeed(minimum, maximum);
}
void EngineObjectApi::SetParticleDirection(BuiltObject* o, std::uint32_t d) { ParticlesOf(o)->SetParticleDirection(d); }
void EngineObjectApi::SetParticleStartingScale(BuiltObject* o, const std::array<float, 4>& s) {
  // Four floats make two x, y pairs: {1, 1, 2, 2} becomes the scales (1, 1) and (2, 2).
  ParticlesOf(o)->SetParticleStartingScale(Math::Vector2D(s[0], s[1]), Math::Vector2D(s[2], s[3]));
}
void EngineObjectApi::SetParticleEndingScale(BuiltObject* o, const std::array<float, 4>& s) {
  ParticlesOf(o)->SetParticleEndingScale(Math::Vector2D(s[0], s[1]), Math::Vector2D(s[2], s[3]));
}
void EngineObjectApi::SetUseLocalCoordinates(BuiltObject* o, bool local) {
  ParticlesOf(o)->SetUseLocalCoordinates(local);
}
void EngineObjectApi::WarmUp(BuiltObject* o, float seconds) { ParticlesOf(o)->WarmUp(seconds); }

// Adds the object to the layer and then hands it to the factory's Keep. With no such layer it
// prints a message and does neither, yet the builder still returns the handle, so a non-null
// result does not prove that the object is in a layer.
void EngineObjectApi::AddGameObject(std::uint32_t layer, BuiltObject* o) {
  Halvex::Layer* l = layer < factory_.layers.size() ? factory_.layers[layer] : nullptr;
  if (!l) {
    std::fprintf(stderr, "brenlow: no layer %u to add an object to\n", static_cast<unsigned>(layer));
    return;
  }
  l->AddGameObject(Obj(o), false, nullptr);
  factory_.Keep(Obj(o));
}

// The api object holds only the link to the factory and can go at the end of the call; the layer
// and the factory's Keep have the object by then.
void BuildObjectOnFactory(MyLevelFactory& factory, std::uint32_t layer, bool hud, const ObjectRow& row) {
  EngineObjectApi api(factory);
  BuildObject(api, layer, hud, row);
}

void BuildLayerOnFactory(MyLevelFactory& factory, const LayerData& layer) {
  EngineObjectApi api(factory);
  // Objects are built in row order, all with the layer's own index and HUD setting.
  for (const ObjectRow& row : layer.objects) BuildObject(api, layer.index, layer.hud, row);
  Halvex::Layer* l = layer.index < factory.layers.size() ? factory.layers[layer.index] : nullptr;
  // With the layer missing, each row above has already been reported by AddGameObject, so this
  // returns quietly and reads no collision file.
  if (!l) return;
  const std::string path = api.GetDirectory() + "\\Resources\\Layers Collisions\\" + layer.collisionFile;
  l->ReadInformation_StaticCollision(Core::String(path.data(), path.size()));
}

}  // namespace Brenlow
