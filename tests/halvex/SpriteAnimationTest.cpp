// Sprites and their animations without a window: the frame grid, the
// frame-index conversion of script numbers, setters that must not restart
// the animation, the collision object that follows the drawn frame, the
// debug shapes and clones.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "tests/common/FakeTextureSupport.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {

using Core::SmartPtr;
using Halvex::Sprite;
using Halvex::SpriteAnimation;

// The number of delays, not columns times rows, decides how many frames the animation gets; width
// and height are the size of the fake texture in texels.
SmartPtr<SpriteAnimation> Strip(std::uint32_t width, std::uint32_t height, int columns, int rows,
                                std::vector<float> delays, const char* name = "") {
  SmartPtr<SpriteAnimation> animation =
      new SpriteAnimation(new HalvexTest::FakeTexture(width, height, "strip.png"), columns, rows, delays);
  animation->SetName(name);
  return animation;
}

// Two animations of four frames each, 0.1 s per frame.
SmartPtr<Sprite> TwoStripSprite() {
  // 128 texels over 4 columns and 32 over 1 row give the 32 x 32 frames that the size checks read
  // back. WALK is index 0 and JUMP index 1, so switching by name can be checked by index.
  return new Sprite({Strip(128, 32, 4, 1, {0.1f, 0.1f, 0.1f, 0.1f}, "WALK"),
                     Strip(128, 32, 4, 1, {0.1f, 0.1f, 0.1f, 0.1f}, "JUMP")});
}

// Frame i sits at column i % columns and row i / columns. With 3 columns, frame 4 is therefore at
// column 1, row 1. The wrapper's frame list and the engine's frames are compared with the same
// table, so the two cannot drift apart unnoticed.
TEST(SpriteAnimationGrid, FramesRunInReadingOrderOneDelayEach) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    int columns, rows;
    std::vector<float> delays;
    std::int32_t frameWidth, frameHeight;
    std::vector<std::pair<int, int>> cells;
  };
  // Cell sizes come from whole division: 100 / 3 gives 33 and the last texel belongs to no frame.
  // Column or row counts below 1 act as 1, so 0 x -2 makes the whole 40 x 20 texture one cell, and
  // the second delay still gets a frame, at row 1. Four delays on a 3 x 2 grid leave its last two
  // cells unused.
  const Case cases[] = {
      {"SPIKES_UP: 3 x 2, six delays", 96, 64, 3, 2, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 3.0f}, 32, 32,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"four delays on 3 x 2", 96, 64, 3, 2, {0.1f, 0.2f, 0.3f, 0.4f}, 32, 32, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {"100 texels in 3 columns", 100, 10, 3, 1, {0.1f, 0.1f, 0.1f}, 33, 10, {{0, 0}, {1, 0}, {2, 0}}},
      {"no columns or rows: one cell", 40, 20, 0, -2, {0.5f, 0.5f}, 40, 20, {{0, 0}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SmartPtr<SpriteAnimation> animation = Strip(c.width, c.height, c.columns, c.rows, c.delays);
    // The sizes are asserted rather than expected because the loop below indexes the frame list
    // with i.
    ASSERT_EQ(animation->GetFramesCount(), c.delays.size()) << c.what;
    ASSERT_EQ(animation->GetFrames().size(), c.delays.size()) << c.what;
    EXPECT_EQ(animation->GetFrameWidth(), c.frameWidth) << c.what;
    EXPECT_EQ(animation->GetFrameHeight(), c.frameHeight) << c.what;
    EXPECT_EQ(animation->GetPictureName(), "strip.png") << c.what;
    const Engine::SpriteAnimation* engine = animation->GetEngineAnimation();
    for (std::size_t i = 0; i < c.delays.size(); ++i) {
      EXPECT_EQ(animation->GetFrames()[i].column, c.cells[i].first) << c.what << " frame " << i;
      EXPECT_EQ(animation->GetFrames()[i].row, c.cells[i].second) << c.what << " frame " << i;
      EXPECT_EQ(animation->GetFrameDelay(static_cast<std::uint32_t>(i)), c.delays[i]) << c.what << " frame " << i;
      EXPECT_EQ(engine->GetFrame(static_cast<std::uint32_t>(i))->column, static_cast<std::uint32_t>(c.cells[i].first));
      EXPECT_EQ(engine->GetFrame(static_cast<std::uint32_t>(i))->row, static_cast<std::uint32_t>(c.cells[i].second));
    }
    // An index one past the last frame answers a delay of 0.
    EXPECT_EQ(animation->GetFrameDelay(static_cast<std::uint32_t>(c.delays.size())), 0.0f) << c.what;
    // Without a call to SetLoopEndingFrame the loop ends on the last frame, for example index 5
    // for six delays.
    EXPECT_EQ(engine->GetLoopEndingFrame(), c.delays.size() - 1) << c.what;
  }
}

// The number is cut toward zero to a 64-bit integer and its low 32 bits are kept: -2.7 becomes -2
// and then 4294967294, while 4294967297.5 becomes 2^32 + 1 and then 1. Values too large for 64
// bits stop at the limits, whose low halves are all ones for 1e300 and zero for -1e300. NaN gives
// 0.
TEST(SpriteAnimationGrid, ScriptNumbersBecomeFrameIndicesThroughSixtyFourBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double number;
    std::uint32_t index;
  } cases[] = {
      {-1.0, 4294967295u}, {3.9, 3u},          {-0.5, 0u},          {-2.7, 4294967294u},
      {4294967296.0, 0u},  {4294967297.5, 1u}, {1e300, 4294967295u}, {-1e300, 0u},
      {nan, 0u},
  };
  for (const auto& c : cases) EXPECT_EQ(SpriteAnimation::FrameIndexFromNumber(c.number), c.index) << c.number;

  SmartPtr<SpriteAnimation> animation = Strip(64, 16, 4, 1, {0.1f, 0.1f, 0.1f, 0.1f});
  // The loop end is stored as given, not clamped to the four frames, so a script's -1 survives as
  // the largest index in both the wrapper and the engine.
  animation->SetLoopEndingFrame(SpriteAnimation::FrameIndexFromNumber(-1.0));
  EXPECT_EQ(animation->GetLoopEndingFrame(), 4294967295u);
  EXPECT_EQ(animation->GetEngineAnimation()->GetLoopEndingFrame(), 4294967295u);
  animation->SetLoopStartingFrame(2);
  EXPECT_EQ(animation->GetLoopStartingFrame(), 2u);
}

// Brings the sprite to the middle of a frame, repeats the values it already has, and checks that
// neither the frame nor its timer moved. A script may set the same animation on each tick, and a
// restart there would hold the sprite on its first frame.
TEST(SpriteControls, UnchangedValuesNeverRestartTheAnimation) {
  SmartPtr<Sprite> sprite = TwoStripSprite();
  Engine::Sprite* engine = sprite->GetEngineSprite();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetParent(), sprite->GetNode());
  sprite->Play(true);
  sprite->SetCurrentAnimationIndex(1, true);
  EXPECT_EQ(sprite->GetCurrentAnimationName(), "JUMP");
  // Two updates are needed: the first crosses the 0.1 s delay into frame 1, the second leaves time
  // on that frame's timer. With a timer of 0, a restart of it would go unnoticed.
  engine->Update(0.15f);  // past frame 0's delay
  engine->Update(0.05f);  // half-way into frame 1
  ASSERT_EQ(sprite->GetCurrentFrameIndex(), 1u);
  const float timer = engine->GetFrameTimer();
  ASSERT_GT(timer, 0.0f);

  // Passing true does not force a restart when the value is the current one, whether the animation
  // is chosen by index or by name.
  sprite->SetCurrentAnimationIndex(1, true);
  sprite->SetCurrentAnimationName("JUMP", true);
  sprite->SetCurrentFrameIndex(1, true);
  sprite->SetFlipHorizontal(false);
  sprite->SetFlipVertical(false);
  EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 1u);
  // Exact float equality is right here, because the timer must not have been touched at all.
  EXPECT_EQ(engine->GetFrameTimer(), timer);

  // A different value does act.
  sprite->SetCurrentFrameIndex(3, true);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 3u);
  EXPECT_EQ(engine->GetFrameTimer(), 0.0f);
  // Switching the animation with false puts the frame back to 0, although frame 3 also exists in
  // WALK.
  sprite->SetCurrentAnimationName("WALK", false);
  EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 0u);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);

  // Negative speeds are raised to 0. The 2.0 between the two zeros makes the last entry a real
  // change from 2 to 0.
  const struct {
    float given, kept;
  } speeds[] = {{-1.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 0.0f}};
  for (const auto& s : speeds) {
    sprite->SetAnimationSpeed(s.given);
    EXPECT_EQ(sprite->GetAnimationSpeed(), s.kept) << s.given;
  }
  // NaN passes through the lower limit unchanged. It does not compare equal to itself, so the
  // check has to be isnan instead of EXPECT_EQ.
  sprite->SetAnimationSpeed(std::nanf(""));
  EXPECT_TRUE(std::isnan(sprite->GetAnimationSpeed()));

  EXPECT_EQ(sprite->GetFramesCount(1), 4u);
  EXPECT_EQ(sprite->GetFrameWidth(0), 32);
  EXPECT_EQ(sprite->GetFrameHeight(0), 32);
  EXPECT_EQ(sprite->GetFrameDelay(0, 2), 0.1f);
  // The sprite has animations 0 and 1; asking about 5 or 7 answers 0 instead of reading past the
  // list.
  EXPECT_EQ(sprite->GetFrameDelay(5, 0), 0.0f);
  EXPECT_EQ(sprite->GetFramesCount(7), 0u);

  sprite->SetOpacity(0.25f);
  sprite->SetModulationColor({1.0f, 0.5f, 0.0f, 1.0f});
  // The engine's opacity and colour are read after this call, which hands the sprite's values over
  // to the engine sprite.
  sprite->ApplyRenderState(0.0f);
  EXPECT_EQ(engine->GetOpacity(), 0.25f);
  EXPECT_EQ(engine->GetModulationColor().g, 0.5f);
}

// An actor of two animations: animation 0 is the 20 x 20 box (four
// segments); animation 1 has two frames, the second with two segments and
// a circle.
struct TwoFrameActor {
  HalvexTest::BoxActor box;
  Collision2D::CollisionFrame small, round;
  Collision2D::CollisionAnimation second;
  TwoFrameActor() {
    // Both frames get the same rectangle and the same two segments, so the circle added to round
    // afterwards is what tells them apart.
    for (Collision2D::CollisionFrame* frame : {&small, &round}) {
      frame->SetBoundingRectangle(Collision2D::HvxRect(5, -5, 5, -5), true);
      frame->AddLineSegment({-5, -5}, {5, -5}, 7, true);
      frame->AddLineSegment({5, -5}, {5, 5}, 8, true);
    }
    round.AddCircle({0, 0}, 3, 9, true);
    // The order of adding sets the indices: small is frame 0 and round is frame 1. The box brings
    // animation 0 with it, so second becomes animation 1 of the actor.
    second.AddCollisionFrame(&small);
    second.AddCollisionFrame(&round);
    box.actor.AddCollisionAnimation(&second);
  }
  // The lists were given the addresses of members of this struct. They are emptied before the
  // members' own destructors run, so that no list still refers to a frame or animation being torn
  // down.
  ~TwoFrameActor() {
    second.frames.clear();
    box.actor.animations.clear();
  }
};

// PlacedSprite has to come before Step in a test, because Step uses the layer that PlacedSprite
// makes when the fixture has none yet.
class SpriteCollisionTest : public HalvexTest::EngineFixture {
protected:
  // A playing sprite on the fixture's layer with a dynamic object on the
  // two-animation actor, filed and started.
  SmartPtr<Sprite> PlacedSprite() {
    Halvex::Layer& layer = this->layer ? *this->layer : MakeLayer();
    // Two animations of 16 x 16 frames, matching the two animations of the actor, so that one
    // animation index is valid for both the picture and the collision data.
    SmartPtr<Sprite> sprite = new Sprite({Strip(64, 16, 4, 1, {0.1f, 0.1f, 0.1f, 0.1f}),
                                          Strip(64, 16, 4, 1, {0.1f, 0.1f, 0.1f, 0.1f})});
    sprite->AddCollision(HalvexTest::NewBoxObject(actor.box), layer.GetCollisionId());
    sprite->SetCollisionActorIndex(0);
    sprite->SetPosition(40, 20);
    layer.AddGameObject(sprite.Get());
    // An update of zero seconds files the sprite in the layer without moving its animation on.
    layer.InternalUpdate(0.0f);
    return sprite;
  }
  // One frame of the world: objects, then the collision pass that builds
  // the world shapes the display reads.
  void Step() {
    // The objects run before the collision pass, so a sprite's debug display sees the shapes built
    // in the previous step. That is why the tests call Step twice after a change before they look
    // at lines and circles.
    layer->InternalUpdate(1.0f / 60.0f);
    collision->Update(1.0f / 60.0f);
  }
  std::uint32_t Live(const std::vector<SmartPtr<Halvex::Line>>& lines) {
    std::uint32_t n = 0;
    // The || binds tighter than ?:, so a line adds 0 when either destroy state holds and 1
    // otherwise.
    for (const auto& line : lines) n += line->IsDestroyRequested() || line->IsDestroyed() ? 0 : 1;
    return n;
  }
  TwoFrameActor actor;
};

TEST_F(SpriteCollisionTest, EachUpdatePutsTheCollisionObjectOnTheDrawnFrameAndFlips) {
  SmartPtr<Sprite> sprite = PlacedSprite();
  Collision2D::DynamicObject* dynamic = sprite->GetCollisionObject();
  ASSERT_NE(dynamic, nullptr);
  // The first two steps flip one axis at a time, in turn, so mixed-up axes would fail. The last
  // one returns to frame 0 unflipped, which is where the playing part below starts.
  const struct {
    std::uint32_t animation, frame;
    bool h, v;
  } steps[] = {{1, 1, true, false}, {1, 0, false, true}, {0, 3, true, true}, {0, 0, false, false}};
  for (const auto& s : steps) {
    // The animation goes first, since switching it can put the frame back to 0 and would undo a
    // frame set earlier.
    sprite->SetCurrentAnimationIndex(s.animation, true);
    sprite->SetCurrentFrameIndex(s.frame, true);
    sprite->SetFlipHorizontal(s.h);
    sprite->SetFlipVertical(s.v);
    sprite->InternalUpdate(0.0f);
    EXPECT_EQ(dynamic->animationIndex, s.animation);
    EXPECT_EQ(dynamic->frameIndex, s.frame);
    EXPECT_EQ(dynamic->hFlip, s.h ? 1 : 0);
    EXPECT_EQ(dynamic->vFlip, s.v ? 1 : 0);
  }
  // A frame reached by playing is followed too.
  sprite->Play(true);
  // 0.15 s is past the first frame's 0.1 s delay, so the engine moves to frame 1 by itself.
  // InternalUpdate then carries that index to the collision object without any setter being
  // called.
  sprite->GetEngineSprite()->Update(0.15f);
  sprite->InternalUpdate(0.0f);
  EXPECT_EQ(dynamic->frameIndex, 1u);
}

// Follows the debug objects through their whole life: made from the first world shapes, moved with
// the sprite, partly idle on a smaller frame, absent from a fresh clone, and destroyed when the
// flags go off.
TEST_F(SpriteCollisionTest, DebugShapesAreMadeOnceAndDestroyedExactly) {
  SmartPtr<Sprite> sprite = PlacedSprite();
  sprite->SetVisibleCollisionData(true);
  sprite->SetVisibleBoundingRectangle(true);
  sprite->SetCollisionDataColor({0, 1, 0, 1});
  // Later counts are compared with this one, so what the layer already holds does not matter.
  const std::uint32_t before = layer->GetGameObjectsCount();
  Step();  // world shapes
  Step();  // the display reads them
  ASSERT_EQ(sprite->GetCollisionLineCount(), 4u);
  EXPECT_EQ(sprite->GetCollisionCircleCount(), 0u);
  ASSERT_EQ(sprite->GetCollisionLines().size(), 4u);
  const Halvex::Line* first = sprite->GetCollisionLines()[0].Get();
  // The box is 20 x 20 around the sprite, so at (40, 20) it spans 30 to 50 across and 10 to 30
  // upwards.
  EXPECT_EQ(first->GetStartPoint(), Math::Vector2D(30, 10));  // the box's lower edge at (40, 20)
  EXPECT_EQ(first->GetEndPoint(), Math::Vector2D(50, 10));
  EXPECT_EQ(first->GetModulationColor().g, 1.0f);
  EXPECT_NEAR(first->GetZOrder(), 0.1f, 1e-6f);
  for (std::uint32_t edge = 0; edge < 4; ++edge) ASSERT_NE(sprite->GetBoundingRectangleLine(edge), nullptr);
  EXPECT_EQ(sprite->GetBoundingRectangleLine(0)->GetStartPoint(), Math::Vector2D(30, 30));  // (left, top)
  EXPECT_EQ(sprite->GetBoundingRectangleLine(0)->GetEndPoint(), Math::Vector2D(50, 30));    // (right, top)
  Step();  // filed
  // Four collision lines and four rectangle edges make 8. New objects count in the layer one step
  // after they were made, hence the extra Step.
  EXPECT_EQ(layer->GetGameObjectsCount(), before + 8);

  // Further frames move the same objects.
  sprite->SetPosition(60, 20);
  Step();
  Step();
  // The address is compared, not just the position: the same line moved from x = 30 to 50 along
  // with the sprite.
  EXPECT_EQ(sprite->GetCollisionLines()[0].Get(), first);
  EXPECT_EQ(first->GetStartPoint(), Math::Vector2D(50, 10));
  EXPECT_EQ(layer->GetGameObjectsCount(), before + 8);

  // A smaller frame with a circle: two lines in use, the other two kept.
  sprite->SetCurrentAnimationIndex(1, true);
  sprite->SetCurrentFrameIndex(1, true);
  Step();
  Step();
  // GetCollisionLineCount tells how many lines are in use, the list's size how many are held. They
  // differ here, 2 against 4, so code that walks the list must stop at the count.
  EXPECT_EQ(sprite->GetCollisionLineCount(), 2u);
  EXPECT_EQ(sprite->GetCollisionCircleCount(), 1u);
  ASSERT_EQ(sprite->GetCollisionLines().size(), 4u);
  ASSERT_EQ(sprite->GetCollisionCircles().size(), 1u);
  EXPECT_EQ(sprite->GetCollisionCircles()[0]->GetRadius(), 3.0f);
  EXPECT_EQ(sprite->GetCollisionCircles()[0]->GetPosition(), Math::Vector2D(60, 20));
  Step();
  // Four lines, four edges and one circle: the two idle lines stay filed in the layer.
  EXPECT_EQ(layer->GetGameObjectsCount(), before + 9);

  // The clone copies the flags, not the objects, and makes its own once filed.
  SmartPtr<Sprite> clone = static_cast<Sprite*>(sprite->Clone());
  EXPECT_TRUE(clone->GetCollisionLines().empty());
  EXPECT_TRUE(clone->GetCollisionCircles().empty());
  EXPECT_EQ(clone->GetCollisionLineCount(), 0u);
  EXPECT_EQ(clone->GetBoundingRectangleLine(0), nullptr);
  EXPECT_TRUE(clone->GetVisibleCollisionData());
  EXPECT_EQ(clone->GetCollisionActorIndex(), 0);
  EXPECT_EQ(clone->GetCollisionDataColor().g, 1.0f);
  ASSERT_NE(clone->GetEngineSprite(), sprite->GetEngineSprite());
  // The cloned engine sprite must hang under the clone's own node; under the original's it would
  // take its position from there.
  EXPECT_EQ(clone->GetEngineSprite()->GetParent(), clone->GetNode());
  EXPECT_EQ(clone->GetCurrentAnimationIndex(), 1u);

  // Off: every held object goes, the ones past the count included.
  const std::vector<SmartPtr<Halvex::Line>> lines = sprite->GetCollisionLines();
  const SmartPtr<Halvex::Circle> circle = sprite->GetCollisionCircles()[0];
  // These copies keep the objects alive after the sprite drops its own pointers, so their destroy
  // flags can still be read. The edge shows that switching off the collision data leaves the
  // bounding rectangle alone.
  const SmartPtr<Halvex::Line> edge = sprite->GetBoundingRectangleLine(2);
  sprite->SetVisibleCollisionData(false);
  EXPECT_EQ(Live(lines), 0u);
  EXPECT_TRUE(circle->IsDestroyRequested());
  EXPECT_FALSE(edge->IsDestroyRequested());
  EXPECT_EQ(sprite->GetCollisionLineCount(), 0u);
  EXPECT_EQ(sprite->GetCollisionCircleCount(), 0u);
  EXPECT_TRUE(sprite->GetCollisionLines().empty());
  sprite->SetVisibleBoundingRectangle(false);
  EXPECT_TRUE(edge->IsDestroyRequested());
  EXPECT_EQ(sprite->GetBoundingRectangleLine(2), nullptr);
  // Objects asked to be destroyed leave the layer in the next step. The second step shows that
  // nothing is made again or removed twice.
  Step();
  EXPECT_EQ(layer->GetGameObjectsCount(), before);
  Step();
  EXPECT_EQ(layer->GetGameObjectsCount(), before);
}

TEST_F(SpriteCollisionTest, NoActorIndexNoDebugObjects) {
  SmartPtr<Sprite> sprite = PlacedSprite();
  // -1 means that no collision actor is chosen, so both debug flags stay on without having
  // anything to draw.
  sprite->SetCollisionActorIndex(-1);
  sprite->SetVisibleCollisionData(true);
  sprite->SetVisibleBoundingRectangle(true);
  const std::uint32_t before = layer->GetGameObjectsCount();
  // Three steps are enough for the other debug test to make its shapes and file them, so an
  // unchanged count means that none were made.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(sprite->GetCollisionLines().empty());
  EXPECT_EQ(sprite->GetBoundingRectangleLine(0), nullptr);
  EXPECT_EQ(layer->GetGameObjectsCount(), before);
}

TEST_F(SpriteCollisionTest, SyncRecordCarriesTheShownFrame) {
  SmartPtr<Sprite> sender = PlacedSprite();
  sender->SetName("s");
  sender->SetCurrentAnimationIndex(1, true);
  sender->SetCurrentFrameIndex(2, true);
  sender->SetFlipVertical(true);
  sender->SetHUDObject(true);
  Core::MemoryFile out;
  sender->NetworkSyncSend(out);
  // The receiver is a different sprite with its own textures; the record carries indices, which
  // fit because it too has two animations of four frames.
  SmartPtr<Sprite> receiver = TwoStripSprite();
  // Playing is switched on so that receiving has something to change: the sender was not told to
  // play, and the receiver must stop as well.
  receiver->Play(true);
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  receiver->NetworkSyncReceive(in);
  EXPECT_FALSE(in.Failed());
  // Nothing may be left over. A field written by the sender but not read by the receiver would
  // leave bytes here and shift whatever follows in a longer stream.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_FALSE(receiver->IsPlaying());
  EXPECT_EQ(receiver->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(receiver->GetCurrentFrameIndex(), 2u);
  EXPECT_TRUE(receiver->GetFlipVertical());
  EXPECT_FALSE(receiver->GetFlipHorizontal());
  EXPECT_TRUE(receiver->IsHUDObject());
}

}  // namespace

namespace {

// The view's half height is 500 * tan(22.5 degrees), about 207, and its half width is that times
// 640 / 480, about 276. Around a camera at x = 100 the right edge lies near 376. A sprite at (380,
// 50) still counts as visible because its 32-wide box reaches back over that edge.
TEST_F(SpriteCollisionTest, InViewportWhenTheBoxMeetsTheCamerasView) {
  // World transformations come from the parent, as under a layer's node.
  Core::SmartPtr<Engine::TransformationGroup> world = new Engine::TransformationGroup();
  Core::SmartPtr<Halvex::Camera> camera = new Halvex::Camera(45.0f);
  camera->SetZOrder(500.0f);
  camera->SetPosition(100, 50);
  world->AddChild(Core::SmartPtr<Engine::Node>(camera->GetNode()));
  Core::SmartPtr<Halvex::Viewport> viewport = new Halvex::Viewport(0, 0, 640, 480);
  // This viewport gets no camera and must answer false wherever the sprite stands.
  Core::SmartPtr<Halvex::Viewport> blind = new Halvex::Viewport(0, 0, 640, 480);
  viewport->SetCamera(camera.Get());

  // 500 below a 45-degree camera the view is about 276 x 207 either way.
  const struct {
    float x, y;
  } places[] = {{100, 50}, {300, 200}, {380, 50}, {100000, 50}, {100, -100000}, {-300, 50}};
  const bool expected[] = {true, true, true, false, false, false};
  for (std::size_t i = 0; i < std::size(places); ++i) {
    SmartPtr<Sprite> sprite = TwoStripSprite();
    sprite->SetPosition(places[i].x, places[i].y);
    world->AddChild(Core::SmartPtr<Engine::Node>(sprite->GetNode()));
    // The update works out the world transformations, so it has to follow SetPosition and AddChild
    // and come before the visibility tests.
    world->Update(0.0f);
    EXPECT_EQ(sprite->IsInViewport(viewport.Get()), expected[i]) << places[i].x << "," << places[i].y;
    EXPECT_FALSE(sprite->IsInViewport(blind.Get()));
    EXPECT_FALSE(sprite->IsInViewport(static_cast<const Halvex::Viewport*>(nullptr)));
    // No game, no level: no viewport of that index.
    EXPECT_FALSE(sprite->IsInViewport(0u));
    // The sprite leaves the group before the next one joins, so each round has a single sprite
    // beside the camera.
    world->RemoveChild(Core::SmartPtr<Engine::Node>(sprite->GetNode()));
  }
  // The group lets go of the camera's node before the camera releases its resources.
  world->RemoveAllChildren();
  camera->ReleaseResources();
}

}  // namespace
