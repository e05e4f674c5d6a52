#pragma once
// One animation strip for a sprite: a picture cut into a grid of equal
// frames, played in reading order (along the first row, then the next), one
// delay in seconds per frame. It makes the engine animation that a
// Halvex::Sprite plays and stays as the script-visible face of it; it is
// never saved (a sprite saves its engine animations itself).

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_SpriteAnimation.h"
#include "renderer/Renderer_Texture.h"

namespace Halvex {

class SpriteAnimation : public Core::Object {
public:
  struct Frame {
    std::int32_t column = 0;
    std::int32_t row = 0;
    float delay = 0.0f;
  };

  // The picture comes from the texture registry (loaded on first use, with
  // mipmaps). The number of frames is the number of delays, whatever the
  // grid holds; frame i shows cell (i mod columns, i div columns). A frame
  // is width / columns by height / rows texels (remainders dropped).
  // Columns and rows below 1 count as 1: a grid has at least one cell.
  SpriteAnimation(const Core::String& picturePath, std::int32_t columns, std::int32_t rows,
                  const std::vector<float>& delays);
  // The same over a texture already at hand.
  SpriteAnimation(Core::SmartPtr<Renderer::ITexture> texture, std::int32_t columns, std::int32_t rows,
                  const std::vector<float>& delays);
  ~SpriteAnimation() override;

  // Under the script class "SpriteAnimation".
  int PushToScript(lua_State* state) override;

  // Sets the name here and on the engine animation.
  void SetName(const Core::String& name);
  // The engine animation's name.
  Core::String GetName() const;

  Engine::SpriteAnimation* GetEngineAnimation() const { return animation_.Get(); }
  const std::vector<Frame>& GetFrames() const { return frames_; }
  // The texture's own file name, as the texture registry knows it.
  const Core::String& GetPictureName() const { return pictureName_; }

  std::int32_t GetFrameWidth() const;
  std::int32_t GetFrameHeight() const;
  std::uint32_t GetFramesCount() const;
  // 0 past the frames.
  float GetFrameDelay(std::uint32_t index) const;

  // The loop range: kept here and set on the engine animation, which the
  // sprite reads while it plays.
  void SetLoopStartingFrame(std::uint32_t frame);
  std::uint32_t GetLoopStartingFrame() const;
  void SetLoopEndingFrame(std::uint32_t frame);
  std::uint32_t GetLoopEndingFrame() const;

  // A script number as a frame index: truncated toward zero to a 64-bit
  // integer, of which the low 32 bits are kept (-1 gives 4294967295). NaN
  // gives 0 and values beyond the 64-bit range saturate first, so every
  // number converts without undefined behaviour.
  static std::uint32_t FrameIndexFromNumber(double value);

private:
  void Build(Core::SmartPtr<Renderer::ITexture> texture, std::int32_t columns, std::int32_t rows,
             const std::vector<float>& delays);

  Core::SmartPtr<Engine::SpriteAnimation> animation_;
  std::vector<Frame> frames_;
  Core::String pictureName_;
  Core::String name_;
  std::int32_t frameWidth_ = 0;
  std::int32_t frameHeight_ = 0;
  std::uint32_t loopStartingFrame_ = 0;
  std::uint32_t loopEndingFrame_ = 0;
};

}  // namespace Halvex
