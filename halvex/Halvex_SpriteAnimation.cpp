/*
 * Turns a texture, a grid size and a list of delays into an engine animation, then serves as a
 * face over it. Both constructors go through Build, which works out the cell size, lists the
 * frames and creates the engine object. The name and loop setters keep a value here and pass it
 * on; their getters ask the engine animation first and use the kept value when there is none.
 * Size, count and delay getters give 0 in that case.
 */
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/Halvex_SpriteAnimation.h"

#include <cmath>

namespace Halvex {

SpriteAnimation::SpriteAnimation(const Core::String& picturePath, std::int32_t columns, std::int32_t rows,
                                 const std::vector<float>& delays) {
  Build(Renderer::GetTexture(picturePath, true), columns, rows, delays);
}

SpriteAnimation::SpriteAnimation(Core::SmartPtr<Renderer::ITexture> texture, std::int32_t columns,
                                 std::int32_t rows, const std::vector<float>& delays) {
  Build(std::move(texture), columns, rows, delays);
}

SpriteAnimation::~SpriteAnimation() = default;

int SpriteAnimation::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "SpriteAnimation"); }

void SpriteAnimation::Build(Core::SmartPtr<Renderer::ITexture> texture, std::int32_t columns, std::int32_t rows,
                            const std::vector<float>& delays) {
  // A grid without cells would divide by zero below.
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  // A null texture counts as 0 by 0 texels: the frames and the engine animation are still made,
  // with empty cells. With a 100 texel wide picture and 3 columns a frame is 33 wide and the last
  // texel column goes unused.
  const std::int64_t width = texture ? static_cast<std::int64_t>(texture->GetWidth()) : 0;
  const std::int64_t height = texture ? static_cast<std::int64_t>(texture->GetHeight()) : 0;
  frameWidth_ = static_cast<std::int32_t>(width / columns);
  frameHeight_ = static_cast<std::int32_t>(height / rows);

  frames_.clear();
  frames_.reserve(delays.size());
  std::vector<Engine::SpriteFrame> engineFrames;
  engineFrames.reserve(delays.size());
  for (std::size_t i = 0; i < delays.size(); ++i) {
    Frame frame;
    // With 4 columns, frame 6 lands in column 2 of row 1. The row count has no part in this; it
    // sets just the frame height.
    frame.column = static_cast<std::int32_t>(i % static_cast<std::size_t>(columns));
    frame.row = static_cast<std::int32_t>(i / static_cast<std::size_t>(columns));
    frame.delay = delays[i];
    frames_.push_back(frame);
    // Filled in step with frames_, so an index means the same frame in both lists.
    engineFrames.push_back({static_cast<std::uint32_t>(frame.column), static_cast<std::uint32_t>(frame.row),
                            frame.delay});
  }
  pictureName_ = texture ? texture->GetFileName() : Core::String();
  animation_ = HVX_NEW Engine::SpriteAnimation(texture, frameWidth_, frameHeight_, engineFrames);
}

void SpriteAnimation::SetName(const Core::String& name) {
  name_ = name;
  if (animation_) animation_->SetName(name);
}

Core::String SpriteAnimation::GetName() const { return animation_ ? animation_->GetName() : name_; }

std::int32_t SpriteAnimation::GetFrameWidth() const { return animation_ ? animation_->GetFrameWidth() : 0; }
std::int32_t SpriteAnimation::GetFrameHeight() const { return animation_ ? animation_->GetFrameHeight() : 0; }
std::uint32_t SpriteAnimation::GetFramesCount() const { return animation_ ? animation_->GetFramesCount() : 0; }

float SpriteAnimation::GetFrameDelay(std::uint32_t index) const {
  // The engine animation decides whether the index exists, not frames_.
  const Engine::SpriteFrame* frame = animation_ ? animation_->GetFrame(index) : nullptr;
  return frame ? frame->delay : 0.0f;
}

void SpriteAnimation::SetLoopStartingFrame(std::uint32_t frame) {
  loopStartingFrame_ = frame;
  if (animation_) animation_->SetLoopStartingFrame(frame);
}

std::uint32_t SpriteAnimation::GetLoopStartingFrame() const {
  return animation_ ? animation_->GetLoopStartingFrame() : loopStartingFrame_;
}

void SpriteAnimation::SetLoopEndingFrame(std::uint32_t frame) {
  loopEndingFrame_ = frame;
  if (animation_) animation_->SetLoopEndingFrame(frame);
}

std::uint32_t SpriteAnimation::GetLoopEndingFrame() const {
  return animation_ ? animation_->GetLoopEndingFrame() : loopEndingFrame_;
}

std::uint32_t SpriteAnimation::FrameIndexFromNumber(double value) {
  // NaN must go first: it fails both range comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(value);
  std::int64_t whole;
  // 2^63 is the first double past the int64 range.
  if (truncated >= 9223372036854775808.0) {
    // The low 32 bits of this are all ones, so a huge positive number gives 4294967295.
    whole = INT64_MAX;
  } else if (truncated < -9223372036854775808.0) {
    // The low 32 bits of this are zero, so a huge negative number gives 0.
    whole = INT64_MIN;
  } else {
    whole = static_cast<std::int64_t>(truncated);
  }
  // Going through the unsigned type makes the wrap well defined: 4294967297 gives 1, and -1.5,
  // truncated to -1, gives 4294967295.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole) & 0xFFFFFFFFu);
}

}  // namespace Halvex
