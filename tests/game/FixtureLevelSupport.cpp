/*
 * Runs a test's content function inside the real game. The constructor gives the game a factory,
 * the factory calls the content each time the fixture stage is created, and the content fills the
 * new level through the Add functions. These find their target through Layer(), which prefers a
 * level under construction to the running one. Collision actors pile up in one list across
 * rebuilds and are freed only after the game is gone. Keys and buttons are held state in the
 * driver's input, so a change needs a frame to run before the game can react to it.
 */
#include "tests/game/FixtureLevelSupport.h"

#include <utility>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_BallClass.h"
#include "game/brenlow_BallClass2.h"
#include "game/brenlow_DesClass.h"
#include "game/brenlow_EraseClass.h"
#include "game/brenlow_ExplosionClass.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_GcolorClass.h"
#include "game/brenlow_GunClass.h"
#include "game/brenlow_IceClass.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_LightningClass.h"
#include "game/brenlow_PickClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_RainClass.h"
#include "halvex/Halvex_Game.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_InputSource.h"
#include "physics2d/Physics2D_MassProperties.h"

namespace GameTest {

// The game's level factory with the stages left empty, and the test's
// content added to the fixture stage, before the level starts.
class FixtureLevel::Factory : public EmptyStagesFactory {
public:
  explicit Factory(FixtureLevel& owner) : owner_(owner) {}
  // Any other index, or a null level from the base class, is passed on unfilled. The fill happens
  // before the level is returned, so the caller receives it with the test's objects already in
  // place.
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    Halvex::Level* level = MyLevelFactory::CreateLevel(index);
    if (level && index == kFixtureLevel && owner_.content_) {
      // Set before the content runs, because Layer() would otherwise fall back to the game's
      // current level instead of this one. The count goes up first as well, so Builds() already
      // reads 1 inside the first fill.
      owner_.building_ = level;
      ++owner_.builds_;
      owner_.content_(owner_);
      // Cleared so that builders called later reach the running level again.
      owner_.building_ = nullptr;
    }
    return level;
  }

private:
  FixtureLevel& owner_;
};

// The game with no stage's collision rules: the fixture stands in the place
// of a real stage, whose rules would otherwise decide the fixture's contacts.
class FixtureGame : public Brenlow::MyGame {
public:
  using MyGame::MyGame;
  // Leaves both float values as they came and answers true for each pair, so the proposed contact
  // stands.
  bool FilterCollision(Halvex::GameObject*, Halvex::GameObject*, float*, float*) override { return true; }
};

Shape Box(float halfWidth, float halfHeight, std::uint32_t top, std::uint32_t left, std::uint32_t right,
          std::uint32_t bottom) {
  const float l = -halfWidth, r = halfWidth, b = -halfHeight, t = halfHeight;
  Shape shape;
  shape.top = t;
  shape.left = l;
  shape.right = r;
  shape.bottom = b;
  // Listed top, left, right, bottom, but the end points run clockwise with y up: the left side
  // goes from bottom to top, the right side from top to bottom. Box(20, 30) has its top from (-20,
  // 30) to (20, 30) and its bottom from (20, -30) to (-20, -30). Swapping the end points of one
  // side would break that common direction.
  shape.segments = {{l, t, r, t, top}, {l, b, l, t, left}, {r, t, r, b, right}, {r, b, l, b, bottom}};
  return shape;
}

Shape Circle(float radius, std::uint32_t userId) {
  Shape shape;
  shape.top = radius;
  shape.left = -radius;
  shape.right = radius;
  shape.bottom = -radius;
  shape.circles = {{0, 0, radius, userId}};
  return shape;
}

// The content is stored before the driver exists, since the factory reads it through the captured
// this. The first frames run only after driver_ is assigned, so content may already use Driver()
// and Game().
FixtureLevel::FixtureLevel(Content content, std::string options) : content_(std::move(content)) {
  driver_ = std::make_unique<GameDriver>(std::move(options), [this]() {
    Core::SmartPtr<Brenlow::MyLevelFactory> factory = new (__FILE__, __LINE__) Factory(*this);
    Core::SmartPtr<Brenlow::MyGame> game =
        new (__FILE__, __LINE__) FixtureGame(factory.Get(), Brenlow::GameSettings(), kFixtureLevel);
    return game;
  });
  // The first frame builds and starts the stage; the second is its first update.
  driver_->FirstUpdate();
}

FixtureLevel::~FixtureLevel() {
  // The reset has to be explicit: left to member destruction, the driver would go only after this
  // body, when the actors its game points at were already deleted.
  driver_.reset();
  for (Collision2D::CollisionActor* actor : actors_) Brenlow::DeleteCollisionActor(actor);
}

Halvex::Layer* FixtureLevel::Layer(std::uint32_t index) const {
  // Null only when there is no level at all. The builders use the result unchecked, so they need a
  // level that is being built or running.
  Halvex::Level* level = building_ ? building_ : driver_->Game().GetCurrentLevel();
  return level ? level->GetLayer(index) : nullptr;
}

Core::String FixtureLevel::FontPath() { return Halvex::Text::FontPath("MenuFont"); }
Core::String FixtureLevel::PicturePath() {
  return Halvex::Game::GetDirectory() + "\\Resources\\Animations\\FixtureSprite.png";
}

std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> FixtureLevel::Animations(const SpriteSetup& setup) {
  std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> list;
  // An empty name list still yields one animation, left unnamed. Place() applies the same count
  // rule for the collision actor, so the two must change together.
  const std::size_t count = setup.animations.empty() ? 1 : setup.animations.size();
  for (std::size_t i = 0; i < count; ++i) {
    Core::SmartPtr<Halvex::SpriteAnimation> animation =
        new (__FILE__, __LINE__) Halvex::SpriteAnimation(PicturePath(), 1, 1, std::vector<float>{0.1f});
    if (!setup.animations.empty()) animation->SetName(setup.animations[i].c_str());
    list.push_back(animation);
  }
  return list;
}

Collision2D::CollisionActor* FixtureLevel::ActorFor(const Shape& shape, std::size_t animations) {
  Brenlow::ActorSpec spec;
  // Taken before the push, so the index equals the actor's place in the list: the first gets 0. A
  // rebuild adds new actors after the old ones, and numbers are not reused.
  spec.index = static_cast<int>(actors_.size());
  for (std::size_t i = 0; i < animations; ++i) {
    spec.pictures.push_back("FixtureSprite");
    // Each animation gets a single frame with the same shape, so switching animation leaves the
    // collision outline unchanged.
    spec.animations.push_back({shape});
  }
  actors_.push_back(Brenlow::BuildCollisionActor(spec));
  return actors_.back();
}

void FixtureLevel::Place(Halvex::Sprite* sprite, const char* name, Math::Vector2D at, const Shape& shape,
                         const SpriteSetup& setup) {
  sprite->SetName(name);
  sprite->SetPosition(at);
  const std::size_t animations = setup.animations.empty() ? 1 : setup.animations.size();
  sprite->SetCurrentAnimationIndex(setup.currentAnimation, true);
  Halvex::Layer* layer = Layer(setup.layer);
  auto* dynamic = new (__FILE__, __LINE__) Collision2D::DynamicObject();
  dynamic->AddCollisionData(ActorFor(shape, animations), setup.currentAnimation, 0);
  dynamic->SetCollisionType(setup.shapes ? 1 : 0);
  dynamic->SetZCollision(setup.zGroup);
  dynamic->SetUpdateOnIdle(setup.updateOnIdle ? 1 : 0);
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
  sprite->AddCollision(dynamic, layer->GetCollisionId());
  if (setup.body) sprite->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
  // Added last, so the layer receives the sprite with its collision object and body already
  // attached.
  layer->AddGameObject(sprite);
}

void FixtureLevel::AddStaticSegment(Math::Vector2D a, Math::Vector2D b, std::uint32_t userId, std::uint32_t layer) {
  Layer(layer)->AddCollisionData(a, b, 0, userId);
}

Halvex::Sound* FixtureLevel::AddSound(const char* name, std::uint32_t layer) {
  // The name serves twice, as the file's base name and as the object's name: "walkSound" loads
  // walkSound.wav.
  auto* sound = new (__FILE__, __LINE__) Halvex::Sound(
      Halvex::Game::GetDirectory() + "\\Resources\\Sounds\\" + name + ".wav", 0, 1.0f, 0, 0.0f, 1);
  sound->SetName(name);
  Layer(layer)->AddGameObject(sound);
  return sound;
}

void FixtureLevel::Tap(int engineKey) {
  Press(engineKey);
  // The frame between the two calls is what makes the key visible; without it the release would
  // overwrite the press before any update.
  Frame();
  Release(engineKey);
}

namespace {
std::uint32_t ButtonBit(int button) {
  switch (button) {
    case Input::kMouseLeft: return PAL::kMouseLeft;
    case Input::kMouseMiddle: return PAL::kMouseMiddle;
    case Input::kMouseRight: return PAL::kMouseRight;
    // An unknown button gives no bits, so ButtonDown() and ButtonUp() then change nothing.
    default: return 0;
  }
}
}  // namespace

void FixtureLevel::ButtonDown(int button) { driver_->input.buttons |= ButtonBit(button); }
void FixtureLevel::ButtonUp(int button) { driver_->input.buttons &= ~ButtonBit(button); }

void FixtureLevel::Click(int button) {
  ButtonDown(button);
  Frame();
  // No frame follows, so the game can notice the release only in the next one.
  ButtonUp(button);
}

// Dispatched at once instead of being kept in the driver's input, so nothing has to be released
// afterwards.
void FixtureLevel::Wheel(int delta) { PAL::DispatchWheel(delta); }

std::size_t FixtureLevel::Count(const char* name) const {
  std::vector<Halvex::GameObject*> objects;
  Halvex::GameObject::GetGameObjectsByName(name, objects);
  return objects.size();
}

std::uint32_t FixtureLevel::LevelIndex() const { return driver_->Game().GetCurrentLevelIndex(); }

// Half sizes: placed at y 30 with half height 30, the bottom edge lies at y 0, exactly on the
// floor of PlayerWorld().
Shape PlayerShape() { return Box(20, 30); }
Shape BallShape() { return Circle(8); }

void PlayerWorld(FixtureLevel& level) {
  level.AddStaticSegment({-2000, 0}, {2000, 0}, 1);
  const std::uint32_t hud = kHudLayer;
  // Far away from the player, so the prototypes never touch anything.
  const Math::Vector2D away(-1500, 1500);
  SpriteSetup player;
  player.animations = {"STAND", "WALK", "JUMP", "DEAD"};
  level.AddSprite<Brenlow::PlayerClass>("player", {0, 30}, PlayerShape(), player);
  SpriteSetup gun;
  gun.animations = {"HOLD", "SHOOT"};
  // The gun and the gun colour share the player's position and get a collision object but no rigid
  // body.
  gun.body = false;
  level.AddSprite<Brenlow::GunClass>("gun", {0, 30}, Box(5, 5), gun);
  SpriteSetup gcolor;
  gcolor.animations = {"RED", "BLUE", "GREEN", "YELLOW"};
  gcolor.body = false;
  level.AddSprite<Brenlow::GcolorClass>("gcolor", {0, 30}, Box(5, 5), gcolor);

  const char* const colours[] = {"RED", "BLUE", "GREEN", "YELLOW"};
  const char* const shot[] = {"redball", "blueball", "greenball", "yellowball"};
  const char* const lying[] = {"redball2", "blueball2", "greenball2", "yellowball2"};
  for (int c = 0; c < 4; ++c) {
    SpriteSetup ball;
    ball.animations = {std::string(colours[c]) + "BALL"};
    // Columns are 100 apart and the circles have radius 8, so neighbours keep a gap of 84. The
    // lying balls form a second row 200 higher.
    level.AddSprite<Brenlow::BallClass>(shot[c], away + Math::Vector2D(c * 100.0f, 0), BallShape(), ball);
    level.AddSprite<Brenlow::BallClass2>(lying[c], away + Math::Vector2D(c * 100.0f, 200), BallShape(), ball);
  }
  level.AddSprite<Brenlow::PickClass>("pickball", away + Math::Vector2D(0, 400), Circle(12));
  level.AddSprite<Brenlow::EraseClass>("erase", away + Math::Vector2D(200, 400), Circle(10));
  level.AddSprite<Brenlow::DesClass>("destroyball", away + Math::Vector2D(400, 400), Circle(14));
  level.AddSprite<Brenlow::ExplosionClass>("explosion", away + Math::Vector2D(0, 600), Circle(40));
  level.AddSprite<Brenlow::LightningClass>("lightning", away + Math::Vector2D(200, 600), Circle(40));
  level.AddSprite<Brenlow::RainClass>("rain", away + Math::Vector2D(400, 600), Box(30, 30));
  SpriteSetup ice;
  ice.animations = {"ICE", "MELT"};
  // The ids go to top 1, left and right 2, bottom 56.
  level.AddSprite<Brenlow::IceClass>("ice", away + Math::Vector2D(600, 600), Box(30, 30, 1, 2, 2, 56), ice);

  level.AddPicture("pausemenu", {-1000, -1000});
  level.AddPicture("helpmenu", {-13337, -13337});
  for (const char* name : {"selball", "reclaimtext", "deathtext", "pausetext", "wintext"}) {
    // The two end texts go to the play layer, the rest to the HUD. The std::string makes this
    // compare characters, where two plain pointers would compare addresses.
    level.AddText(name, "", name == std::string("deathtext") || name == std::string("wintext") ? kPlayLayer : hud);
  }
  level.AddText<Brenlow::Framerate>("fps", "", hud);
  for (const char* name : {"walkSound", "deadSound", "shootSound", "rainSound", "elecSound", "iceSound", "fireSound"}) {
    level.AddSound(name);
  }
}

}  // namespace GameTest
