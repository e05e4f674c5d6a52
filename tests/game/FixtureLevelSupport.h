#pragma once
// A small stage made by the test instead of the stage content: the game
// starts at level11, laid out without its own content, and every time that level
// is built (the start, a restart, a switch back to it) a content function of
// the test fills it, the way the generated layer builders fill a real stage:
// objects made with their collision object and body, added to their layers
// before the level starts. The whole game runs on the frame driver, so input
// is injected at the platform layer and every frame is one update at 1/60 s.
//
// Shapes are the test's own small collision actors (a box of four segments,
// a circle), one frame per sprite animation, owned by the fixture.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/brenlow_CollisionActorTable.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_MyGame.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "math/Math_Vector2D.h"
#include "tests/game/GameDriverSupport.h"

namespace Collision2D {
class CollisionActor;
}

namespace GameTest {

// The stage the fixture builds into, and its layers.
inline constexpr std::uint32_t kFixtureLevel = 1;
inline constexpr std::uint32_t kHudLayer = 0;
inline constexpr std::uint32_t kPlayLayer = 1;

// One collision frame, used for every animation of a sprite.
using Shape = Brenlow::FrameSpec;

// Four segments around the origin: top, left, right, bottom, with their
// user ids (the order of the game's own box notation).
Shape Box(float halfWidth, float halfHeight, std::uint32_t top = 0, std::uint32_t left = 0, std::uint32_t right = 0,
          std::uint32_t bottom = 0);
// One circle at the origin.
Shape Circle(float radius, std::uint32_t userId = 0);

struct SpriteSetup {
  // Animation names in order (the ball colours are animation names); one
  // frame each. Empty: one unnamed animation.
  std::vector<std::string> animations;
  std::uint32_t currentAnimation = 0;
  bool body = true;           // a rigid body (mass 1), so velocities move it
  bool shapes = true;         // collision type: segments and circles, else the rectangle
  std::uint8_t zGroup = 0;    // the collision object's Z group
  // Tested also in frames in which it has not moved, so resting objects
  // meet what rests on them (the stage builders choose this per object).
  bool updateOnIdle = true;
  std::uint32_t layer = kPlayLayer;
};

class FixtureLevel {
public:
  using Content = std::function<void(FixtureLevel&)>;

  // content runs whenever the fixture stage is built; options are the bytes
  // of options.txt (windowed defaults: mode 0, mouse cycle on).
  explicit FixtureLevel(Content content, std::string options = kWindowedOptions);
  ~FixtureLevel();
  FixtureLevel(const FixtureLevel&) = delete;
  FixtureLevel& operator=(const FixtureLevel&) = delete;

  GameDriver& Driver() { return *driver_; }
  Brenlow::MyGame& Game() { return driver_->Game(); }
  // A layer of the level being built (inside content) or of the current one.
  Halvex::Layer* Layer(std::uint32_t index) const;
  // How many times the fixture stage has been built.
  int Builds() const { return builds_; }

  // ---- Builders: inside content, or later on the running level ----------------
  template <typename T>
  T* AddSprite(const char* name, Math::Vector2D at, const Shape& shape, const SpriteSetup& setup = {}) {
    auto* sprite = new T(Animations(setup));
    Place(sprite, name, at, shape, setup);
    return sprite;
  }
  // A plain sprite with no collision object (pictures the game moves about).
  template <typename T = Halvex::Sprite>
  T* AddPicture(const char* name, Math::Vector2D at, std::uint32_t layer = kPlayLayer) {
    auto* sprite = new T(Animations({}));
    sprite->SetName(name);
    sprite->SetPosition(at);
    Layer(layer)->AddGameObject(sprite);
    return sprite;
  }
  // A static segment of the layer's geometry (Z group 0).
  void AddStaticSegment(Math::Vector2D a, Math::Vector2D b, std::uint32_t userId, std::uint32_t layer = kPlayLayer);
  template <typename T = Halvex::Text>
  T* AddText(const char* name, const char* text = "", std::uint32_t layer = kHudLayer) {
    auto* object = new T(text, FontPath());
    object->SetName(name);
    Layer(layer)->AddGameObject(object);
    return object;
  }
  Halvex::Sound* AddSound(const char* name, std::uint32_t layer = kPlayLayer);

  // ---- Running -------------------------------------------------------------------
  void Frame() { driver_->Frame(); }
  void Frames(int count) { driver_->Frames(count); }
  void Press(int engineKey) { driver_->Press(engineKey); }
  void Release(int engineKey) { driver_->Release(engineKey); }
  // Down for one frame, up before the next.
  void Tap(int engineKey);
  // Input::kMouseLeft, kMouseMiddle or kMouseRight.
  void ButtonDown(int button);
  void ButtonUp(int button);
  // A click: down for one frame, then up (the frame is run).
  void Click(int button);
  // The pointer in client pixels, y counted from the bottom.
  void PointerAt(int x, int yFromBottom) { driver_->PointerAt(x, yFromBottom); }
  // Wheel notches as the message pump hands them over (120 per notch,
  // positive away from the user).
  void Wheel(int delta);

  // ---- Observing -------------------------------------------------------------------
  template <typename T>
  T* Find(const char* name) const {
    return Brenlow::FindObject<T>(name);
  }
  // Objects of that name in the current level, all layers, pending
  // additions included once they joined (a frame after their making).
  std::size_t Count(const char* name) const;
  std::uint32_t LevelIndex() const;

private:
  std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> Animations(const SpriteSetup& setup);
  void Place(Halvex::Sprite* sprite, const char* name, Math::Vector2D at, const Shape& shape,
             const SpriteSetup& setup);
  Collision2D::CollisionActor* ActorFor(const Shape& shape, std::size_t animations);
  static Core::String FontPath();
  static Core::String PicturePath();

  class Factory;
  friend class Factory;

  Content content_;
  Halvex::Level* building_ = nullptr;
  int builds_ = 0;
  // Built before the game and freed after it: the game's objects point at them.
  std::vector<Collision2D::CollisionActor*> actors_;
  std::unique_ptr<GameDriver> driver_;
};

// The player's world for its own rules: a floor from x -2000 to 2000 at
// y 0 (static segment, user id 1), the player standing on it at (0, 30), the
// gun and the gun colour, every prototype the player and the balls clone
// (balls, lying balls, pick-up, eraser, combination point, elements), the
// HUD texts and the sounds, the pause pictures. The camera "camera0" is the
// stage's own.
void PlayerWorld(FixtureLevel& level);
// The player's box: 40 wide, 60 high, bottom edge 30 below its position.
Shape PlayerShape();
// The shot and lying balls' circle.
Shape BallShape();

}  // namespace GameTest
