/*
 * Checks a particle system without a window: how many particles an update emits, how they age,
 * move and die, when the system asks to be destroyed, and how its saved record is read back. The
 * fixture puts in a fixed random seed and a fake texture source before a test body runs, since
 * building a system asks for a picture. Tests then set rates and lifetimes, step the simulation by
 * hand with InternalUpdate and read the particles and the drawing node. The stream tests turn a
 * system into bytes, and those bytes serve both as a fingerprint for comparing systems and as raw
 * material for damaged records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Memory.h"
#include "core/Core_Random.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/particles/Halvex_LineEmitter.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "renderer/Renderer_Texture.h"
#include "tests/common/FakeTextureSupport.h"

namespace {

using Math::Vector2D;
using Halvex::ParticleSystem;

// Pictures without a window: a texture that only knows its name.
Core::SmartPtr<Renderer::ITexture> NamedTexture(const Core::String& path, bool) {
  return Core::SmartPtr<Renderer::ITexture>(new HalvexTest::FakeTexture(8, 8, path));
}

// NamedTexture accepts whatever path it is given, so this one need not exist. The folders in it
// matter: the system is expected to report only smoke.png as its picture name.
const Core::String kPicture = "/nowhere/Resources/ParticleSystems/smoke.png";

// The count serves twice, as the number of particle slots and as the starting emission rate per
// second. MakeSystem(8) has 8 slots and emits 8 a second until a test calls SetEmissionRate.
Core::SmartPtr<ParticleSystem> MakeSystem(std::uint32_t count, const Vector2D& gravity = {0, 0}) {
  return Core::SmartPtr<ParticleSystem>(new ParticleSystem(kPicture, count, 64.0f, gravity));
}

// Adds the alive flags as 0 or 1 over all slots, dead ones included, so it does not rely on the
// system's own dead counter.
std::uint32_t AliveCount(const ParticleSystem& system) {
  std::uint32_t alive = 0;
  for (std::uint32_t i = 0; i < system.GetParticleCount(); ++i) alive += system.GetParticle(i).alive;
  return alive;
}

// Save writes the bare record, without the object header that WriteObject puts in front. Two
// systems whose bytes match here agree in everything the record holds, which is how the stream
// tests compare them.
std::vector<std::uint8_t> SavedBytes(ParticleSystem& system) {
  Core::MemoryFile file;
  system.Save(file);
  return file.Bytes();
}

class ParticleSystemTest : public ::testing::Test {
protected:
  // Seed, ID counter and texture source are global state, so they are set anew for each test;
  // otherwise a result could depend on which tests ran earlier. The texture source has to be in
  // place before MakeSystem is called.
  void SetUp() override {
    Core::SeedRand(1);
    Halvex::GameObject::ResetIDCounter();
    Renderer::SetTextureSource(&NamedTexture);
  }
  // Takes the fake source out again so that other tests in the same program do not get its
  // textures.
  void TearDown() override {
    Renderer::SetTextureSource(nullptr);
    Core::SeedRand(1);
  }
};

TEST_F(ParticleSystemTest, ConstructionGivesDeadParticlesAndCountPerSecond) {
  auto system = MakeSystem(8);
  EXPECT_EQ(system->GetParticleCount(), 8u);
  ASSERT_TRUE(system->GetParticleNode());
  EXPECT_EQ(system->GetParticleNode()->GetParticleCount(), 8u);
  EXPECT_EQ(system->GetPictureName(), Core::String("smoke.png"));
  EXPECT_EQ(system->GetEmissionRateMinimum(), 8.0f);
  EXPECT_EQ(system->GetEmissionRateMaximum(), 8.0f);
  EXPECT_TRUE(system->GetUseLocalCoordinates());
  EXPECT_EQ(system->GetSrcBlendFactor(), 6u);
  EXPECT_EQ(system->GetDstBlendFactor(), 7u);
  ASSERT_TRUE(system->GetEmitter());
  EXPECT_EQ(std::string(system->GetEmitter()->GetClassName()), "Halvex::PointEmitter");
  EXPECT_EQ(AliveCount(*system), 0u);
  for (std::uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(system->GetParticle(i).startColor.r, 1.0f);
    // A dead particle keeps its place in the node's array and is hidden by a scale of 0, so the
    // node's count stays at 8 whatever is alive.
    EXPECT_EQ(system->GetParticleNode()->GetParticles()[i].scaleX, 0.0f);
  }
  // With a life of one second, N a second keeps about N alive.
  auto busy = MakeSystem(60);
  busy->SetParticleLifeTime(0.5f, 0.5f);
  // 120 updates make two seconds, four lifetimes of 0.5, so births and deaths have balanced: 60 a
  // second times 0.5 seconds is 30 alive. The tolerance of 2 covers float rounding at the moments
  // of birth and death.
  for (int i = 0; i < 120; ++i) busy->InternalUpdate(1.0f / 60);
  EXPECT_NEAR(static_cast<double>(AliveCount(*busy)), 30.0, 2.0);
}

TEST_F(ParticleSystemTest, RateTwentyAtSixtyHertzEmitsAboutEveryThirdUpdate) {
  auto system = MakeSystem(50);
  system->SetEmissionRate(20, 20);
  // A life of 100 seconds outlasts the one second simulated, and 50 slots exceed the 20 particles
  // due, so neither deaths nor a lack of slots can disturb the count.
  system->SetParticleLifeTime(100, 100);
  std::vector<int> emitting;
  std::uint32_t total = 0;
  for (int i = 0; i < 60; ++i) {
    system->InternalUpdate(1.0f / 60);
    const std::uint32_t emitted = system->GetEmittedCount();  // recycling clears it every update
    ASSERT_LE(emitted, 1u);
    if (emitted) emitting.push_back(i);
    total += emitted;
    EXPECT_LT(system->GetEmissionRemainder(), 1.0f);
  }
  EXPECT_GE(total, 19u);
  EXPECT_LE(total, 20u);
  // An update adds 20/60, a third of a particle, to the remainder, and one is emitted when the sum
  // reaches 1. In floats three thirds can fall just short, which moves an emission to the next
  // update: hence gaps of 2 to 4 rather than exactly 3, and a total of 19 or 20.
  for (std::size_t k = 1; k < emitting.size(); ++k) {
    EXPECT_GE(emitting[k] - emitting[k - 1], 2);
    EXPECT_LE(emitting[k] - emitting[k - 1], 4);
  }
}

TEST_F(ParticleSystemTest, SurplusOverDeadSlotsIsDropped) {
  auto system = MakeSystem(4);
  system->SetEmissionRate(1000, 1000);
  system->SetParticleLifeTime(10, 10);
  system->InternalUpdate(0.0105f);  // 10.5 due, 4 dead slots
  EXPECT_EQ(system->GetEmittedCount(), 4u);
  EXPECT_EQ(AliveCount(*system), 4u);
  EXPECT_NEAR(system->GetEmissionRemainder(), 0.5f, 1e-3f);  // only the fraction is kept
  // The kept 0.5 and another 10.5 make 11 due, but the four particles live for 10 seconds and no
  // slot is free, so nothing is emitted.
  system->InternalUpdate(0.0105f);
  EXPECT_EQ(system->GetEmittedCount(), 0u);
}

TEST_F(ParticleSystemTest, AgeEqualToLifeIsStillAlive) {
  auto system = MakeSystem(1);
  system->SetEmissionRate(100, 100);
  system->SetParticleLifeTime(0.5f, 0.5f);
  system->SetParticleStartingScale({2, 2}, {2, 2});
  system->SetParticleEndingScale({4, 4}, {4, 4});
  system->SetRecycleParticles(false);
  system->SetDestroyIfNotRecycling(false);
  // 25 particles are due and the single slot takes one. It is aged in the same update that emits
  // it, so its age is 0.25 now and 0.5 after the next call. Both values are exact in binary, which
  // lets the test compare for equality with the life.
  system->InternalUpdate(0.25f);
  system->InternalUpdate(0.25f);
  EXPECT_EQ(system->GetParticle(0).age, 0.5f);
  EXPECT_TRUE(system->GetParticle(0).alive);
  EXPECT_EQ(system->GetParticleNode()->GetParticles()[0].scaleX, 4.0f);  // the blend's end
  // The age would become 0.75, past the life of 0.5, so the particle dies and its fields go back
  // to zero. With recycling off the slot is not filled again, and the dead state can be inspected.
  system->InternalUpdate(0.25f);
  EXPECT_FALSE(system->GetParticle(0).alive);
  EXPECT_EQ(system->GetParticle(0).age, 0.0f);
  EXPECT_EQ(system->GetParticle(0).startScale, Vector2D(0, 0));
  EXPECT_EQ(system->GetDeadCount(), 1u);
  EXPECT_EQ(system->GetParticleNode()->GetParticles()[0].scaleX, 0.0f);
}

TEST_F(ParticleSystemTest, FirstDrawIsAtOriginPlusVelocityTimesDtPlusHalfGravityDtSquared) {
  const float dt = 0.1f;
  struct Case {
    const char* what;
    bool local;
    Vector2D position;
    float angle;
    Vector2D origin;    // expected world origin
    Vector2D velocity;  // expected velocity
  };
  // The emitter gives offset (1, 0) and velocity (5, 0). Local particles keep these, as the
  // system's position and angle are not applied to them. World particles are turned by 90 degrees,
  // to (0, 1) and (0, 5), and the origin is then moved by (100, 50) to (100, 51).
  const Case cases[] = {
      {"local", true, {100, 50}, 90, {1, 0}, {5, 0}},
      {"world, turned", false, {100, 50}, 90, {100, 51}, {0, 5}},
  };
  for (const Case& c : cases) {
    auto system = MakeSystem(1, {0, -10});
    // Both angles are 0, which leaves no random spread in the direction, so the velocity can be
    // predicted. The system holds a reference to the emitter, and the test does not delete it.
    system->SetEmitter(new Halvex::PointEmitter({1, 0}, 0, 0));
    system->SetParticleSpeed(5, 5);
    system->SetEmissionRate(100, 100);
    system->SetUseLocalCoordinates(c.local);
    system->SetPosition(c.position);
    system->SetRotationAngle(c.angle);
    system->InternalUpdate(dt);
    const Halvex::Particle& p = system->GetParticle(0);
    ASSERT_TRUE(p.alive) << c.what;
    EXPECT_NEAR(p.origin.x, c.origin.x, 1e-4f) << c.what;
    EXPECT_NEAR(p.origin.y, c.origin.y, 1e-4f) << c.what;
    EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-4f) << c.what;
    EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-4f) << c.what;
    // For the local case this is 1 + 5 * 0.1 = 1.5 in x and -5 * 0.1 * 0.1 = -0.05 in y. The
    // results are compared exactly, so the order of the multiplications matters: another grouping
    // may round differently.
    const Vector2D want = p.origin + p.velocity * dt + (Vector2D(0, -10) * 0.5f) * dt * dt;
    EXPECT_EQ(p.position, want) << c.what;
    EXPECT_EQ(system->GetParticleNode()->GetParticles()[0].x, want.x) << c.what;
  }
}

TEST_F(ParticleSystemTest, MovingSystemAddsItsDisplacementAndCloneKeepsPreviousPosition) {
  auto system = MakeSystem(2);
  system->SetEmitter(new Halvex::PointEmitter({0, 0}, 0, 0));
  system->SetEmissionRate(0, 0);
  system->SetUseLocalCoordinates(false);
  system->InternalUpdate(0.1f);  // takes (0, 0) as the previous position
  system->SetPosition(3, 4);
  system->SetEmissionRate(10, 10);
  system->InternalUpdate(0.1f);
  // The displacement is added as it is, not divided by dt: a move of (3, 4) in 0.1 seconds gives
  // (3, 4), not (30, 40).
  EXPECT_EQ(system->GetParticle(0).velocity, Vector2D(3, 4));  // speed 0: only the displacement

  Core::SmartPtr<ParticleSystem> copy(static_cast<ParticleSystem*>(system->Clone()));
  EXPECT_NE(copy->GetEmitter(), system->GetEmitter());
  EXPECT_EQ(std::string(copy->GetEmitter()->GetClassName()), "Halvex::PointEmitter");
  EXPECT_NE(copy->GetParticleNode(), system->GetParticleNode());
  EXPECT_EQ(copy->GetParticleCount(), 2u);
  EXPECT_EQ(copy->GetPreviousPosition(), Vector2D(3, 4));
  EXPECT_EQ(SavedBytes(*copy).size(), SavedBytes(*system).size());
  copy->SetPosition(10, 4);
  copy->SetEmissionRate(20, 20);
  copy->InternalUpdate(0.1f);
  // The clone moved from (3, 4) to (10, 4), so its new particle gets (7, 0). Had it started again
  // from (0, 0), this would be (10, 4). The source's second slot stays dead, which shows that the
  // two do not share particles.
  EXPECT_EQ(copy->GetParticle(1).velocity, Vector2D(7, 0));
  EXPECT_FALSE(system->GetParticle(1).alive);
}

TEST_F(ParticleSystemTest, DestroysItselfOnlyWhenNotRecyclingAndAllowed) {
  for (bool destroy : {true, false}) {
    auto system = MakeSystem(3);
    system->SetEmissionRate(1000, 1000);
    system->SetParticleLifeTime(0.01f, 0.01f);
    system->SetRecycleParticles(false);
    system->SetDestroyIfNotRecycling(destroy);
    system->InternalUpdate(0.01f);  // emits all three; age == life, alive
    EXPECT_EQ(system->GetEmittedCount(), 3u);
    system->InternalUpdate(0.01f);  // no more emission; all three die
    EXPECT_EQ(system->GetDeadCount(), 3u);
    EXPECT_FALSE(system->IsDestroyRequested());
    system->InternalUpdate(0.01f);  // begins with 3 emitted and 3 dead
    // The request is decided at the start of an update, from the counts the previous one left. It
    // therefore comes one update after the last death, and code that waits for it must keep
    // updating the system.
    EXPECT_EQ(system->IsDestroyRequested(), destroy);
    EXPECT_EQ(AliveCount(*system), 0u);
  }
}

TEST_F(ParticleSystemTest, DirectionModesAndReset) {
  auto system = MakeSystem(1);
  system->SetEmissionRate(100, 100);
  system->SetParticleLifeTime(10, 10);
  system->InternalUpdate(0.1f);  // at rest without gravity: facing 0
  EXPECT_EQ(system->GetParticle(0).rotation, 0.0f);

  auto spinning = MakeSystem(1);
  spinning->SetEmissionRate(100, 100);
  spinning->SetParticleLifeTime(10, 10);
  spinning->SetParticleDirection(1);
  spinning->SetParticleRotationSpeed(3, 3);
  spinning->InternalUpdate(0.1f);
  spinning->InternalUpdate(0.5f);  // once per update, whatever dt
  EXPECT_EQ(spinning->GetParticle(0).rotation, 6.0f);

  spinning->SetPosition(7, 7);
  // Reset takes the current position as the previous one, so the move to (7, 7) made just before
  // does not end up as velocity in the next particles.
  spinning->Reset();
  EXPECT_EQ(AliveCount(*spinning), 0u);
  EXPECT_EQ(spinning->GetParticle(0).rotation, 0.0f);
  EXPECT_EQ(spinning->GetEmittedCount(), 0u);
  EXPECT_EQ(spinning->GetEmissionRemainder(), 0.0f);
  EXPECT_EQ(spinning->GetPreviousPosition(), Vector2D(7, 7));
  EXPECT_TRUE(spinning->IsFirstUpdate());
}

TEST_F(ParticleSystemTest, InViewportOnlyWhenTheBoxMeetsTheCameraFrustum) {
  Core::SmartPtr<Halvex::Camera> camera(new Halvex::Camera(45.0f));
  Core::SmartPtr<Halvex::Viewport> viewport(new Halvex::Viewport(0, 0, 640, 480));
  auto near = MakeSystem(2);
  auto far = MakeSystem(2);
  far->SetPosition(1.0e6f, 0.0f);
  // The casts give the braced list a single element type; with camera and system pointers mixed,
  // the compiler could not deduce one.
  for (Halvex::GameObject* object : {static_cast<Halvex::GameObject*>(camera.Get()),
                                     static_cast<Halvex::GameObject*>(near.Get()),
                                     static_cast<Halvex::GameObject*>(far.Get())}) {
    // The object's transformation goes first and the node's update second. The visibility checks
    // below come after both, so that far is tested at its new place a million units away.
    object->UpdateTransformation();
    object->GetNode()->Update(0.0f);
  }
  EXPECT_FALSE(near->IsInViewport(viewport.Get()));  // no camera yet
  EXPECT_FALSE(near->IsInViewport(nullptr));
  viewport->SetCamera(camera.Get());
  EXPECT_TRUE(near->IsInViewport(viewport.Get()));
  EXPECT_FALSE(far->IsInViewport(viewport.Get()));
  EXPECT_FALSE(near->IsInViewport(0u));  // no game, no level
}

// WarmUp reaches this override through the virtual call, so the steps can be counted while the
// real update still runs.
class CountingSystem : public ParticleSystem {
public:
  CountingSystem() : ParticleSystem(kPicture, 4, 10.0f, {0, 0}) {}
  void InternalUpdate(float dt) override {
    ++updates;
    lastDt = dt;
    ParticleSystem::InternalUpdate(dt);
  }
  int updates = 0;
  float lastDt = 0.0f;
};

TEST_F(ParticleSystemTest, WarmUpRunsHundredthSecondUpdates) {
  // The time is cut down to whole hundredths, not rounded: 0.019 seconds gives one update, not
  // two. Zero and negative times give none, and lastDt is then left unchecked because it was never
  // set.
  const struct {
    float seconds;
    int updates;
  } cases[] = {{0.5f, 50}, {0.0f, 0}, {-1.0f, 0}, {0.019f, 1}, {1.0f, 100}};
  for (const auto& c : cases) {
    Core::SmartPtr<CountingSystem> system(new CountingSystem());
    system->WarmUp(c.seconds);
    EXPECT_EQ(system->updates, c.updates) << c.seconds;
    if (c.updates) {
      EXPECT_EQ(system->lastDt, 0.01f);
    }
  }
}

TEST_F(ParticleSystemTest, SetEmitterKeepsTheSameEmitterAlive) {
  auto system = MakeSystem(2);
  Core::SmartPtr<Halvex::ParticleEmitter> line(new Halvex::LineEmitter({0, 0}, {1, 0}));
  system->SetEmitter(line.Get());
  Halvex::ParticleEmitter* raw = line.Get();
  line.Reset();
  // After line.Reset() the system holds the only reference. Setting the same emitter again must
  // not release that reference before taking the new one, or the count would reach 0 and the
  // emitter would be destroyed while being assigned. The count of 1 also shows that no reference
  // leaks.
  system->SetEmitter(raw);
  EXPECT_EQ(system->GetEmitter(), raw);
  EXPECT_EQ(raw->GetReferenceCount(), 1u);
  system->SetEmitter(nullptr);
  // Without an emitter particles come from the origin at rest.
  system->InternalUpdate(0.5f);
  system->Reset();
  Core::SmartPtr<ParticleSystem> copy(static_cast<ParticleSystem*>(system->Clone()));
  EXPECT_FALSE(copy->GetEmitter());
}

TEST_F(ParticleSystemTest, UpdateAllocatesNothing) {
  struct Counter : Core::TrackingHook {
    void OnAllocate(void*, bool, std::size_t, const char*, int) override { ++allocations; }
    void OnRelease(void*, bool) override {}
    int allocations = 0;
  } counter;
  auto system = MakeSystem(1000, {0, -9.8f});
  system->SetEmitter(new Halvex::PointEmitter({0, 0}, 0, 360));
  system->SetParticleSpeed(10, 20);
  system->SetUseLocalCoordinates(false);
  // One update runs before the hook is set, so anything allocated on first use is not counted.
  system->InternalUpdate(1.0f / 60);
  Core::SetTrackingHook(&counter);
  // Two seconds at 1000 a second make about 2000 particles due for 1000 slots, so the measured
  // updates cover emission into free slots as well as a full system.
  for (int i = 0; i < 120; ++i) system->InternalUpdate(1.0f / 60);
  // The hook points at a local variable and has to be removed before that goes out of scope.
  // Removing it before the checks also keeps their own allocations out of the count.
  Core::SetTrackingHook(nullptr);
  EXPECT_EQ(counter.allocations, 0);
  EXPECT_GT(AliveCount(*system), 0u);
}

// ---- Stream --------------------------------------------------------------------------------

Core::SmartPtr<ParticleSystem> BusySystem() {
  auto system = MakeSystem(3, {1, -2});
  system->SetName("smoke");
  system->SetEmitter(new Halvex::LineEmitter({1, 2}, {3, 4}));
  system->SetParticleStartingColor({1, 0, 0, 1}, {0, 1, 0, 1});
  system->SetParticleEndingScale({2, 2}, {3, 3});
  system->SetParticleLifeTime(1, 2);
  system->SetParticleSpeed(4, 5);
  system->SetParticleDirection(1);
  system->SetSrcBlendFactor(2);
  system->SetDstBlendFactor(1);
  system->SetHUDObject(true);
  system->SetUseLocalCoordinates(false);
  system->SetRecycleParticles(false);
  // At 3 a second each step adds 0.3. The fourth reaches 1.2 and emits one particle, and the fifth
  // leaves a remainder of 0.5. The record thus holds a live slot, dead slots and a remainder that
  // is not zero.
  for (int i = 0; i < 5; ++i) system->InternalUpdate(0.1f);
  return system;
}

TEST_F(ParticleSystemTest, SaveAndLoadRoundTripIntoASystemMadeByName) {
  auto source = BusySystem();
  Core::MemoryFile file;
  file.WriteObject(source.Get());
  Core::MemoryFile in(file.Bytes().data(), static_cast<std::uint32_t>(file.Bytes().size()));
  Core::SmartPtr<ParticleSystem> loaded = in.ReadObjectAs<ParticleSystem>();
  ASSERT_TRUE(loaded);
  ASSERT_FALSE(in.Failed());
  EXPECT_EQ(SavedBytes(*loaded), SavedBytes(*source));
  EXPECT_EQ(loaded->GetPictureName(), Core::String("smoke.png"));
  EXPECT_EQ(loaded->GetParticleCount(), 3u);
  EXPECT_TRUE(loaded->IsHUDObject());
  EXPECT_FALSE(loaded->GetUseLocalCoordinates());
  EXPECT_EQ(loaded->GetSrcBlendFactor(), 2u);
  EXPECT_EQ(std::string(loaded->GetEmitter()->GetClassName()), "Halvex::LineEmitter");
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded->GetParticleNode()->GetParticles()[i].x, source->GetParticleNode()->GetParticles()[i].x);
  }
  // Both go on the same way from here.
  Core::SeedRand(9);
  // Both systems draw from one shared random generator, so it is seeded alike before each update;
  // without that, the second would continue the first one's sequence and could differ.
  source->InternalUpdate(0.1f);
  Core::SeedRand(9);
  loaded->InternalUpdate(0.1f);
  EXPECT_EQ(SavedBytes(*loaded), SavedBytes(*source));
}

// Offsets into a system's own record (its Save without an object header).
struct Layout {
  std::size_t name;      // the picture name's length field
  std::size_t count;     // N
  std::size_t particleCount;  // M
  std::size_t emitter;   // the emitter's object record
  std::size_t emitterEnd;
};

// The bytes must come from this same system. The base object's part is measured by saving a plain
// object with the same name, the rest is added up from field sizes. For N = 3 the M field lies 4 +
// 120 + 14 = 138 bytes after N, and the emitter 4 + 267 + 112 = 383 after M. The emitter's end is
// counted back from the end of the record, 51 bytes, so its own length need not be known.
Layout LayoutOf(ParticleSystem& system, const std::vector<std::uint8_t>& bytes) {
  Halvex::GameObject plain;
  plain.SetName(system.GetName());
  Core::MemoryFile objectPart;
  plain.Save(objectPart);
  Layout l;
  l.name = objectPart.Bytes().size();
  const std::uint32_t n = system.GetParticleCount();
  l.count = l.name + 4 + system.GetPictureName().size();
  l.particleCount = l.count + 4 + 40 * n + 4 + 4 + 4 + 1 + 1;
  l.emitter = l.particleCount + 4 + 89 * n + 8 + 8 + 64 + 32;
  l.emitterEnd = bytes.size() - (12 + 36 + 3);
  return l;
}

// Replaces the bytes from from up to, but not including, to. The insert may be longer or shorter
// than the gap, so offsets taken before a splice do not fit the result; the cases below each start
// from the good record. from must not exceed to, nor to the size.
std::vector<std::uint8_t> Splice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to,
                                 const std::vector<std::uint8_t>& insert) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + from);
  out.insert(out.end(), insert.begin(), insert.end());
  out.insert(out.end(), bytes.begin() + to, bytes.end());
  return out;
}

// Lowest byte first, as the stream stores numbers: 3 becomes 3, 0, 0, 0.
std::vector<std::uint8_t> U32(std::uint32_t v) {
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// A length field followed by the characters, with no terminator: ".." becomes 2, 0, 0, 0 and two
// dots.
std::vector<std::uint8_t> Text(const std::string& s) {
  std::vector<std::uint8_t> out = U32(static_cast<std::uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

TEST_F(ParticleSystemTest, BadRecordsAreRefusedAndChangeNothing) {
  auto source = BusySystem();
  const std::vector<std::uint8_t> good = SavedBytes(*source);
  const Layout l = LayoutOf(*source, good);
  // N directly follows the picture name, so its offset is also the end of the name.
  const std::size_t nameEnd = l.count;
  std::vector<std::uint8_t> nullRecord;
  {
    Core::MemoryFile f;
    f.WriteObject(nullptr);
    nullRecord = f.Bytes();
  }
  std::vector<std::uint8_t> wrongClass;
  {
    Core::SmartPtr<Halvex::GameObject> other(new Halvex::GameObject());
    Core::MemoryFile f;
    // A complete, readable object record whose class is no emitter, so the refusal has to come
    // from the type and not from broken bytes.
    f.WriteObject(other.Get());
    wrongClass = f.Bytes();
  }
  // A sanity check of the layout: the good record's M and N are 3.
  ASSERT_EQ(std::vector<std::uint8_t>(good.begin() + l.count, good.begin() + l.count + 4), U32(3));
  // If the record's layout changes and LayoutOf does not, the splices would hit other fields and
  // the cases could be refused for the wrong reason. Stopping here prevents that.
  ASSERT_EQ(std::vector<std::uint8_t>(good.begin() + l.particleCount, good.begin() + l.particleCount + 4), U32(3));

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"missing picture name", Splice(good, l.name, nameEnd, Text(""))},
      {"picture name with a folder", Splice(good, l.name, nameEnd, Text("../../etc/passwd"))},
      {"picture name with a backslash", Splice(good, l.name, nameEnd, Text("..\\smoke.png"))},
      {"picture name of a folder", Splice(good, l.name, nameEnd, Text(".."))},
      {"N past the bytes left", Splice(good, l.count, l.count + 4, U32(0x10000000))},
      {"M different from N", Splice(good, l.particleCount, l.particleCount + 4, U32(2))},
      {"M past the bytes left", Splice(good, l.particleCount, l.particleCount + 4, U32(4000000))},
      {"no emitter", Splice(good, l.emitter, l.emitterEnd, nullRecord)},
      {"emitter of another class", Splice(good, l.emitter, l.emitterEnd, wrongClass)},
  };
  // The cuts fall inside different parts: the base object, the picture name's length, the second
  // of the 40-byte entries (it starts 44 bytes after N), the second of the 89-byte entries (93
  // after M), the emitter, and the last byte.
  for (std::size_t cut : {std::size_t(3), l.name + 2, l.count + 50, l.particleCount + 100, l.emitter + 3,
                          good.size() - 1}) {
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + cut)});
  }
  for (const Case& c : cases) {
    auto target = MakeSystem(5);
    target->SetName("kept");
    // 5 a second for 0.2 seconds emits one particle, so the target has a state of its own that a
    // half-done load would disturb.
    target->InternalUpdate(0.2f);
    const std::vector<std::uint8_t> before = SavedBytes(*target);
    Core::MemoryFile file(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    target->Load(file);
    EXPECT_TRUE(file.Failed()) << c.what;
    // Load may change the target only once the whole record has been read and checked. The record
    // without its last byte is the hardest case: everything before it reads well, and still
    // nothing may have been taken over.
    EXPECT_EQ(SavedBytes(*target), before) << c.what;
    EXPECT_EQ(target->GetParticleCount(), 5u) << c.what;
    target->InternalUpdate(0.1f);  // still runs
  }
  // The good record, spliced the same way with its own values, loads.
  auto target = MakeSystem(5);
  Core::MemoryFile file(good.data(), static_cast<std::uint32_t>(good.size()));
  target->Load(file);
  EXPECT_FALSE(file.Failed());
  // The target had five slots and now matches the record byte for byte, so a load replaces the
  // slot count as well.
  EXPECT_EQ(SavedBytes(*target), good);
}

}  // namespace
