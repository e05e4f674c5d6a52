#pragma once
// The game object that shows an animated picture: one engine sprite built
// from a list of animations, hung under the object's node. Beyond passing
// the animation controls on, it keeps its collision object on the frame and
// flips that are drawn, remembers which of the game's collision actors it
// uses (so a saved sprite finds it again), and can draw its collision shapes
// and bounding rectangle as line and circle objects of its layer.
//
// The base of every object class of a game.

#include <cstdint>
#include <vector>

#include "engine/Engine_Sprite.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Line.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "math/Math_Color.h"

namespace Halvex {

class Sprite : public GameObject {
  HVX_DECLARE_CLASS(Sprite)

public:
  // The class registry's sprite: no engine sprite until Load builds one.
  Sprite();
  // Plays the engine animations of these, in this order.
  explicit Sprite(const std::vector<Core::SmartPtr<SpriteAnimation>>& animations);
  // A copy with a clone of the engine sprite, the collision actor index,
  // the debug flags and colours, and no debug objects of its own.
  Sprite(const Sprite& other);
  ~Sprite() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  // A record that does not hold together (short, an animation or frame
  // index past its list, an animation without its picture, a collision
  // actor index past the game's list, debug counts past their lists) is
  // refused: the stream is marked failed and the sprite stays as it was.
  void Load(Core::File& file) override;
  void NetworkSyncSend(Core::File& file) override;
  void NetworkSyncReceive(Core::File& file) override;
  // Puts the collision object on the drawn frame and flips, refreshes the
  // debug display, then runs the game object's update.
  void InternalUpdate(float dt) override;
  void ApplyRenderState(float dt) override;

  Engine::Sprite* GetEngineSprite() const { return sprite_.Get(); }

  // ---- Animation controls (the engine sprite's) ----------------------------------
  void Play(bool play);
  void Pause();
  bool IsPlaying() const;
  bool IsPaused() const;
  void SetLoop(bool loop);
  bool GetLoop() const;
  bool IsEndOfAnimation() const;
  // Below 0 becomes 0 (NaN passes unchanged).
  void SetAnimationSpeed(float speed);
  float GetAnimationSpeed() const;
  // The index, name and frame setters act only on a change, so setting the
  // current value never restarts the animation, whatever the flag.
  void SetCurrentAnimationIndex(std::uint32_t index, bool restart);
  std::uint32_t GetCurrentAnimationIndex() const;
  Core::String GetCurrentAnimationName() const;
  void SetCurrentAnimationName(const Core::String& name, bool restart);
  std::uint32_t GetAnimationsCount() const;
  void SetCurrentFrameIndex(std::uint32_t index, bool restart);
  std::uint32_t GetCurrentFrameIndex() const;
  void GoToFirstFrame(bool restart);
  void GoToLastFrame(bool restart);
  void SetFlipHorizontal(bool flip);
  void SetFlipVertical(bool flip);
  bool GetFlipHorizontal() const;
  bool GetFlipVertical() const;
  // 0 for an animation or frame that does not exist.
  float GetFrameDelay(std::uint32_t animation, std::uint32_t frame) const;
  float GetCurrentFrameDelay() const;
  std::uint32_t GetFramesCount(std::uint32_t animation) const;
  std::int32_t GetFrameWidth(std::uint32_t animation) const;
  std::int32_t GetFrameHeight(std::uint32_t animation) const;
  void SetHUDObject(bool hud);
  bool IsHUDObject() const;

  // ---- Collision link -------------------------------------------------------------
  // Stores the position of the sprite's actor in the game's list (-1: none);
  // the builders attach the actor to the dynamic object themselves.
  void SetCollisionActorIndex(std::int32_t index) { collisionActorIndex_ = index; }
  std::int32_t GetCollisionActorIndex() const { return collisionActorIndex_; }

  // Collision links of a saved level: the ids of the objects the last
  // pass's rectangle hits, then geometric hits, name (0 for none).
  void SaveCollidedSprites(Core::File& file);
  void LoadCollidedSprites(Core::File& file);
  // The first sprite of this id in the current level's layers, or null.
  static Sprite* FindSpriteById(std::uint32_t id);

  // ---- Debug display ----------------------------------------------------------------
  // Switching a view off destroys every debug object it holds.
  void SetVisibleCollisionData(bool visible);
  bool GetVisibleCollisionData() const { return visibleCollisionData_ != 0; }
  void SetVisibleBoundingRectangle(bool visible);
  bool GetVisibleBoundingRectangle() const { return visibleBoundingRectangle_ != 0; }
  void SetCollisionDataColor(const Math::Color& color) { collisionDataColor_ = color; }
  const Math::Color& GetCollisionDataColor() const { return collisionDataColor_; }
  void SetBoundingRectangleColor(const Math::Color& color) { boundingRectangleColor_ = color; }
  const Math::Color& GetBoundingRectangleColor() const { return boundingRectangleColor_; }
  // Lays the debug objects over the collision object's current shapes and
  // rectangle, making the ones that are missing; nothing without an actor
  // index, a dynamic object or a layer to put them in.
  void UpdateCollisionDisplay();

  std::uint32_t GetCollisionLineCount() const { return collisionLineCount_; }
  std::uint32_t GetCollisionCircleCount() const { return collisionCircleCount_; }
  const std::vector<Core::SmartPtr<Line>>& GetCollisionLines() const { return collisionLines_; }
  const std::vector<Core::SmartPtr<Circle>>& GetCollisionCircles() const { return collisionCircles_; }
  Line* GetBoundingRectangleLine(std::uint32_t edge) const {
    return edge < 4 ? boundingRectangleLines_[edge].Get() : nullptr;
  }

private:
  void AttachEngineSprite(Core::SmartPtr<Engine::Sprite> sprite);
  void DestroyCollisionShapes();
  void DestroyBoundingRectangle();

  Core::SmartPtr<Engine::Sprite> sprite_;
  std::int32_t collisionActorIndex_ = -1;
  // The debug objects live in the layer; the counted references only keep
  // one that other code destroyed from dangling here.
  std::vector<Core::SmartPtr<Line>> collisionLines_;
  std::vector<Core::SmartPtr<Circle>> collisionCircles_;
  std::uint32_t collisionLineCount_ = 0;
  std::uint32_t collisionCircleCount_ = 0;
  std::uint8_t visibleCollisionData_ = 0;
  Core::SmartPtr<Line> boundingRectangleLines_[4];
  std::uint8_t visibleBoundingRectangle_ = 0;
  Math::Color collisionDataColor_{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Color boundingRectangleColor_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Halvex
