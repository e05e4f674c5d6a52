#pragma once
// One animation strip: a texture holding every frame as a grid of cells, the
// size of a frame in pixels, and the frames in play order with a loop range.
// Sprites share their animations; an animation is never cloned.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Matrix4x4.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

struct SpriteFrame {
  std::uint32_t column = 0;  // only the low 8 bits select the cell
  std::uint32_t row = 0;
  float delay = 0.0f;  // in update time, scaled by the sprite's speed
};

class SpriteAnimation : public Core::Object {
  HVX_DECLARE_CLASS(SpriteAnimation)

public:
  // Most frames a stream may declare for one animation.
  static constexpr std::uint32_t kMaxFrames = 1u << 16;

  SpriteAnimation();
  // The loop spans every frame.
  SpriteAnimation(Core::SmartPtr<Renderer::ITexture> texture, std::int32_t frameWidth, std::int32_t frameHeight,
                  const std::vector<SpriteFrame>& frames);
  ~SpriteAnimation() override;

  Core::Object* Clone() const override;
  // The texture travels as its bare file name.
  void Save(Core::File& file) override;
  // Refuses (fails the stream, changes nothing) a loop range that is not
  // within the frames, and a texture name that is not a bare file name. The
  // texture is looked up in the rendering application's data folder.
  void Load(Core::File& file) override;

  void SetName(const Core::String& name) { name_ = name; }
  const Core::String& GetName() const { return name_; }
  std::uint32_t GetFramesCount() const { return static_cast<std::uint32_t>(frames_.size()); }
  // Null when there is no such frame.
  const SpriteFrame* GetFrame(std::uint32_t index) const { return index < frames_.size() ? &frames_[index] : nullptr; }
  void SetLoopStartingFrame(std::uint32_t frame) { loopStart_ = frame; }
  std::uint32_t GetLoopStartingFrame() const { return loopStart_; }
  void SetLoopEndingFrame(std::uint32_t frame) { loopEnd_ = frame; }
  std::uint32_t GetLoopEndingFrame() const { return loopEnd_; }
  std::int32_t GetFrameWidth() const { return frameWidth_; }
  std::int32_t GetFrameHeight() const { return frameHeight_; }
  Core::SmartPtr<Renderer::ITexture> GetTexture() const { return texture_; }

  // Maps the unit quad's texture coordinates onto the frame's cell.
  Math::Matrix4x4 GetFrameTextureMatrix(std::uint32_t frameIndex) const;
  // The same matrix, kept from the last call for the same frame and texture
  // size: the sprites showing one frame all ask for it every frame they are
  // drawn. Valid until the next call or Load. Drawing runs on one thread.
  const Math::Matrix4x4& FrameTextureMatrix(std::uint32_t frameIndex) const;

  // A texture name from a stream is acceptable when it names a file in the
  // data folder itself: no separators, no "..".
  static bool IsBareFileName(const Core::String& name);

private:
  std::vector<SpriteFrame> frames_;
  Core::String name_;
  Core::SmartPtr<Renderer::ITexture> texture_;
  std::uint32_t loopStart_ = 0;
  std::uint32_t loopEnd_ = 0;
  std::int32_t frameWidth_ = 0;
  std::int32_t frameHeight_ = 0;
  // What FrameTextureMatrix made last, and for what.
  mutable Math::Matrix4x4 keptMatrix_;
  mutable std::uint32_t keptFrame_ = 0;
  mutable std::uint32_t keptWidth_ = 0;
  mutable std::uint32_t keptHeight_ = 0;
  mutable bool keptValid_ = false;
};

}  // namespace Engine
