/*
 * Plays frame animations and submits the current frame as a textured quad. Update advances the
 * frame by the frame's delay; RenderSelf scales the parent's transformation by the frame size,
 * culls the result unless the sprite is a HUD object, and hands it to the current render queue.
 * The current animation and frame indices are shared by playback, drawing and streaming, so the
 * setters and Load check them against the animations before storing them.
 */
#include "engine/Engine_Sprite.h"

#include <cmath>

#include "engine/Engine_RenderItem.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_SceneGraph.h"
#include "math/Math_Wide.h"

namespace Engine {

HVX_REGISTER_CLASS(Sprite, "Engine::Sprite")

namespace {

// The box of the quad before scaling: one unit wide and high about the origin, so scaling by a 64
// by 32 frame spans -32 to 32 across and -16 to 16 up.
Math::BoundingBox UnitSpriteBox() {
  Math::BoundingBox box;
  box.SetExtents(Math::Vector3D(-0.5f, -0.5f, -1.0f), Math::Vector3D(0.5f, 0.5f, 0.0f));
  return box;
}

// parent x ScaleMatrix(sx, sy, 1) by the very operations the product does:
// each element sums its four terms in the same order, the products by the
// scale's zeros and ones included (so zero signs and numbers that are not
// finite come out as the product makes them), with each product by zero made
// once for the columns that add it. Every drawn sprite makes one each frame.
Math::Matrix4x4 TimesFrameScale(const Math::Matrix4x4& parent, float sx, float sy) {
  using Math::Float4;
  const float* p = parent.m;
  // Each load takes four consecutive floats, one column of the parent; the first is scaled by sx,
  // the second by sy, and the other two by one.
  const Float4 a0 = Float4::Load(p);
  const Float4 a1 = Float4::Load(p + 4);
  const Float4 a2 = Float4::Load(p + 8);
  const Float4 a3 = Float4::Load(p + 12);
  const Float4 zero = Float4::Zero();
  const Float4 one = Float4::Splat(1.0f);
  const Float4 z0 = a0 * zero, z1 = a1 * zero, z2 = a2 * zero, z3 = a3 * zero;
  // Only the last two columns begin with z0 + z1, so only they can share this sum. Regrouping the
  // terms of the first two to use it could change their rounding.
  const Float4 z01 = z0 + z1;
  Math::Matrix4x4 out(Math::Matrix4x4::kUnset);
  (((a0 * Float4::Splat(sx) + z1) + z2) + z3).Store(out.m);
  (((z0 + a1 * Float4::Splat(sy)) + z2) + z3).Store(out.m + 4);
  ((z01 + a2 * one) + z3).Store(out.m + 8);
  ((z01 + z2) + a3 * one).Store(out.m + 12);
  return out;
}

}  // namespace

Sprite::Sprite() : color_(0.0f, 0.0f, 0.0f, 1.0f) {}

Sprite::Sprite(const std::vector<Core::SmartPtr<SpriteAnimation>>& animations) : animations_(animations) {
  boundingVolume_.SetBox(UnitSpriteBox());
}

// The copy shares the animations, which are held by reference, but has its own frame, timer and
// flags.
Sprite::Sprite(const Sprite& other) = default;

Sprite::~Sprite() = default;

Core::Object* Sprite::Clone() const { return HVX_NEW Sprite(*this); }

Core::SmartPtr<SpriteAnimation> Sprite::GetAnimation(std::uint32_t index) const {
  return index < animations_.size() ? animations_[index] : Core::SmartPtr<SpriteAnimation>();
}

Core::String Sprite::GetCurrentAnimationName() const {
  const SpriteAnimation* animation = GetCurrentAnimation().Get();
  return animation ? animation->GetName() : Core::String();
}

const SpriteFrame* Sprite::GetCurrentFrame() const {
  const SpriteAnimation* animation = AnimationAt(currentAnimation_);
  return animation ? animation->GetFrame(currentFrame_) : nullptr;
}

// Starting again after a non-looping run has ended rewinds to frame 0; starting after Pause goes
// on from the frame shown. Stopping always rewinds. The frame timer is left as it is in each case.
void Sprite::Play(bool play) {
  if (play) {
    if (!playing_ && !paused_ && endOfAnimation_) currentFrame_ = 0;
    playing_ = 1;
    paused_ = 0;
  } else {
    playing_ = 0;
    paused_ = 0;
    currentFrame_ = 0;
  }
}

void Sprite::Pause() {
  playing_ = 0;
  paused_ = 1;
}

// Choosing the animation that is already current does nothing unless forced, so a caller may
// repeat its choice every update without holding the sprite at frame 0.
void Sprite::SetCurrentAnimationIndex(std::uint32_t index, bool force) {
  if (index >= animations_.size()) return;
  if (index == currentAnimation_ && !force) return;
  currentAnimation_ = index;
  if (animations_[index]->GetFramesCount() > 0) {
    currentFrame_ = 0;
    frameTimer_ = 0.0f;
    endOfAnimation_ = 0;
  }
}

// An unknown name gives 0, the same answer as the first animation's name, so
// SetCurrentAnimationName falls back to the first animation. Of two animations with one name, the
// earlier is found.
std::uint32_t Sprite::GetAnimationIndex(const Core::String& name) const {
  for (std::uint32_t i = 0; i < animations_.size(); ++i) {
    if (animations_[i]->GetName() == name) return i;
  }
  return 0;
}

void Sprite::SetCurrentAnimationName(const Core::String& name, bool force) {
  SetCurrentAnimationIndex(GetAnimationIndex(name), force);
}

void Sprite::SetCurrentFrameIndex(std::uint32_t index, bool force) {
  const SpriteAnimation* animation = AnimationAt(currentAnimation_);
  if (!animation || index >= animation->GetFramesCount()) return;
  if (force || index != currentFrame_) {
    currentFrame_ = index;
    frameTimer_ = 0.0f;
  }
  // Cleared even when the frame stays the same: with the end mark still set, Play(true) on a
  // stopped sprite would rewind to frame 0 instead of starting from the frame chosen here.
  endOfAnimation_ = 0;
}

void Sprite::GoToFirstFrame(bool force) {
  const SpriteAnimation* animation = AnimationAt(currentAnimation_);
  if (!animation || animation->GetFramesCount() == 0) return;
  if (force || currentFrame_ != 0) {
    currentFrame_ = 0;
    frameTimer_ = 0.0f;
  }
  endOfAnimation_ = 0;
}

void Sprite::GoToLastFrame(bool force) {
  const SpriteAnimation* animation = AnimationAt(currentAnimation_);
  if (!animation || animation->GetFramesCount() == 0) return;
  // The count was checked above, as subtracting one from an unsigned zero would wrap round.
  const std::uint32_t last = animation->GetFramesCount() - 1;
  if (force || currentFrame_ != last) {
    currentFrame_ = last;
    frameTimer_ = 0.0f;
  }
  endOfAnimation_ = 0;
}

void Sprite::RestoreFrameProgress(float frameTimer, bool endOfAnimation) {
  // A timer that is not a number would never compare greater than a delay, and the sprite would
  // stay on its frame for good; such values, infinities and negative ones become zero.
  frameTimer_ = std::isfinite(frameTimer) && frameTimer >= 0.0f ? frameTimer : 0.0f;
  endOfAnimation_ = endOfAnimation ? 1 : 0;
}

void Sprite::Update(float time) {
  RunUpdateCallback(time);
  AdvanceFrame(time);
}

void Sprite::AdvanceFrame(float time) {
  // A sprite that is not playing stays where it is: its animation need not
  // be looked at (most sprites of a scene show one still frame).
  if (!playing_) return;
  const SpriteAnimation* animation = AnimationAt(currentAnimation_);
  if (!animation || animation->GetFramesCount() == 0) return;
  frameTimer_ += speed_ * time;
  endOfAnimation_ = 0;
  const SpriteFrame* frame = animation->GetFrame(currentFrame_);
  // The timer must pass the delay, not just reach it.
  if (!frame || !(frame->delay < frameTimer_)) return;

  // The time beyond the delay is dropped and one call moves at most one frame: with delays of 0.1
  // and speed 1, a step of 0.35 advances a single frame.
  frameTimer_ = 0.0f;
  ++currentFrame_;
  const std::uint32_t count = animation->GetFramesCount();
  // The limit is one past the last frame to show. Without looping, five frames give limit 5 and
  // restart 4, so the sprite stops on its last frame. Looping over frames 1 to 3 gives limit 4 and
  // restart 1, so frame 3 is followed by frame 1.
  std::uint32_t limit = count;
  std::uint32_t restart = count - 1;
  if (loop_) {
    limit = animation->GetLoopEndingFrame() + 1;
    restart = animation->GetLoopStartingFrame();
  }
  // A loop range set past the frames must not leave the index outside them.
  if (limit > count) limit = count;
  if (restart >= count) restart = count - 1;
  if (currentFrame_ >= limit) {
    currentFrame_ = restart;
    // While looping, the mark lasts until the next advance clears it, so it shows for one update
    // per pass. Without looping it stays set, which is how Play knows to rewind.
    endOfAnimation_ = 1;
    if (!loop_) playing_ = 0;
  }
}

// The frame size becomes the quad's scale, and a flip negates one axis: a 64 by 32 frame flipped
// horizontally scales by -64 and 32. Without an animation both scales are zero and the quad
// collapses.
Math::Matrix4x4 Sprite::QuadMatrixFrom(const Math::Matrix4x4& parent, const SpriteAnimation* animation) const {
  float sx = animation ? static_cast<float>(animation->GetFrameWidth()) : 0.0f;
  float sy = animation ? static_cast<float>(animation->GetFrameHeight()) : 0.0f;
  if (flipHorizontal_) sx = -sx;
  if (flipVertical_) sy = -sy;
  return TimesFrameScale(parent, sx, sy);
}

Math::Matrix4x4 Sprite::GetQuadMatrix() const {
  return QuadMatrixFrom(ParentTransformation(), AnimationAt(currentAnimation_));
}

// False means only that the quick test cannot tell, and the caller must then test the transformed
// box. Without a current scene graph there is no frustum to be outside of, so the answer is true.
bool Sprite::SurelyNotCulled(const Math::Matrix4x4& world) const {
  if (!boundingVolume_.IsLocalExtentBox()) return false;
  const SceneGraph* sceneGraph = SceneGraph::GetCurrent();
  return !sceneGraph ||
         sceneGraph->GetFrustumLanes().SurelyNotOutside(world, boundingVolume_.GetLocalLow(), boundingVolume_.GetLocalHigh());
}

// Places the quad by the parent's transformation and falls back to the sprite's own only when it
// has no parent. The stored volume is rebuilt on each call, so the result follows the current
// animation's size and flips.
void Sprite::GetWorldBoundingVolume(Math::BoundingBox& out) {
  Math::Matrix4x4 parent;
  if (parent_) {
    parent_->GetTransformation(parent);
  } else {
    parent = transformation_;
  }
  boundingVolume_.Transform(QuadMatrixFrom(parent, AnimationAt(currentAnimation_)));
  out = boundingVolume_.GetBox();
}

// The frustum passed in is not used: the quick test in RenderSelf reads the current scene graph's
// planes instead.
void Sprite::Render(const Math::Frustum& frustum) {
  (void)frustum;
  RenderSelf();
}

void Sprite::RenderTree() { RenderSelf(); }

void Sprite::RenderSelf() {
  if (!visible) return;
  const SpriteAnimation* animation = AnimationAt(currentAnimation_);
  RenderQueue* queue = RenderQueue::GetCurrent();
  if (!animation || !queue) return;

  const Math::Matrix4x4 world = QuadMatrixFrom(ParentTransformation(), animation);
  // HUD sprites are drawn in pixel space from the overlay list, where the camera's frustum says
  // nothing about what is visible, so they skip the test.
  if (!hudObject) {
    // The quick answer where it is sure, the corners otherwise: the same
    // sprites are culled either way. A sprite the quick answer keeps leaves
    // its box to be built if anybody reads it.
    if (SurelyNotCulled(world)) {
      boundingVolume_.TransformOnRead(world);
    } else {
      boundingVolume_.Transform(world);
      if (IsCulled(boundingVolume_.GetBox())) return;
    }
  }
  // The alpha drawn is opacity_; the alpha held in color_ is saved but has no part in drawing.
  queue->SubmitSprite(hudObject != 0, animation->GetTexture(), Math::Color(color_.r, color_.g, color_.b, opacity_),
                      world, animation->FrameTextureMatrix(currentFrame_));
}

// The order and width of the fields written here are the stream format, and Load must read them in
// the same order.
void Sprite::Save(Core::File& file) {
  SaveNodePart(file);
  Core::WriteU32(file, static_cast<std::uint32_t>(animations_.size()));
  for (const auto& animation : animations_) file.WriteObject(animation.Get());
  Math::WriteRGBA(file, color_);
  Core::WriteF32(file, opacity_);
  Core::WriteF32(file, frameTimer_);
  Core::WriteF32(file, speed_);
  Core::WriteU32(file, currentFrame_);
  Core::WriteU32(file, currentAnimation_);
  // Load takes these six flags back by position, so a change of order here needs the same change
  // there.
  for (std::uint8_t flag : {endOfAnimation_, loop_, playing_, paused_, flipHorizontal_, flipVertical_}) {
    Core::WriteU8(file, flag);
  }
}

void Sprite::Load(Core::File& file) {
  Internal::NodeLoadScope scope(this);
  NodeRecord record;
  ReadNodePart(file, record);

  // An animation reference is at least its 4-byte id.
  const std::uint32_t count = file.ReadCount(kMaxAnimations, 4);
  std::vector<Core::SmartPtr<SpriteAnimation>> loaded;
  loaded.reserve(count);
  for (std::uint32_t i = 0; i < count && !file.Failed(); ++i) {
    Core::SmartPtr<SpriteAnimation> animation = file.ReadObjectAs<SpriteAnimation>();
    // Failing the file also ends this loop, and the check after the last read then drops
    // everything loaded so far.
    if (!animation) file.SetFailed();  // a sprite cannot play a missing animation
    loaded.push_back(std::move(animation));
  }
  const Math::Color color = Math::ReadRGBA(file);
  const float opacity = Core::ReadF32(file);
  const float frameTimer = Core::ReadF32(file);
  const float speed = Core::ReadF32(file);
  const std::uint32_t frameIndex = Core::ReadU32(file);
  const std::uint32_t animationIndex = Core::ReadU32(file);
  std::uint8_t flags[6];
  for (std::uint8_t& flag : flags) flag = Core::ReadU8(file);
  // Everything is read into locals first, so a failed stream leaves the sprite's animations and
  // playback fields untouched.
  if (file.Failed()) return;

  // The current animation and frame must name what will exist; a sprite
  // still without animations may only point at the first of each.
  const std::size_t total = animations_.size() + loaded.size();
  const SpriteAnimation* current = nullptr;
  if (animationIndex < animations_.size()) {
    current = animations_[animationIndex].Get();
  } else if (animationIndex < total) {
    // Loaded animations will follow those already present, and the index counts over both: with
    // two present and three loaded, index 3 is loaded[1].
    current = loaded[animationIndex - animations_.size()].Get();
  }
  // An animation without frames accepts only frame 0; otherwise the frame must lie below its frame
  // count.
  const bool valid = total == 0 ? (animationIndex == 0 && frameIndex == 0)
                                : current && (current->GetFramesCount() == 0 ? frameIndex == 0
                                                                             : frameIndex < current->GetFramesCount());
  if (!valid) {
    file.SetFailed();
    return;
  }

  CommitNodePart(record);
  // Appended at the end, as the index check above assumed.
  animations_.insert(animations_.end(), loaded.begin(), loaded.end());
  color_ = color;
  opacity_ = opacity;
  frameTimer_ = frameTimer;
  speed_ = speed;
  currentFrame_ = frameIndex;
  currentAnimation_ = animationIndex;
  endOfAnimation_ = flags[0];
  loop_ = flags[1];
  playing_ = flags[2];
  paused_ = flags[3];
  flipHorizontal_ = flags[4];
  flipVertical_ = flags[5];
}

}  // namespace Engine
