// The object recipes against a recording fake: the exact call sequence of
// each kind (sound with and without Play, HUD and play text, sprite without
// collision, with collision, with a rigid body, on a network client and on
// a server, particle system), and the fixture stage built through its
// generated builders, twice, with identical calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/brenlow_ObjectBuilders.h"
#include "game/brenlow_StageBuilder.h"
#include "tests/game/RecordingObjectApiSupport.h"

namespace Brenlow {
// Declared by hand, so the name, the namespace and the return type must be kept in step with the
// definition.
const StageContent& StageContentFixture();
}

namespace {

using Brenlow::AnimationRow;
using Brenlow::ParticleRow;
using Brenlow::SoundRow;
using Brenlow::SpriteRow;
using Brenlow::TextRow;
using Calls = std::vector<std::string>;

// Position and volume are fixed here, so the sound tests differ only in name, file, loop and
// plays. Whatever is not set keeps the default of SoundRow.
SoundRow Sound(const char* name, const char* file, bool loop, bool plays) {
  SoundRow row;
  row.name = name;
  row.file = file;
  row.loop = loop;
  row.x = -72;
  row.y = -112;
  row.volume = 0.5f;
  row.plays = plays;
  return row;
}

// The fake labels what it creates by kind and running number: o for game objects, a for
// animations, c for collision objects, e for emitters. The whole list is compared, so an extra,
// missing or reordered call fails the test. With plays false there must be no PlaySound line at
// all.
TEST(ObjectBuildersTest, SoundWithoutPlay) {
  GameTest::RecordingObjectApi api;
  Brenlow::BuildSound(api, 0, Sound("shootSound", "Menu_Click04.wav", false, false));
  EXPECT_EQ(api.calls, (Calls{
                           "o1 = NewSound(/game\\Resources\\Sounds\\Menu_Click04.wav, 0, 10, false, 0, false)",
                           "SetName(o1, shootSound)",
                           "SetPosition(o1, -72, -112)",
                           "SetVolume(o1, 0.5)",
                           "SetPitch(o1, 1)",
                           "SetLifeTime(o1, 0)",
                           "AddGameObject(0, o1)",
                       }));
}

// PlaySound comes after the position and before volume and pitch. Looping travels in the creation
// call, where the third value after the file is now true; the argument of PlaySound stays false
// even for a looping sound.
TEST(ObjectBuildersTest, SoundThatPlaysStartsBeforeItsVolume) {
  GameTest::RecordingObjectApi api;
  Brenlow::BuildSound(api, 0, Sound("levelbgm", "30 - Real Deal.wav", true, true));
  EXPECT_EQ(api.calls, (Calls{
                           "o1 = NewSound(/game\\Resources\\Sounds\\30 - Real Deal.wav, 0, 10, true, 0, false)",
                           "SetName(o1, levelbgm)",
                           "SetPosition(o1, -72, -112)",
                           "PlaySound(o1, false)",
                           "SetVolume(o1, 0.5)",
                           "SetPitch(o1, 1)",
                           "SetLifeTime(o1, 0)",
                           "AddGameObject(0, o1)",
                       }));
}

TEST(ObjectBuildersTest, HudTextAndPlayText) {
  TextRow row;
  row.name = "fps";
  row.className = "Framerate";
  row.font = "DefaultFont";
  row.text = "FPS Counter";
  row.x = -368;
  row.y = 211;
  // The font name is used twice in the path, once as the folder and once as the file in it.
  const Calls hud = {
      "o1 = NewText(Framerate, FPS Counter, /game\\Resources\\Fonts\\DefaultFont\\DefaultFont)",
      "SetName(o1, fps)",
      "SetPosition(o1, -368, 211)",
      "SetLifeTime(o1, 0)",
      "SetVisible(o1, true)",
      "SetRotationAngle(o1, 0)",
      "SetScale(o1, 1, 1)",
      "SetCenter(o1, 0, 0)",
      "SetOpacity(o1, 1)",
      "SetZOrder(o1, 0)",
      "SetHUDObject(o1, true)",
      "AddGameObject(0, o1)",
  };
  GameTest::RecordingObjectApi api;
  Brenlow::BuildText(api, 0, true, row);
  EXPECT_EQ(api.calls, hud);

  row.z = 11;
  GameTest::RecordingObjectApi play;
  Brenlow::BuildText(play, 1, false, row);
  Calls expected = hud;
  // The erase has to come before the edit of entry 10. It removes SetHUDObject, which moves
  // AddGameObject from 11 to 10, where the line below rewrites it for layer 1. Entry 9 lies before
  // the gap and does not move.
  expected.erase(expected.begin() + 10);  // no HUD flag off the HUD layer
  expected[9] = "SetZOrder(o1, 11)";
  expected[10] = "AddGameObject(1, o1)";
  EXPECT_EQ(play.calls, expected);
}

// The seventeen settings of every sprite, for o1 with the row's values.
Calls Settings(const SpriteRow& r) {
  // Must print numbers the way the fake does, since the results are compared as text. %g keeps six
  // significant digits, so 0.2f, which is slightly more than 0.2 once widened to double, still
  // prints as 0.2, and 2400 prints without a decimal point.
  auto n = [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return std::string(buf);
  };
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  // The order is part of what is tested: Play, for instance, comes before the position and the
  // animation and frame indices. Life time, visibility and centre are fixed text, not read from
  // the row. The label o1 is fixed as well, so this fits only the first object built on a fresh
  // fake.
  return {
      "SetName(o1, " + r.name + ")",
      "SetCollisionActorIndex(o1, " + std::to_string(r.actor) + ")",
      "SetOpacity(o1, " + n(r.opacity) + ")",
      "Play(o1, " + b(r.play) + ")",
      "SetPosition(o1, " + n(r.x) + ", " + n(r.y) + ")",
      "SetCurrentAnimationIndex(o1, " + std::to_string(r.animationIndex) + ", false)",
      "SetCurrentFrameIndex(o1, " + std::to_string(r.frameIndex) + ", false)",
      "SetLoop(o1, " + b(r.loop) + ")",
      "SetAnimationSpeed(o1, " + n(r.speed) + ")",
      "SetFlipHorizontal(o1, " + b(r.flipH) + ")",
      "SetFlipVertical(o1, " + b(r.flipV) + ")",
      "SetLifeTime(o1, 0)",
      "SetVisible(o1, true)",
      "SetRotationAngle(o1, " + n(r.rotation) + ")",
      "SetScale(o1, " + n(r.scaleX) + ", " + n(r.scaleY) + ")",
      "SetCenter(o1, 0, 0)",
      "SetZOrder(o1, " + n(r.z) + ")",
  };
}

Calls Join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// No class name is set, and the expected creation call shows the resulting default,
// Halvex::Sprite. hasCollision is also left at its default, which is what sends this row down the
// path without collision.
SpriteRow Background() {
  SpriteRow row;
  row.name = "background";
  row.animations = {AnimationRow{"BACKGROUND.png", 1, 1, {1.0f}}};
  row.actor = 32;
  row.x = 2400;
  row.scaleX = row.scaleY = 10;
  return row;
}

// The proof is an absence: the list has no IsNetworkGame line although the fake would answer true.
// The actor index 32 is still passed on by the common settings, collision or not.
TEST(ObjectBuildersTest, SpriteWithoutCollisionIsNeverAskedAboutTheNetwork) {
  const SpriteRow row = Background();
  GameTest::RecordingObjectApi api;
  api.networkGame = true;  // a client: it must not matter
  Brenlow::BuildSprite(api, 2, false, row);
  EXPECT_EQ(api.calls, Join({{
                                 "a1 = NewAnimation(/game\\Resources\\Animations\\BACKGROUND.png, 1, 1, [1])",
                                 "SetAnimationName(a1, BACKGROUND)",
                                 "o1 = NewSprite(Halvex::Sprite, [a1])",
                             },
                             Settings(row),
                             {"AddGameObject(2, o1)", "ReleaseAnimations([a1])"}}));
}

// Only hasCollision is switched on; the collision values themselves stay at their defaults, which
// kCursorCollision spells out.
SpriteRow Cursor() {
  SpriteRow row;
  row.name = "cursor";
  row.className = "CursorClass";
  row.animations = {AnimationRow{"CURSOR.png", 1, 1, {1.0f}}};
  row.actor = 2;
  row.hasCollision = true;
  row.x = -172;
  row.y = -106;
  return row;
}

// The network question must stay first, because the server test rewrites entry 0 and inserts after
// it. Actor 2 of the row goes into AddCollisionData. The fake answers 10 to GetCollisionId(0), and
// that answer has to arrive in AddCollision.
const Calls kCursorCollision = {
    "IsNetworkGame() = false",
    "c1 = NewDynamicObject()",
    "AddCollisionData(c1, 2, 0, 0)",
    "SetCollisionType(c1, 0)",
    "SetCollisionThickness(c1, 4)",
    "SetBoundingRectangleCheckingTileMap(c1, 1)",
    "SetZCollision(c1, 0)",
    "SetCanCollid(c1, 0, 1)",
    "SetUpdateOnIdle(c1, 0)",
    "GetCollisionId(0) = 10",
    "AddCollision(o1, c1, 10)",
};

// The collision object is complete and attached before the first common setting is made. The HUD
// flag comes after the settings, and the animations are released last, once the sprite has been
// added to its layer.
TEST(ObjectBuildersTest, HudSpriteWithCollision) {
  const SpriteRow row = Cursor();
  GameTest::RecordingObjectApi api;
  Brenlow::BuildSprite(api, 0, true, row);
  EXPECT_EQ(api.calls, Join({{
                                 "a1 = NewAnimation(/game\\Resources\\Animations\\CURSOR.png, 1, 1, [1])",
                                 "SetAnimationName(a1, CURSOR)",
                                 "o1 = NewSprite(CursorClass, [a1])",
                             },
                             kCursorCollision,
                             Settings(row),
                             {"SetHUDObject(o1, true)", "AddGameObject(0, o1)", "ReleaseAnimations([a1])"}}));
}

// Most values are distinctive, so a field that is dropped or swapped on the way changes a recorded
// call. Scale is 2 by 3 and not square, for example, and canCollide is deliberately unsorted.
SpriteRow Player() {
  SpriteRow row;
  row.name = "player";
  row.className = "PlayerClass";
  row.animations = {AnimationRow{"RAYSTAND.png", 1, 1, {1.0f}}, AnimationRow{"RAYWALK.png", 3, 2, {0.2f, 0.5f}}};
  row.actor = 25;
  row.hasCollision = true;
  row.collision.type = 1;
  row.collision.thickness = 8;
  row.collision.z = 1;
  row.collision.canCollide = {1, 0, 2, 22};
  row.collision.updateOnIdle = 1;
  row.x = -100;
  row.y = 50;
  row.animationIndex = 1;
  row.frameIndex = 1;
  row.play = false;
  row.loop = false;
  row.flipH = true;
  row.rotation = 30;
  row.scaleX = 2;
  row.scaleY = 3;
  row.z = 0.5f;
  row.opacity = 0.25f;
  row.physics = true;
  return row;
}

// Shared by the rigid body test and the client test, since creation is the same in both. An
// animation is named after its picture without the extension, and the sprite receives both
// animations in row order.
const Calls kPlayerStart = {
    "a1 = NewAnimation(/game\\Resources\\Animations\\RAYSTAND.png, 1, 1, [1])",
    "SetAnimationName(a1, RAYSTAND)",
    "a2 = NewAnimation(/game\\Resources\\Animations\\RAYWALK.png, 3, 2, [0.2, 0.5])",
    "SetAnimationName(a2, RAYWALK)",
    "o1 = NewSprite(PlayerClass, [a1, a2])",
};

// The SetCanCollid calls follow the row, 1, 0, 2, 22; sorting the list would put 0 first and fail
// here. The network is asked about twice, once before the collision object and again before the
// body. The body step sets the centre again, although the settings already did, and zeroes both
// velocities after adding the physical properties.
TEST(ObjectBuildersTest, SpriteWithRigidBodyKeepsTheCanCollideCallOrder) {
  const SpriteRow row = Player();
  GameTest::RecordingObjectApi api;
  Brenlow::BuildSprite(api, 1, false, row);
  EXPECT_EQ(api.calls, Join({kPlayerStart,
                             {
                                 "IsNetworkGame() = false",
                                 "c1 = NewDynamicObject()",
                                 "AddCollisionData(c1, 25, 0, 0)",
                                 "SetCollisionType(c1, 1)",
                                 "SetCollisionThickness(c1, 8)",
                                 "SetBoundingRectangleCheckingTileMap(c1, 1)",
                                 "SetZCollision(c1, 1)",
                                 "SetCanCollid(c1, 1, 1)",
                                 "SetCanCollid(c1, 0, 1)",
                                 "SetCanCollid(c1, 2, 1)",
                                 "SetCanCollid(c1, 22, 1)",
                                 "SetUpdateOnIdle(c1, 1)",
                                 "GetCollisionId(1) = 11",
                                 "AddCollision(o1, c1, 11)",
                             },
                             Settings(row),
                             {
                                 "IsNetworkGame() = false",
                                 "SetCenter(o1, 0, 0)",
                                 "AddPhysicalProperties(o1, 1, 0, 0, 0, 0)",
                                 "SetVelocity(o1, 0, 0)",
                                 "SetAngularVelocity(o1, 0)",
                                 "AddGameObject(1, o1)",
                                 "ReleaseAnimations([a1, a2])",
                             }}));
}

// IsServer is asked only once IsNetworkGame has said true, and the pair appears at both places
// where a server or a single-player game would build something. Neither a collision object nor
// physical properties follow, yet the client's sprite gets the full settings.
TEST(ObjectBuildersTest, NetworkClientGetsNoCollisionObjectAndNoBody) {
  const SpriteRow row = Player();
  GameTest::RecordingObjectApi api;
  api.networkGame = true;
  Brenlow::BuildSprite(api, 1, false, row);
  EXPECT_EQ(api.calls, Join({kPlayerStart,
                             {"IsNetworkGame() = true", "IsServer() = false"},
                             Settings(row),
                             {"IsNetworkGame() = true", "IsServer() = false", "AddGameObject(1, o1)",
                              "ReleaseAnimations([a1, a2])"}}));
}

TEST(ObjectBuildersTest, ServerBuildsLikeASinglePlayerGame) {
  SpriteRow row = Cursor();
  GameTest::RecordingObjectApi api;
  api.networkGame = true;
  api.server = true;
  Brenlow::BuildSprite(api, 0, true, row);
  Calls collision = kCursorCollision;
  // Entry 0 is changed in place, then the IsServer answer goes in behind it, which makes 12 lines
  // out of 11.
  collision[0] = "IsNetworkGame() = true";
  collision.insert(collision.begin() + 1, "IsServer() = true");
  // The first three calls create the animation, name it and create the sprite, so the slice starts
  // at 3 and covers just the collision part.
  EXPECT_EQ(Calls(api.calls.begin() + 3, api.calls.begin() + 3 + static_cast<long>(collision.size())), collision);
}

// The emitter is created first because SetEmitter needs it right after the system exists. Only
// name, picture and position are set in the row; the class, the rates, the colours and the rest of
// the expected values come without being given here.
TEST(ObjectBuildersTest, ParticleSystemWithItsEmitter) {
  ParticleRow row;
  row.name = "smoke";
  row.picture = "smoke.png";
  row.x = 136;
  row.y = -861;
  row.z = -0.1f;
  GameTest::RecordingObjectApi api;
  Brenlow::BuildParticleSystem(api, 1, row);
  EXPECT_EQ(api.calls,
            (Calls{
                "e1 = NewPointEmitter(0, 0, 0, 360)",
                "o1 = NewParticleSystem(SmokeClass, /game\\Resources\\ParticleSystems\\smoke.png, 100, 256, 0, 0)",
                "SetEmitter(o1, e1)",
                "SetName(o1, smoke)",
                "SetLifeTime(o1, 0)",
                "SetZOrder(o1, -0.1)",
                "SetPosition(o1, 136, -861)",
                "SetRotationAngle(o1, 0)",
                "SetScale(o1, 1, 1)",
                "SetCenter(o1, 0, 0)",
                "SetVisible(o1, true)",
                "SetRecycleParticles(o1, true)",
                "SetEmissionRate(o1, 20, 20)",
                "SetSrcBlendFactor(o1, 6)",
                "SetDstBlendFactor(o1, 7)",
                "SetParticleStartingColor(o1, [1, 1, 1, 1, 1, 1, 1, 1])",
                "SetParticleEndingColor(o1, [1, 1, 1, 0, 1, 1, 1, 0])",
                "SetParticleLifeTime(o1, 0.4, 0.4)",
                "SetParticleSpeed(o1, 16, 16)",
                "SetParticleDirection(o1, 0)",
                "SetParticleStartingScale(o1, [1, 1, 1, 1])",
                "SetParticleEndingScale(o1, [1, 1, 1, 1])",
                "SetUseLocalCoordinates(o1, false)",
                "WarmUp(o1, 0)",
                "AddGameObject(1, o1)",
            }));
}

// Every layer of the fixture, through the generated stage, with the fake.
Calls BuildFixture() {
  const Brenlow::StageContent& stage = Brenlow::StageContentFixture();
  // One fake serves all layers, so the numbering runs on from layer to layer and a label tells
  // where an object stands in the stage.
  GameTest::RecordingObjectApi api;
  for (const auto& layer : stage.Data().layers) {
    for (const auto& row : layer.objects) Brenlow::BuildObject(api, layer.index, layer.hud, row);
    // Not a call of the recipes but a marker added after each layer's objects. It brings the
    // collision file name into the comparison, and a layer without objects still leaves a trace.
    api.calls.push_back("collision file " + layer.collisionFile);
  }
  return api.calls;
}

TEST(ObjectBuildersTest, FixtureStageBuildsTheSameTwice) {
  const Brenlow::StageContent& stage = Brenlow::StageContentFixture();
  // Checked with an assert because the layers are indexed directly below.
  ASSERT_TRUE(stage.IsValid());
  const auto& layers = stage.Data().layers;
  EXPECT_EQ(layers[0].objects.size(), 8u);
  EXPECT_EQ(layers[1].objects.size(), 9u);
  EXPECT_EQ(layers[2].objects.size(), 1u);
  EXPECT_EQ(layers[3].objects.size(), 0u);
  EXPECT_TRUE(layers[0].hud);
  EXPECT_EQ(layers[3].collisionFile, "level1_layer3.txt");

  const Calls first = BuildFixture();
  // Each build uses a new fake whose labels start again at 1, so a difference could come only from
  // the stage or the builders keeping something from the first pass.
  EXPECT_EQ(first, BuildFixture());
  // Spot checks that the rows reached the recipes whole: a quoted file, a
  // text with line breaks and leading blanks, and the HUD flag by layer.
  auto has = [&](const std::string& call) { return std::find(first.begin(), first.end(), call) != first.end(); };
  EXPECT_TRUE(has("o5 = NewSound(/game\\Resources\\Sounds\\30 - Real Deal.wav, 0, 10, true, 0, false)"));
  EXPECT_TRUE(has("o9 = NewText(HelpClass,        WASD  to move\n    Leftclick to shoot, "
                  "/game\\Resources\\Fonts\\MenuFont\\MenuFont)"));
  // Layer 0 has eight objects, so o8 is its last and o9 the first of layer 1: the two checks sit
  // on either side of the HUD boundary.
  EXPECT_TRUE(has("SetHUDObject(o8, true)"));
  EXPECT_FALSE(has("SetHUDObject(o9, true)"));
  EXPECT_TRUE(has("SetCurrentAnimationIndex(o15, 1, false)"));
  // Layer 3 has no objects, so its marker is the only entry it adds and the last of the list.
  EXPECT_EQ(first.back(), "collision file level1_layer3.txt");
}

}  // namespace
