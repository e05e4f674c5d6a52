#pragma once
// The scene-graph leaf that plays sprite animations: it advances the current
// frame in its update and submits one textured quad the size of a frame,
// with a texture matrix that picks the frame's cell.

#include <cstdint>
#include <vector>

#include "engine/Engine_Node.h"
#include "engine/Engine_SpriteAnimation.h"
#include "math/Math_BoundingBox.h"
#include "math/Math_Color.h"

namespace Engine {

class Sprite : public Node {
  HVX_DECLARE_CLASS(Sprite)

public:
  // Most animations a stream may declare for one sprite.
  static constexpr std::uint32_t kMaxAnimations = 1u << 12;

  // What the class registry makes: no animations, colour (0, 0, 0, 1).
  Sprite();
  // Shares the animations; the local box is the unit square, z in [-1, 0].
  explicit Sprite(const std::vector<Core::SmartPtr<SpriteAnimation>>& animations);
  Sprite(const Sprite& other);
  ~Sprite() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  // Appends the animations read. Refused (stream failed, sprite unchanged)
  // when the current animation or frame would not exist afterwards.
  void Load(Core::File& file) override;

  void Update(float time) override;
  void Render(const Math::Frustum& frustum) override;
  void RenderTree() override;
  void RenderSelf() override;

  std::uint32_t GetAnimationsCount() const { return static_cast<std::uint32_t>(animations_.size()); }
  Core::SmartPtr<SpriteAnimation> GetAnimation(std::uint32_t index) const;
  Core::SmartPtr<SpriteAnimation> GetCurrentAnimation() const { return GetAnimation(currentAnimation_); }
  std::uint32_t GetCurrentAnimationIndex() const { return currentAnimation_; }
  Core::String GetCurrentAnimationName() const;
  std::uint32_t GetCurrentFrameIndex() const { return currentFrame_; }
  const SpriteFrame* GetCurrentFrame() const;
  bool IsEndOfAnimation() const { return endOfAnimation_ != 0; }
  bool IsPlaying() const { return playing_ != 0; }
  bool IsPaused() const { return paused_ != 0; }

  void SetLoop(bool loop) { loop_ = loop; }
  bool GetLoop() const { return loop_ != 0; }
  void SetAnimationSpeed(float speed) { speed_ = speed; }
  float GetAnimationSpeed() const { return speed_; }
  void SetFlipHorizontal(bool flip) { flipHorizontal_ = flip; }
  bool GetFlipHorizontal() const { return flipHorizontal_ != 0; }
  void SetFlipVertical(bool flip) { flipVertical_ = flip; }
  bool GetFlipVertical() const { return flipVertical_ != 0; }
  void SetOpacity(float opacity) { opacity_ = opacity; }
  float GetOpacity() const { return opacity_; }
  void SetModulationColor(float r, float g, float b, float a) { color_ = Math::Color(r, g, b, a); }
  const Math::Color& GetModulationColor() const { return color_; }
  float GetFrameTimer() const { return frameTimer_; }
  // How far the current frame has run and whether the animation has just
  // ended, as a saved game brings them back after its frame setters (which
  // start the frame anew). A timer that is not a finite number of seconds
  // from 0 up starts the frame anew, so the animation cannot stall.
  void RestoreFrameProgress(float frameTimer, bool endOfAnimation);

  void Play(bool play);
  void Pause();
  void SetCurrentAnimationIndex(std::uint32_t index, bool force);
  std::uint32_t GetAnimationIndex(const Core::String& name) const;
  void SetCurrentAnimationName(const Core::String& name, bool force);
  void SetCurrentFrameIndex(std::uint32_t index, bool force);
  void GoToFirstFrame(bool force);
  void GoToLastFrame(bool force);

  // The culling box of a render, from the parent's transformation.
  void GetWorldBoundingVolume(Math::BoundingBox& out);
  // The world matrix of the drawn quad: parent x scale by the (flipped)
  // frame size.
  Math::Matrix4x4 GetQuadMatrix() const;

private:
  void AdvanceFrame(float time);
  // parent x the scale by the animation's (flipped) frame size.
  Math::Matrix4x4 QuadMatrixFrom(const Math::Matrix4x4& parent, const SpriteAnimation* animation) const;
  // True only when the sprite drawn by this quad matrix is surely not
  // culled (what IsCulled answers for its box then is false).
  bool SurelyNotCulled(const Math::Matrix4x4& world) const;
  // GetAnimation without a counted reference: these run for every sprite
  // every frame.
  const SpriteAnimation* AnimationAt(std::uint32_t index) const {
    return index < animations_.size() ? animations_[index].Get() : nullptr;
  }

  std::vector<Core::SmartPtr<SpriteAnimation>> animations_;
  Math::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  float opacity_ = 1.0f;
  float frameTimer_ = 0.0f;
  float speed_ = 1.0f;
  std::uint32_t currentFrame_ = 0;
  std::uint32_t currentAnimation_ = 0;
  std::uint8_t endOfAnimation_ = 0;
  std::uint8_t loop_ = 1;
  std::uint8_t playing_ = 0;
  std::uint8_t paused_ = 0;
  std::uint8_t flipHorizontal_ = 0;
  std::uint8_t flipVertical_ = 0;
};

}  // namespace Engine
