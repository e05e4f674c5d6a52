/*
 * Checks the particle emitters: where each shape places a particle, which way it sends it, and how
 * emitters are cloned, saved and made by class name. The emitters draw from the one engine
 * generator behind Core::SeedRand, so a test can seed it, emit, seed again and repeat the draws by
 * hand. That makes the number and order of draws part of what is tested, not just the results.
 * Larger samples check how often the edges of a rectangle come up, and saved records are compared
 * byte for byte, including records cut short.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "halvex/particles/Halvex_CircleEmitter.h"
#include "halvex/particles/Halvex_DiskEmitter.h"
#include "halvex/particles/Halvex_FilledRectangleEmitter.h"
#include "halvex/particles/Halvex_LineEmitter.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/particles/Halvex_RectangleEmitter.h"
#include "math/Math_Random.h"

namespace {
namespace particle_emitter_test {

using Math::Vector2D;
using namespace Halvex;

struct Emitted {
  Vector2D position;
  Vector2D direction;
};

// Starts both outputs at (-7, -7), a value the shapes here do not produce, so an emitter that
// writes nothing can be told from one that does.
Emitted EmitOnce(ParticleEmitter& emitter) {
  Emitted e{{-7, -7}, {-7, -7}};
  emitter.GetPositionAndDirection(0.0f, e.position, e.direction);
  return e;
}

// The generator is shared by the whole process. Seeding before each test makes its draws
// repeatable, and seeding after it keeps them from affecting later tests.
class ParticleEmitterTest : public ::testing::Test {
protected:
  void SetUp() override { Core::SeedRand(1); }
  void TearDown() override { Core::SeedRand(1); }
};

// Each shape's answer is its formula over the engine's draws, taken in the
// documented order: reseeding and drawing by hand gives the same numbers.
TEST_F(ParticleEmitterTest, ShapesDrawInTheirOrder) {
  const float kDeg = 0.0174532924f;
  const float kTwoPi = 6.2831855f;
  // Outward directions by side number, with y growing downwards in the corner order: 0 is the edge
  // at the smaller y, 1 the larger x, 2 the larger y, 3 the smaller x.
  const Vector2D outward[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  // make builds the emitter under test; expect works out its answer from fresh draws and so must
  // run right after a reseed.
  struct Case {
    const char* what;
    std::function<Core::SmartPtr<ParticleEmitter>()> make;
    std::function<Emitted()> expect;
  };
  const Case cases[] = {
      {"point", [] { return Core::SmartPtr<ParticleEmitter>(new PointEmitter({3, 4}, 10, 80)); },
       [&] {
         const float a = Math::RandomFloat(10, 80) * kDeg;
         return Emitted{{3, 4}, {std::cos(a), std::sin(a)}};
       }},
      {"line", [] { return Core::SmartPtr<ParticleEmitter>(new LineEmitter({1, 1}, {4, 5})); },
       [&] {
         const float u = Math::RandomFloat(0, 1);
         // The direction is the line's own, turned a quarter: (3, 4) / 5 = (0.6, 0.8) becomes
         // (-0.8, 0.6).
         return Emitted{Vector2D(3, 4) * u + Vector2D(1, 1), {-0.8f, 0.6f}};
       }},
      {"circle", [] { return Core::SmartPtr<ParticleEmitter>(new CircleEmitter({2, 2}, 5)); },
       [&] {
         const float a = Math::RandomFloat(0, kTwoPi);
         const Vector2D u(std::cos(a), std::sin(a));
         return Emitted{Vector2D(2, 2) + u * 5.0f, u};
       }},
      {"disk", [] { return Core::SmartPtr<ParticleEmitter>(new DiskEmitter({2, 2}, 5)); },
       [&] {
         // Radius first, then angle. Exchanging these two draws would give other positions from
         // the same seed.
         const float r = Math::RandomFloat(0, 5);
         const float a = Math::RandomFloat(0, kTwoPi);
         const Vector2D u(std::cos(a), std::sin(a));
         return Emitted{Vector2D(2, 2) + u * r, u};
       }},
      {"rectangle", [] { return Core::SmartPtr<ParticleEmitter>(new RectangleEmitter(10, 20, 100, 50)); },
       [&] {
         const Vector2D c[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
         const int s = Math::RandomInt(3);
         const float u = Math::RandomFloat(0, 1);
         // The mask wraps the last edge round: for s = 3 the next corner is 4 & 3 = 0, so the edge
         // runs from (10, 70) back to (10, 20).
         return Emitted{(c[(s + 1) & 3] - c[s]) * u + c[s], outward[s]};
       }},
      {"filled rectangle",
       [] { return Core::SmartPtr<ParticleEmitter>(new FilledRectangleEmitter(10, 20, 100, 50)); },
       [&] {
         // The side is drawn before the point although it only decides the direction; the point
         // may lie anywhere in the area.
         const int s = Math::RandomInt(3);
         const float x = Math::RandomFloat(10, 110);
         const float y = Math::RandomFloat(20, 70);
         return Emitted{{x, y}, outward[s]};
       }},
  };
  for (const Case& c : cases) {
    auto emitter = c.make();
    for (std::uint32_t seed : {1u, 77u, 12345u}) {
      Core::SeedRand(seed);
      const Emitted got = EmitOnce(*emitter);
      // The value that follows the emission shows how far the generator has moved. If the emitter
      // drew more or fewer values than the formula, the comparison after the replay fails even
      // where positions agree.
      const int next = Core::Rand();
      Core::SeedRand(seed);
      const Emitted want = c.expect();
      EXPECT_EQ(Core::Rand(), next) << c.what << ": drew a different number of values";
      EXPECT_NEAR(got.position.x, want.position.x, 1e-4f) << c.what;
      EXPECT_NEAR(got.position.y, want.position.y, 1e-4f) << c.what;
      EXPECT_NEAR(got.direction.x, want.direction.x, 1e-5f) << c.what;
      EXPECT_NEAR(got.direction.y, want.direction.y, 1e-5f) << c.what;
    }
  }
}

// Shapes shrunk to a point or with a single possible angle, where the answer is known without
// following the draws.
TEST_F(ParticleEmitterTest, DegenerateAndFixedShapes) {
  PointEmitter zero({1, 2}, 0, 0);
  PointEmitter up({0, 0}, 90, 90);
  LineEmitter dot({5, 6}, {5, 6});
  LineEmitter flat({0, 0}, {10, 0});
  CircleEmitter circle({3, 3}, 0);
  DiskEmitter disk({3, 3}, 0);
  for (int i = 0; i < 50; ++i) {
    Emitted e = EmitOnce(zero);
    EXPECT_EQ(e.direction, Vector2D(1, 0));
    EXPECT_EQ(e.position, Vector2D(1, 2));
    e = EmitOnce(up);
    EXPECT_NEAR(e.direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(e.direction.y, 1.0f, 1e-6f);
    e = EmitOnce(dot);
    EXPECT_EQ(e.position, Vector2D(5, 6));
    // A line without length has no normal; the direction must come out as zero and not as the
    // result of a division by zero.
    EXPECT_EQ(e.direction, Vector2D(0, 0));
    e = EmitOnce(flat);
    EXPECT_EQ(e.direction, Vector2D(0, 1));
    EXPECT_EQ(e.position.y, 0.0f);
    EXPECT_TRUE(e.position.x >= 0.0f && e.position.x <= 10.0f);
    for (ParticleEmitter* round : {static_cast<ParticleEmitter*>(&circle), static_cast<ParticleEmitter*>(&disk)}) {
      e = EmitOnce(*round);
      EXPECT_EQ(e.position, Vector2D(3, 3));
      // With radius 0 the position is fixed at the centre, but the angle still gives a direction
      // of length 1.
      EXPECT_NEAR(e.direction.Length(), 1.0f, 1e-5f);
    }
  }
  // The full turn reaches every quadrant.
  PointEmitter all;
  int quadrants[4] = {};
  for (int i = 0; i < 400; ++i) {
    const Emitted e = EmitOnce(all);
    // Builds an index from the signs: 1 for a negative x plus 2 for a negative y, so (-, -) counts
    // in slot 3.
    ++quadrants[(e.direction.x < 0 ? 1 : 0) + (e.direction.y < 0 ? 2 : 0)];
  }
  // 400 draws over the full turn give about 100 per quadrant; the bound of 50 leaves ample room
  // for chance.
  for (int q : quadrants) EXPECT_GT(q, 50);
}

// The sides are not equally likely: the first and the last come up half as often as the two
// between. Rounding an even value from 0 to 3 to the nearest whole number gives these shares, as 0
// and 3 each collect only half a unit of the range.
TEST_F(ParticleEmitterTest, RectangleEdgesComeUpOneSixthOneThirdOneThirdOneSixth) {
  RectangleEmitter rectangle(10, 20, 100, 50);
  FilledRectangleEmitter filled(10, 20, 100, 50);
  const Vector2D outward[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const int kDraws = 60000;
  int edges[4] = {};
  int directions[4] = {};
  for (int i = 0; i < kDraws; ++i) {
    const Emitted e = EmitOnce(rectangle);
    int side = -1;
    for (int s = 0; s < 4; ++s) {
      if (e.direction == outward[s]) side = s;
    }
    // Has to be fatal, because side is used as an array index in the next line and -1 would write
    // outside edges.
    ASSERT_NE(side, -1);
    ++edges[side];
    // The point lies on the edge that its direction names.
    switch (side) {
      case 0: EXPECT_EQ(e.position.y, 20.0f); break;
      case 1: EXPECT_EQ(e.position.x, 110.0f); break;
      case 2: EXPECT_EQ(e.position.y, 70.0f); break;
      case 3: EXPECT_EQ(e.position.x, 10.0f); break;
    }
    const Emitted f = EmitOnce(filled);
    EXPECT_TRUE(f.position.x >= 10.0f && f.position.x <= 110.0f);
    EXPECT_TRUE(f.position.y >= 20.0f && f.position.y <= 70.0f);
    for (int s = 0; s < 4; ++s) {
      if (f.direction == outward[s]) ++directions[s];
    }
  }
  const double share[4] = {1.0 / 6, 1.0 / 3, 1.0 / 3, 1.0 / 6};
  for (int s = 0; s < 4; ++s) {
    // For a share of 1/3 over 60000 draws the usual spread is about 0.002, so a tolerance of 0.01
    // does not fail by chance but still tells 1/6 from 1/4.
    EXPECT_NEAR(edges[s] / double(kDraws), share[s], 0.01) << "edge " << s;
    EXPECT_NEAR(directions[s] / double(kDraws), share[s], 0.01) << "direction " << s;
  }
}

// Setting a script name and both flags is not enough to make the base emitter write anything; the
// outputs keep their starting values.
TEST_F(ParticleEmitterTest, BaseWithoutScriptLeavesOutputsUntouched) {
  ParticleEmitter base;
  base.SetScript("emitter.lua");
  base.SetScriptFlags(true, true);
  const Emitted e = EmitOnce(base);
  base.Update(0.1f);
  EXPECT_EQ(e.position, Vector2D(-7, -7));
  EXPECT_EQ(e.direction, Vector2D(-7, -7));
  // SetUp seeded with 1, so this is the first value of that sequence only if neither the emission
  // nor Update drew any.
  const int next = Core::Rand();
  Core::SeedRand(1);
  EXPECT_EQ(Core::Rand(), next);  // nothing was drawn
}

TEST_F(ParticleEmitterTest, CloneKeepsShapeAndScriptSetUp) {
  Core::SmartPtr<RectangleEmitter> source(new RectangleEmitter(1, 2, 3, 4));
  source->SetScript("smoke.lua");
  source->SetScriptFlags(true, true);
  Core::SmartPtr<Core::Object> extra(new PointEmitter());
  source->AddManagedObject(extra.Get(), "extra");
  Core::SmartPtr<RectangleEmitter> copy(static_cast<RectangleEmitter*>(source->Clone()));
  // Confirms the real type behind the static_cast above, which checks nothing itself.
  ASSERT_EQ(std::string(copy->GetClassName()), "Halvex::RectangleEmitter");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->GetCorner(i), source->GetCorner(i));
  EXPECT_EQ(copy->GetScriptFileName(), Core::String("smoke.lua"));
  EXPECT_TRUE(copy->IsScriptEnabled());
  EXPECT_TRUE(copy->IsScriptStarted());
  // The clone takes over the script name and the enabled and started flags, but not the managed
  // objects.
  EXPECT_FALSE(copy->IsScriptCopied());
  EXPECT_EQ(copy->GetManagedObjectCount(), 0u);
  // The managed object is held by the source alone and goes with it.
  EXPECT_EQ(extra->GetReferenceCount(), 2u);
  source.Reset();
  EXPECT_EQ(extra->GetReferenceCount(), 1u);
  // Run after source is gone, so the copy has to stand on corners of its own. Corner 2 lies
  // opposite the origin, at (0 + 1, 0 + 1).
  copy->SetRectangle(0, 0, 1, 1);
  EXPECT_EQ(copy->GetCorner(2), Vector2D(1, 1));

  Core::SmartPtr<PointEmitter> point(new PointEmitter({1, 1}, 5, 6));
  Core::SmartPtr<PointEmitter> pointCopy(static_cast<PointEmitter*>(point->Clone()));
  EXPECT_EQ(pointCopy->GetMinimumAngle(), 5.0f);
  EXPECT_EQ(pointCopy->GetMaximumAngle(), 6.0f);
  EXPECT_EQ(pointCopy->GetPosition(), Vector2D(1, 1));
}

TEST_F(ParticleEmitterTest, StreamFormatAndRoundTripByClassName) {
  // Without a script the base part is exactly its four fields.
  {
    PointEmitter point({1.5f, -2.0f}, 30, 60);
    point.SetScript("abc");
    Core::MemoryFile file;
    point.Save(file);
    const std::vector<std::uint8_t>& b = file.Bytes();
    // The base part takes 7 bytes plus the script name, here 10 with "abc", and four floats of
    // shape follow.
    ASSERT_EQ(b.size(), (1u + 4 + 3 + 1 + 1) + 16);
    float fields[4];
    // Copied out with memcpy because offset 10 is not aligned for a float.
    std::memcpy(fields, b.data() + 10, 16);
    EXPECT_EQ(fields[0], 1.5f);  // the position comes before the angles
    EXPECT_EQ(fields[1], -2.0f);
    EXPECT_EQ(fields[2], 30.0f);
    EXPECT_EQ(fields[3], 60.0f);
  }
  struct Case {
    const char* className;
    Core::SmartPtr<ParticleEmitter> emitter;
    // Bytes added after the base part: a point is 8 and a radius 4, so a circle takes 12, and a
    // rectangle with its four corners 32.
    std::uint32_t shapeBytes;
  };
  const Case cases[] = {
      {"Halvex::ParticleEmitter", new ParticleEmitter(), 0},
      {"Halvex::PointEmitter", new PointEmitter({1, 2}, 3, 4), 16},
      {"Halvex::LineEmitter", new LineEmitter({1, 2}, {3, 4}), 16},
      {"Halvex::CircleEmitter", new CircleEmitter({1, 2}, 3), 12},
      {"Halvex::DiskEmitter", new DiskEmitter({1, 2}, 3), 12},
      {"Halvex::RectangleEmitter", new RectangleEmitter(1, 2, 3, 4), 32},
      {"Halvex::FilledRectangleEmitter", new FilledRectangleEmitter(1, 2, 3, 4), 32},
  };
  for (const Case& c : cases) {
    c.emitter->SetScript("s.lua");
    Core::MemoryFile body;
    c.emitter->Save(body);
    // The 12 is the fixed 7 bytes plus the five letters of "s.lua".
    EXPECT_EQ(body.Bytes().size(), 12u + c.shapeBytes) << c.className;

    Core::MemoryFile file;
    // Save writes the body alone, while WriteObject also records what ReadObjectAs needs to make
    // the right class, as the class name check below shows.
    file.WriteObject(c.emitter.Get());
    Core::MemoryFile in(file.Bytes().data(), static_cast<std::uint32_t>(file.Bytes().size()));
    Core::SmartPtr<ParticleEmitter> loaded = in.ReadObjectAs<ParticleEmitter>();
    ASSERT_TRUE(loaded) << c.className;
    ASSERT_FALSE(in.Failed()) << c.className;
    EXPECT_EQ(std::string(loaded->GetClassName()), c.className);
    EXPECT_EQ(loaded->GetScriptFileName(), Core::String("s.lua"));
    Core::MemoryFile again;
    loaded->Save(again);
    // Saving the loaded emitter again must give the same bytes, which covers every saved field
    // without naming one.
    EXPECT_EQ(again.Bytes(), body.Bytes()) << c.className;

    // Every cut of the record fails and leaves a fresh emitter as made.
    for (std::size_t cut = 0; cut < body.Bytes().size(); ++cut) {
      // A new target for each cut, so that nothing from an earlier attempt can hide a change.
      Core::SmartPtr<ParticleEmitter> target(static_cast<ParticleEmitter*>(Core::CreateObject(c.className)));
      ASSERT_TRUE(target);
      Core::MemoryFile before;
      target->Save(before);
      Core::MemoryFile shortFile(body.Bytes().data(), static_cast<std::uint32_t>(cut));
      target->Load(shortFile);
      EXPECT_TRUE(shortFile.Failed()) << c.className << " cut " << cut;
      Core::MemoryFile after;
      target->Save(after);
      // A failed Load must change nothing, not even when the base part was read in full and only
      // the shape is short. Fields may therefore be taken over only once the whole record has been
      // read.
      EXPECT_EQ(after.Bytes(), before.Bytes()) << c.className << " cut " << cut;
    }
  }
}

// Creation by name uses the default constructors, so these values are what an emitter has before
// anything is set or loaded.
TEST_F(ParticleEmitterTest, MadeByNameWithTheirDefaults) {
  Core::SmartPtr<PointEmitter> point(static_cast<PointEmitter*>(Core::CreateObject("Halvex::PointEmitter")));
  EXPECT_EQ(point->GetMaximumAngle(), 360.0f);
  Core::SmartPtr<CircleEmitter> circle(static_cast<CircleEmitter*>(Core::CreateObject("Halvex::CircleEmitter")));
  EXPECT_EQ(circle->GetRadius(), 100.0f);
  Core::SmartPtr<DiskEmitter> disk(static_cast<DiskEmitter*>(Core::CreateObject("Halvex::DiskEmitter")));
  EXPECT_EQ(disk->GetRadius(), 100.0f);
  Core::SmartPtr<FilledRectangleEmitter> box(
      static_cast<FilledRectangleEmitter*>(Core::CreateObject("Halvex::FilledRectangleEmitter")));
  // Corner 2 is the one opposite corner 0, so it shows the default width and height together.
  EXPECT_EQ(box->GetCorner(2), Vector2D(100, 100));
  Core::SmartPtr<LineEmitter> line(static_cast<LineEmitter*>(Core::CreateObject("Halvex::LineEmitter")));
  EXPECT_EQ(line->GetSecondPoint(), Vector2D(0, 0));
}

}  // namespace particle_emitter_test
}  // namespace
