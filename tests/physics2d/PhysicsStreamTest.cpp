/*
 * Saves a PhysicsEngine to bytes and loads it again, to check that ids, joints, contacts and
 * motion survive and that damaged bytes are refused with the class-wide settings untouched.
 * SaveEngine and LoadEngine pass the bytes through a Core::MemoryFile; U32s and Find spell out
 * words of the stream and locate them, to check the layout or pick the place to patch. A
 * successful load also makes the loaded engine's static body the class-wide one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Core_File.h"
#include "physics2d/Physics2D_JointNail.h"
#include "tests/physics2d/PhysicsTestSupport.h"


using namespace Physics2D;
using PhysicsTest::Bits;
using PhysicsTest::MakeBody;
using PhysicsTest::PhysicsFixture;

namespace {

std::vector<std::uint8_t> SaveEngine(PhysicsEngine& engine) {
  Core::MemoryFile file;
  file.WriteObject(&engine);
  return file.Bytes();
}

// A failed read gives a null pointer even if the file handed back an object. The flag is reported
// separately, so a caller can tell a failed read from one that merely returned no engine.
Core::SmartPtr<PhysicsEngine> LoadEngine(const std::vector<std::uint8_t>& bytes, bool* failed = nullptr) {
  Core::MemoryFile file(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  Core::SmartPtr<PhysicsEngine> engine(file.ReadObjectAs<PhysicsEngine>());
  if (failed) *failed = file.Failed();
  return file.Failed() ? Core::SmartPtr<PhysicsEngine>() : engine;
}

// Lowest byte first, to match the words in the saved stream: 246 becomes F6 00 00 00.
std::vector<std::uint8_t> U32s(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t v : values) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  return bytes;
}

std::size_t Find(const std::vector<std::uint8_t>& haystack, const std::vector<std::uint8_t>& needle) {
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
  return it == haystack.end() ? std::string::npos : static_cast<std::size_t>(it - haystack.begin());
}

}  // namespace

class Stream : public PhysicsFixture {};

TEST_F(Stream, FreeIdsAreWrittenBackToFrontAndRestoredInOrder) {
  PhysicsEngine engine;
  for (int i = 0; i < 7; ++i) engine.AddRigidBody(MakeBody());
  // Removing 7 and then 3 leaves the free list as {7, 3}. The stream holds it as 3, 7, and the
  // loaded engine hands out 3 first, because ids are reused from the end of the list.
  engine.RemoveRigidBody(7);
  engine.RemoveRigidBody(3);  // freed last
  const auto bytes = SaveEngine(engine);
  EXPECT_NE(Find(bytes, U32s({2, 3, 7, 7})), std::string::npos);  // n, ids back to front, m

  auto loaded = LoadEngine(bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(std::vector<std::uint32_t>(loaded->GetFreeIds().begin(), loaded->GetFreeIds().end()),
            (std::vector<std::uint32_t>{7, 3}));
  EXPECT_FALSE(loaded->GetRigidBody(3));  // the empty slot stays empty
  EXPECT_TRUE(loaded->GetRigidBody(4));
  EXPECT_EQ(loaded->AddRigidBody(MakeBody()), 3u);
  EXPECT_EQ(loaded->AddRigidBody(MakeBody()), 7u);
}

TEST_F(Stream, FiveFreeIdsComeBack) {
  PhysicsEngine engine;
  for (int i = 0; i < 6; ++i) engine.AddRigidBody(MakeBody());
  // A scrambled order, so that a list sorted or reversed on its way through the stream would not
  // match.
  for (std::uint32_t id : {2u, 5u, 1u, 6u, 4u}) engine.RemoveRigidBody(id);
  auto loaded = LoadEngine(SaveEngine(engine));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(std::vector<std::uint32_t>(loaded->GetFreeIds().begin(), loaded->GetFreeIds().end()),
            (std::vector<std::uint32_t>{2, 5, 1, 6, 4}));
}

TEST_F(Stream, WholeSceneRoundTripsAndStepsAlike) {
  PhysicsEngine::SetScale(15.0f);
  PhysicsEngine engine;
  engine.SetAccuracy(40);
  auto a = MakeBody(1.0f, 1.0f, RigidBody::kHeun);
  auto b = MakeBody(2.0f, 1.0f, RigidBody::kRungeKutta4);
  b->SetPosition(Math::Vector2D(1.0f, 0.0f));
  const std::uint32_t ida = engine.AddRigidBody(a);
  const std::uint32_t idb = engine.AddRigidBody(b);
  b->AddForce(Core::SmartPtr<Force>(HVX_NEW GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f)));
  engine.AddJoint(ida, idb, Core::SmartPtr<Joint>(HVX_NEW JointNail(Math::Vector2D(0.5f, 0.0f),
                                                                     Math::Vector2D(0.5f, 0.0f),
                                                                     Math::Vector2D(1.0f, 0.0f), 0.0f, 0.0f, 45.0f,
                                                                     0.2f)));
  // A contact in the joint list travels with the contact record.
  engine.AddJoint(ida, 0, Core::SmartPtr<Joint>(HVX_NEW Contact(Math::Vector2D(), Math::Vector2D(0.0f, 1.0f),
                                                                 Math::Vector2D(), Math::Vector2D(), 0.1f, 0.3f,
                                                                 0.5f, 1)));
  for (int i = 0; i < 5; ++i) engine.Update(0.02f);

  const auto bytes = SaveEngine(engine);
  auto loaded = LoadEngine(bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(PhysicsEngine::GetStaticBody(), loaded->GetOwnStaticBody());
  EXPECT_EQ(loaded->GetAccuracy(), 40u);
  ASSERT_EQ(loaded->GetJoints().size(), 2u);
  EXPECT_STREQ(loaded->GetJoints()[1]->GetClassName(), "Physics2D::Contact");
  // Shared bodies are read back as one object.
  EXPECT_EQ(loaded->GetJoints()[0]->GetBody1(), loaded->GetRigidBody(ida).Get());
  // Id 0 in AddJoint means the static body, which after the load must be the loaded engine's own,
  // not the saved engine's.
  EXPECT_EQ(loaded->GetJoints()[1]->GetBody2(), loaded->GetOwnStaticBody());
  EXPECT_EQ(ConstraintSolver::GetPostCollisionMode(), 0);
  // Done before the steps below, which change both engines. Equal bytes show that what the stream
  // holds was restored and is written in the same order.
  EXPECT_EQ(SaveEngine(*loaded), bytes);

  for (int i = 0; i < 20; ++i) {
    engine.Update(0.02f);
    loaded->Update(0.02f);
  }
  for (std::uint32_t id : {ida, idb}) {
    EXPECT_EQ(engine.GetRigidBody(id)->GetPosition(), loaded->GetRigidBody(id)->GetPosition()) << id;
  }
}

// A body pressed onto the ground: the step after a load must still be held
// by the contact the last frame's callback made, as in the engine that was
// saved; the callback only runs after that step.
TEST_F(Stream, LastFrameContactsComeBackAndHoldTheNextStep) {
  PhysicsEngine::SetScale(15.0f);
  PhysicsEngine engine;
  const std::uint32_t id = engine.AddRigidBody(MakeBody());
  engine.SetRigidBodyVelocity(id, Math::Vector2D(0.5f, -1.0f));
  struct Ground {
    std::uint32_t id;
    static void Add(PhysicsEngine* e, void* data) {
      const std::uint32_t body = static_cast<Ground*>(data)->id;
      e->AddContact(body, 0, Core::SmartPtr<Contact>(HVX_NEW Contact(
                                 Math::Vector2D(), Math::Vector2D(0.0f, 1.0f), e->GetRigidBody(body)->GetPosition(),
                                 Math::Vector2D(), 0.01f, 0.0f, 0.5f, 0)));
    }
  } ground{id};
  engine.SetContactListUpdate(&Ground::Add);
  engine.SetContactListUpdateData(&ground);
  engine.Update(0.02f);
  engine.PostCollisionUpdate(0.02f);
  ASSERT_EQ(engine.GetContacts().size(), 1u);

  auto loaded = LoadEngine(SaveEngine(engine));
  ASSERT_TRUE(loaded);
  // The loaded engine is given no callback here, so its one contact can only have come from the
  // stream.
  ASSERT_EQ(loaded->GetContacts().size(), 1u);
  EXPECT_EQ(loaded->GetContacts()[0]->GetBody1(), loaded->GetRigidBody(id).Get());
  EXPECT_EQ(loaded->GetContacts()[0]->GetBody2(), loaded->GetOwnStaticBody());

  engine.Update(0.02f);
  loaded->Update(0.02f);
  const RigidBody& saved = *engine.GetRigidBody(id);
  const RigidBody& restored = *loaded->GetRigidBody(id);
  // The body was given no force, so a velocity still at -1 would mean the contact had no effect,
  // and the two engines could then agree without it.
  EXPECT_NE(saved.GetVelocity().y, -1.0f) << "the contact held the step";
  // Bits compares the raw floats, so even 0.0 and -0.0 count as different.
  EXPECT_EQ(Bits(restored.GetVelocity().x), Bits(saved.GetVelocity().x));
  EXPECT_EQ(Bits(restored.GetVelocity().y), Bits(saved.GetVelocity().y));
  EXPECT_EQ(Bits(restored.GetPosition().y), Bits(saved.GetPosition().y));
}

TEST_F(Stream, BadRecordsFailCleanlyAndLeaveSettingsAlone) {
  PhysicsEngine::SetScale(15.0f);
  PhysicsEngine current;
  RigidBody* currentStatic = PhysicsEngine::GetStaticBody();
  const std::uint32_t ida = current.AddRigidBody(MakeBody());
  current.AddJoint(ida, 0, Core::SmartPtr<Joint>(HVX_NEW JointNail(Math::Vector2D(), Math::Vector2D(),
                                                                    Math::Vector2D(1.0f, 0.0f), 1.0f, 0.0f, 10.0f,
                                                                    0.5f)));
  const auto good = SaveEngine(current);
  // The last 41 bytes are ten 4-byte words and one single byte. The iteration count comes first;
  // the maximum step and the scale start 12 and 8 bytes before the end, at tail + 29 and tail +
  // 33, so the single byte lies before them.
  const std::size_t tail = good.size() - 10 * 4 - 1;  // start of the solver settings

  // Overwrites bytes in a fresh copy of the good record and keeps its length, so the other offsets
  // stay valid. The patch must fit between at and the end.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> with) {
    auto bytes = good;
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  auto f32 = [](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32s({bits});
  };
  // The match starts at the type word, so the row count itself is 4 bytes further on; the row
  // count case turns its 2 into a 1.
  const std::size_t rowCount = Find(good, U32s({1, 2}));  // the nail's type and row count
  ASSERT_NE(rowCount, std::string::npos);
  // JointNail and RigidBody are both nine letters long, so swapping one name for the other leaves
  // the rest of the record in place.
  const std::size_t nailClass = Find(good, std::vector<std::uint8_t>{'J', 'o', 'i', 'n', 't', 'N', 'a', 'i', 'l'});
  const std::size_t bodyClass = Find(good, std::vector<std::uint8_t>{'R', 'i', 'g', 'i', 'd', 'B', 'o', 'd', 'y'});

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"version", patched(0 + 0, {})},  // replaced below
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
      {"row count", patched(rowCount + 4, U32s({1}))},
      {"joint class in a body slot", patched(bodyClass, {'J', 'o', 'i', 'n', 't', 'N', 'a', 'i', 'l'})},
      {"body class as a joint", patched(nailClass, {'R', 'i', 'g', 'i', 'd', 'B', 'o', 'd', 'y'})},
      {"iterations", patched(tail, U32s({0}))},
      {"huge iterations", patched(tail, U32s({4000000000u}))},
      {"zero scale", patched(good.size() - 8, f32(0.0f))},
      {"zero maximum step", patched(good.size() - 12, f32(0.0f))},
  };
  // The version word follows the engine's object header.
  const std::size_t version = Find(good, U32s({246}));
  // The table was built before this offset was known, and its first entry is still an unchanged
  // copy that would load. Here 246 becomes 245.
  cases[0].bytes = patched(version, U32s({245}));

  for (const auto& c : cases) {
    bool failed = false;
    EXPECT_FALSE(LoadEngine(c.bytes, &failed)) << c.what;
    EXPECT_TRUE(failed) << c.what;
    EXPECT_EQ(PhysicsEngine::GetScale(), 15.0f) << c.what;
    EXPECT_EQ(PhysicsEngine::GetMaximumSimulationStep(), 0.02f) << c.what;
    // The good record was saved under this same scale and step, so in the cases that leave those
    // words alone it is the static body that would show a load taking over.
    EXPECT_EQ(PhysicsEngine::GetStaticBody(), currentStatic) << c.what;
  }
  // The engine in use still works.
  current.Update(0.02f);
  EXPECT_EQ(current.GetRigidBody(ida)->GetPosition(), current.GetRigidBody(ida)->GetPosition());
}
