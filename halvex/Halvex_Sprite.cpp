/*
 * Puts an animated engine sprite behind a game object: playback, frame and flip calls go to the
 * held engine sprite, which hangs under the object's node. On an update the shown animation, frame
 * and flips are handed to the collision body first, and the optional debug lines and circles are
 * then drawn from that body. Save and Load share one fixed field order, and Load reads into locals
 * and checks them before it changes the object. Links to collided sprites are saved as object ids
 * and looked up again as pointers on loading.
 */
#include "halvex/Halvex_Sprite.h"

#include <algorithm>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "engine/Engine_Application.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_StreamValues.h"
#include "pal/PAL_System.h"

namespace Halvex {

HVX_REGISTER_CLASS(Sprite, "Halvex::Sprite")

namespace {

// Written for a hit whose other object no longer exists: game-object ids
// start at 0, so 0 would name a real object.
constexpr std::uint32_t kNoObjectId = 0xFFFFFFFFu;

// Each reference takes at least its one-byte object record.
constexpr std::uint32_t kMaxDebugObjects = 1u << 16;

// Load points the engine's data folder here and HasPicture tests for files here, so both must keep
// using this one function to agree on where a picture lies.
Core::String AnimationsFolder() { return Game::GetDirectory() + "\\Resources\\Animations"; }

// An animation read from a stream is usable when it carries its picture and
// that picture is a file of the animations folder.
bool HasPicture(const Engine::SpriteAnimation& animation) {
  // The texture's own folder is ignored and only its file name counts: a picture named hero.png
  // must exist as Resources\Animations\hero.png under the game directory. An animation without a
  // texture, or with a name that is empty or not bare, is refused before the disk is asked.
  const Core::SmartPtr<Renderer::ITexture> texture = animation.GetTexture();
  if (!texture) return false;
  const Core::String name = Core::GetFileName(texture->GetFileName());
  if (name.empty() || !Engine::SpriteAnimation::IsBareFileName(name)) return false;
  const Core::String path = AnimationsFolder() + "\\" + name;
  return PAL::FileExists(std::string_view(path.data(), path.size()));
}

// Clearing the list alone would only give up this sprite's references, while the shapes were also
// added to a layer. So each one is told to Destroy first, and empty entries are skipped.
template <class Shape>
void DestroyAll(std::vector<Core::SmartPtr<Shape>>& shapes) {
  for (const auto& shape : shapes) {
    if (shape) shape->Destroy();
  }
  shapes.clear();
}

}  // namespace

// ---- Construction ------------------------------------------------------------------

Sprite::Sprite() = default;

// Entries that are null or hold no engine animation are left out, and those after them move down.
// From {A, null, B} the engine sprite gets A at index 0 and B at index 1, so indices used later
// count the kept animations, not the places in the argument.
Sprite::Sprite(const std::vector<Core::SmartPtr<SpriteAnimation>>& animations) {
  std::vector<Core::SmartPtr<Engine::SpriteAnimation>> engineAnimations;
  engineAnimations.reserve(animations.size());
  for (const auto& animation : animations) {
    if (animation && animation->GetEngineAnimation()) engineAnimations.emplace_back(animation->GetEngineAnimation());
  }
  AttachEngineSprite(HVX_NEW Engine::Sprite(engineAnimations));
}

// The engine sprite is cloned, so the copy plays on its own. The debug shapes are not copied, only
// the flags and colors that ask for them; the copy makes its own shapes during its updates.
Sprite::Sprite(const Sprite& other)
    : GameObject(other),
      collisionActorIndex_(other.collisionActorIndex_),
      visibleCollisionData_(other.visibleCollisionData_),
      visibleBoundingRectangle_(other.visibleBoundingRectangle_),
      collisionDataColor_(other.collisionDataColor_),
      boundingRectangleColor_(other.boundingRectangleColor_) {
  if (other.sprite_) AttachEngineSprite(static_cast<Engine::Sprite*>(other.sprite_->Clone()));
  // Comes after the engine sprite is attached, so that a script started here finds the copy's
  // animations in place.
  StartCopiedScript(other, true);
}

Sprite::~Sprite() {
  collisionLines_.clear();
  collisionCircles_.clear();
  for (auto& line : boundingRectangleLines_) line.Reset();
  sprite_.Reset();
}


Core::Object* Sprite::Clone() const { return HVX_NEW Sprite(*this); }

// The one place where the held engine sprite changes, which keeps the node's child and sprite_ the
// same object. The old one must leave the node before the pointer is replaced, since afterwards
// nothing here could name it for removal. A null argument just detaches.
void Sprite::AttachEngineSprite(Core::SmartPtr<Engine::Sprite> sprite) {
  if (sprite_) GetNode()->RemoveChild(Core::SmartPtr<Engine::Node>(sprite_.Get()));
  sprite_ = std::move(sprite);
  if (sprite_) GetNode()->AddChild(Core::SmartPtr<Engine::Node>(sprite_.Get()));
}

// ---- Animation controls ------------------------------------------------------------------

void Sprite::Play(bool play) { sprite_->Play(play); }
// Like Play and the other animation controls down to the HUD flag, this uses the engine sprite
// without testing for it. A default-constructed Sprite has none until Load succeeds, so these
// calls are for sprites made from animations, copied from such a sprite, or loaded.
void Sprite::Pause() { sprite_->Pause(); }
bool Sprite::IsPlaying() const { return sprite_->IsPlaying(); }
bool Sprite::IsPaused() const { return sprite_->IsPaused(); }
void Sprite::SetLoop(bool loop) { sprite_->SetLoop(loop); }
bool Sprite::GetLoop() const { return sprite_->GetLoop(); }
bool Sprite::IsEndOfAnimation() const { return sprite_->IsEndOfAnimation(); }

// A negative speed becomes 0 instead of being refused: -2 is stored as 0. Load repeats this limit
// because it calls the engine sprite directly.
void Sprite::SetAnimationSpeed(float speed) { sprite_->SetAnimationSpeed(speed < 0.0f ? 0.0f : speed); }
float Sprite::GetAnimationSpeed() const { return sprite_->GetAnimationSpeed(); }

// Asking for the animation already current does nothing, even with restart set. This lets a caller
// set the same index every frame without disturbing the animation.
void Sprite::SetCurrentAnimationIndex(std::uint32_t index, bool restart) {
  if (index != sprite_->GetCurrentAnimationIndex()) sprite_->SetCurrentAnimationIndex(index, restart);
}
std::uint32_t Sprite::GetCurrentAnimationIndex() const { return sprite_->GetCurrentAnimationIndex(); }
Core::String Sprite::GetCurrentAnimationName() const { return sprite_->GetCurrentAnimationName(); }

// Follows the same rule as the index version: the current name is ignored together with its
// restart flag.
void Sprite::SetCurrentAnimationName(const Core::String& name, bool restart) {
  if (name != sprite_->GetCurrentAnimationName()) sprite_->SetCurrentAnimationName(name, restart);
}
std::uint32_t Sprite::GetAnimationsCount() const { return sprite_->GetAnimationsCount(); }

// The current frame is skipped here too, so restart has an effect only when the index really
// changes.
void Sprite::SetCurrentFrameIndex(std::uint32_t index, bool restart) {
  if (index != sprite_->GetCurrentFrameIndex()) sprite_->SetCurrentFrameIndex(index, restart);
}
std::uint32_t Sprite::GetCurrentFrameIndex() const { return sprite_->GetCurrentFrameIndex(); }
void Sprite::GoToFirstFrame(bool restart) { sprite_->GoToFirstFrame(restart); }
void Sprite::GoToLastFrame(bool restart) { sprite_->GoToLastFrame(restart); }

void Sprite::SetFlipHorizontal(bool flip) {
  if (flip != sprite_->GetFlipHorizontal()) sprite_->SetFlipHorizontal(flip);
}
void Sprite::SetFlipVertical(bool flip) {
  if (flip != sprite_->GetFlipVertical()) sprite_->SetFlipVertical(flip);
}
bool Sprite::GetFlipHorizontal() const { return sprite_->GetFlipHorizontal(); }
bool Sprite::GetFlipVertical() const { return sprite_->GetFlipVertical(); }

float Sprite::GetFrameDelay(std::uint32_t animation, std::uint32_t frame) const {
  const Engine::SpriteAnimation* strip = sprite_->GetAnimation(animation).Get();
  // The strip is tested before the frame is looked up, and a missing strip or frame gives a delay
  // of 0. A caller that divides by the delay has to expect that value.
  const Engine::SpriteFrame* record = strip ? strip->GetFrame(frame) : nullptr;
  return record ? record->delay : 0.0f;
}

float Sprite::GetCurrentFrameDelay() const {
  const Engine::SpriteFrame* frame = sprite_->GetCurrentFrame();
  return frame ? frame->delay : 0.0f;
}

std::uint32_t Sprite::GetFramesCount(std::uint32_t animation) const {
  // With no such animation the count is 0, so a loop over the frames simply does not run. The
  // width and height getters below answer 0 in the same case.
  const Engine::SpriteAnimation* strip = sprite_->GetAnimation(animation).Get();
  return strip ? strip->GetFramesCount() : 0;
}

std::int32_t Sprite::GetFrameWidth(std::uint32_t animation) const {
  const Engine::SpriteAnimation* strip = sprite_->GetAnimation(animation).Get();
  return strip ? strip->GetFrameWidth() : 0;
}

std::int32_t Sprite::GetFrameHeight(std::uint32_t animation) const {
  const Engine::SpriteAnimation* strip = sprite_->GetAnimation(animation).Get();
  return strip ? strip->GetFrameHeight() : 0;
}

void Sprite::SetHUDObject(bool hud) { sprite_->hudObject = hud ? 1 : 0; }
bool Sprite::IsHUDObject() const { return sprite_->hudObject != 0; }

void Sprite::ApplyRenderState(float dt) {
  (void)dt;
  // A sprite may be drawn before it has an engine sprite, for example when default-constructed.
  // Opacity and color live in the game object and are copied over on each call, so a newly
  // attached engine sprite picks them up here.
  if (!sprite_) return;
  sprite_->SetOpacity(GetOpacity());
  const Math::Color& color = GetModulationColor();
  sprite_->SetModulationColor(color.r, color.g, color.b, color.a);
}

// ---- Per-frame update ---------------------------------------------------------------------

void Sprite::InternalUpdate(float dt) {
  // Collision id 0 stands for no collision body, and then neither the frame hand-over nor the
  // debug display runs.
  if (GetCollisionId() != 0) {
    if (sprite_) {
      if (Collision2D::DynamicObject* dynamic = GetCollisionObject()) {
        // Must come before UpdateCollisionDisplay, which reads the body's current frame and
        // shapes. In the other order the outlines would be drawn from the frame chosen on the
        // previous update.
        dynamic->SetCurrentCollisionFrame(sprite_->GetCurrentAnimationIndex(), sprite_->GetCurrentFrameIndex(),
                                          sprite_->GetFlipHorizontal() ? 1 : 0, sprite_->GetFlipVertical() ? 1 : 0);
      }
    }
    UpdateCollisionDisplay();
  }
  GameObject::InternalUpdate(dt);
}

// ---- Visibility ---------------------------------------------------------------------------

bool Sprite::IsInViewport(const Viewport* viewport) {
  // Without a viewport, a camera or an engine sprite there is nothing to test, and the sprite
  // counts as not in view.
  if (!viewport || !sprite_) return false;
  const Camera* camera = viewport->GetCamera();
  if (!camera) return false;
  Math::Frustum frustum;
  camera->ComputeFrustum(frustum, viewport->GetWidth(), viewport->GetHeight());
  Math::BoundingBox box;
  sprite_->GetWorldBoundingVolume(box);
  // Anything but fully outside counts as in view, so a sprite that only crosses the edge of the
  // view gives true. The test uses the bounding box, which may reach into the view where no pixel
  // of the picture does.
  return frustum.Classify(box) != Math::OUTSIDE;
}

bool Sprite::IsInViewport(std::uint32_t viewportIndex) {
  // The index refers to the viewports of the current level. With no game or no level running the
  // answer is false, and a null viewport is handled by the other overload.
  Game* game = Game::GetInstance();
  Level* level = game ? game->GetCurrentLevel() : nullptr;
  return level && IsInViewport(level->GetViewport(viewportIndex));
}

// ---- Debug display ---------------------------------------------------------------------------

void Sprite::DestroyCollisionShapes() {
  // Every held object goes, not only those of the current count: the ones
  // past it still show their last shape in the layer.
  DestroyAll(collisionCircles_);
  DestroyAll(collisionLines_);
  collisionCircleCount_ = 0;
  collisionLineCount_ = 0;
}

// The four slots stay in the array but become null, which is what tells UpdateCollisionDisplay to
// make new lines if the rectangle is shown again.
void Sprite::DestroyBoundingRectangle() {
  for (auto& line : boundingRectangleLines_) {
    if (line) line->Destroy();
    line.Reset();
  }
}

// Switching on only sets the flag, and the shapes appear with the next update that finds a
// collision body, an actor and a layer. Switching off destroys the shapes at once.
void Sprite::SetVisibleCollisionData(bool visible) {
  visibleCollisionData_ = visible ? 1 : 0;
  if (!visible) DestroyCollisionShapes();
}

void Sprite::SetVisibleBoundingRectangle(bool visible) {
  visibleBoundingRectangle_ = visible ? 1 : 0;
  if (!visible) DestroyBoundingRectangle();
}

void Sprite::UpdateCollisionDisplay() {
  // An actor index of -1 means that no collision actor is assigned, so there are no shapes to
  // show. Load accepts -1 as its lowest value for the same reason.
  if (collisionActorIndex_ == -1) return;
  Collision2D::DynamicObject* dynamic = GetCollisionObject();
  Layer* layer = GetLayer();
  if (!dynamic || !layer) return;
  // The offset keeps the debug shapes off the sprite's own depth: a sprite at 2.0 gets shapes at
  // 2.1.
  const float z = GetZOrder() + 0.1f;

  if (visibleCollisionData_) {
    // The world shape lists are sized for the actor's richest frame; only
    // the current frame's count of entries is current.
    const Collision2D::CollisionFrame* frame = dynamic->GetCurrentCollisionFrame();
    // Takes the smaller of the frame's count and the list's size, so the loop stays inside the
    // list. A frame of 3 segments with a list of 8 gives 3; no current frame gives 0.
    const std::uint32_t segmentCount =
        frame ? std::min<std::uint32_t>(frame->GetLineSegmentCount(),
                                        static_cast<std::uint32_t>(dynamic->GetCurrentLineSegments().size()))
              : 0;
    const std::uint32_t circleCount =
        frame ? std::min<std::uint32_t>(frame->GetCircleCount(),
                                        static_cast<std::uint32_t>(dynamic->GetCurrentCircles().size()))
              : 0;
    if (segmentCount > 0) {
      for (std::uint32_t k = 0; k < segmentCount; ++k) {
        const Math::LineSegment2D& segment = dynamic->GetCurrentLineSegments()[k];
        // Lines already held are moved to the new end points and the rest are made on demand. With
        // 2 held and 5 wanted, k = 0 and 1 reuse a line, while k = 2, 3 and 4 each append one, so
        // index k always fits the list.
        if (k < collisionLines_.size()) {
          Line* line = collisionLines_[k].Get();
          line->SetStartPoint(segment.GetPointA());
          line->SetEndPoint(segment.GetPointB());
          line->SetVisible(true);
          line->SetModulationColor(collisionDataColor_);
        } else {
          Core::SmartPtr<Line> line = HVX_NEW Line(segment.GetPointA(), segment.GetPointB());
          collisionLines_.push_back(line);
          line->SetZOrder(z);
          line->SetVisible(true);
          line->SetModulationColor(collisionDataColor_);
          // The line is in the held list as well as in the layer, which lets later updates move
          // the same object and lets DestroyCollisionShapes find it.
          layer->AddGameObject(line.Get());
        }
      }
      collisionLineCount_ = segmentCount;
    }
    if (circleCount > 0) {
      for (std::uint32_t k = 0; k < circleCount; ++k) {
        const Math::Circle2D& shape = dynamic->GetCurrentCircles()[k];
        // Circles are pooled in the same way as the lines. A reused circle needs both its radius
        // and its center set again, as the shape at index k can be a different one in each frame.
        if (k < collisionCircles_.size()) {
          Circle* circle = collisionCircles_[k].Get();
          circle->SetRadius(shape.GetRadius());
          circle->SetPosition(shape.GetCenter());
          circle->SetVisible(true);
          circle->SetModulationColor(collisionDataColor_);
        } else {
          Core::SmartPtr<Circle> circle = HVX_NEW Circle(shape.GetRadius());
          collisionCircles_.push_back(circle);
          circle->SetZOrder(z);
          circle->SetPosition(shape.GetCenter());
          circle->SetVisible(false);
          circle->SetVisible(true);
          circle->SetModulationColor(collisionDataColor_);
          layer->AddGameObject(circle.Get());
        }
      }
      collisionCircleCount_ = circleCount;
    }
  }

  // The rectangle has its own flag and does not depend on the collision data being shown. Its
  // edges run top, right, bottom, left, each starting where the last one ended: for left 10, top
  // 20, right 50, bottom 80 the first goes from (10, 20) to (50, 20), the second on to (50, 80).
  if (visibleBoundingRectangle_) {
    Collision2D::HvxRect r;
    dynamic->GetCurrentBoundingRectangle(r);
    const Math::Vector2D corners[4][2] = {
        {{r.left, r.top}, {r.right, r.top}},
        {{r.right, r.top}, {r.right, r.bottom}},
        {{r.right, r.bottom}, {r.left, r.bottom}},
        {{r.left, r.bottom}, {r.left, r.top}},
    };
    for (int edge = 0; edge < 4; ++edge) {
      Core::SmartPtr<Line>& line = boundingRectangleLines_[edge];
      // An empty slot gets a new line, which is added to the layer once; a filled slot is only
      // moved, so the layer does not gain four lines per update.
      if (!line) {
        line = HVX_NEW Line(corners[edge][0], corners[edge][1]);
        line->SetZOrder(z);
        line->SetVisible(false);
        line->SetVisible(true);
        line->SetModulationColor(boundingRectangleColor_);
        layer->AddGameObject(line.Get());
      } else {
        line->SetStartPoint(corners[edge][0]);
        line->SetEndPoint(corners[edge][1]);
        line->SetVisible(true);
        line->SetModulationColor(boundingRectangleColor_);
      }
    }
  }
}

// ---- Saved state ------------------------------------------------------------------------------

void Sprite::Save(Core::File& file) {
  // The field order from here on is the one Load reads, with no tags between the fields, so a
  // field added or moved in one must be changed in the other. A sprite without an engine sprite
  // still writes every field, using 0 for most and 1.0 for the speed, to keep the layout the same.
  SaveGameObjectPart(file);
  const std::uint32_t animationCount = sprite_ ? sprite_->GetAnimationsCount() : 0;
  Core::WriteU32(file, animationCount);
  for (std::uint32_t i = 0; i < animationCount; ++i) file.WriteObject(sprite_->GetAnimation(i).Get());
  Core::WriteU8(file, sprite_ && sprite_->GetFlipHorizontal() ? 1 : 0);
  Core::WriteU8(file, sprite_ && sprite_->GetFlipVertical() ? 1 : 0);
  Core::WriteU8(file, sprite_ && sprite_->GetLoop() ? 1 : 0);
  Core::WriteF32(file, sprite_ ? sprite_->GetAnimationSpeed() : 1.0f);
  Core::WriteU8(file, sprite_ && sprite_->IsPaused() ? 1 : 0);
  Core::WriteU8(file, sprite_ && sprite_->IsPlaying() ? 1 : 0);
  Core::WriteU32(file, sprite_ ? sprite_->GetCurrentAnimationIndex() : 0);
  Core::WriteU32(file, sprite_ ? sprite_->GetCurrentFrameIndex() : 0);
  // Without the time spent in the frame, a loaded sprite would show every
  // later frame change late by up to a frame's delay.
  Core::WriteF32(file, sprite_ ? sprite_->GetFrameTimer() : 0.0f);
  Core::WriteU8(file, sprite_ && sprite_->IsEndOfAnimation() ? 1 : 0);
  Core::WriteU8(file, sprite_ ? sprite_->hudObject : 0);
  Core::WriteI32(file, collisionActorIndex_);
  Core::WriteU8(file, visibleCollisionData_);
  Core::WriteU8(file, visibleBoundingRectangle_);
  // Two kinds of number are saved for the debug shapes: how many were current, here, and how many
  // objects are held, ahead of each list below. Held may be larger, and Load refuses a record
  // where it is smaller.
  Core::WriteU32(file, collisionLineCount_);
  Core::WriteU32(file, collisionCircleCount_);
  Internal::WriteColor(file, collisionDataColor_);
  Core::WriteU32(file, static_cast<std::uint32_t>(collisionCircles_.size()));
  for (const auto& circle : collisionCircles_) file.WriteObject(circle.Get());
  Core::WriteU32(file, static_cast<std::uint32_t>(collisionLines_.size()));
  for (const auto& line : collisionLines_) file.WriteObject(line.Get());
  SaveClassPart(file);
  SaveScriptPart(file);
}

// Works in two stages. First the whole record is read into locals and checked, and a failure there
// returns with the sprite's own fields as they were; only then are the parts committed and the new
// engine sprite attached. New checks belong before the commit.
void Sprite::Load(Core::File& file) {
  GameObjectPart record;
  ReadGameObjectPart(file, record);

  // The animations read next look their pictures up in the data folder.
  if (Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance()) {
    // Has to be set before the first animation is read, because reading one already looks for its
    // picture.
    application->SetDataFolder(AnimationsFolder());
  }
  // An animation reference takes at least its one-byte object record.
  const std::uint32_t animationCount = file.ReadCount(Engine::Sprite::kMaxAnimations, 1);
  std::vector<Core::SmartPtr<Engine::SpriteAnimation>> animations;
  animations.reserve(animationCount);
  for (std::uint32_t i = 0; i < animationCount && !file.Failed(); ++i) {
    Core::SmartPtr<Engine::SpriteAnimation> animation = file.ReadObjectAs<Engine::SpriteAnimation>();
    // A null animation fails the file, which also ends the loop. The return after the last list
    // then comes before the checks below, so those can use the entries without testing for null.
    if (!animation) file.SetFailed();
    animations.push_back(std::move(animation));
  }
  const bool flipHorizontal = Core::ReadU8(file) != 0;
  const bool flipVertical = Core::ReadU8(file) != 0;
  const bool loop = Core::ReadU8(file) != 0;
  float speed = Core::ReadF32(file);
  const bool paused = Core::ReadU8(file) != 0;
  const bool playing = Core::ReadU8(file) != 0;
  const std::uint32_t animationIndex = Core::ReadU32(file);
  const std::uint32_t frameIndex = Core::ReadU32(file);
  const float frameTimer = Core::ReadF32(file);
  const bool endOfAnimation = Core::ReadU8(file) != 0;
  const bool hud = Core::ReadU8(file) != 0;
  const std::int32_t actorIndex = Core::ReadI32(file);
  const std::uint8_t visibleCollisionData = Core::ReadU8(file);
  const std::uint8_t visibleBoundingRectangle = Core::ReadU8(file);
  // Read as plain numbers, since the lists they refer to come later in the record. They are
  // compared with the list sizes once both lists are in.
  const std::uint32_t lineCount = Core::ReadU32(file);
  const std::uint32_t circleCount = Core::ReadU32(file);
  const Math::Color collisionDataColor = Internal::ReadColor(file);
  std::vector<Core::SmartPtr<Circle>> circles;
  const std::uint32_t heldCircles = file.ReadCount(kMaxDebugObjects, 1);
  for (std::uint32_t i = 0; i < heldCircles && !file.Failed(); ++i) {
    Core::SmartPtr<Circle> circle = file.ReadObjectAs<Circle>();
    if (!circle) file.SetFailed();
    circles.push_back(std::move(circle));
  }
  std::vector<Core::SmartPtr<Line>> lines;
  const std::uint32_t heldLines = file.ReadCount(kMaxDebugObjects, 1);
  for (std::uint32_t i = 0; i < heldLines && !file.Failed(); ++i) {
    Core::SmartPtr<Line> line = file.ReadObjectAs<Line>();
    if (!line) file.SetFailed();
    lines.push_back(std::move(line));
  }
  if (file.Failed()) return;

  // Everything the record names must exist before anything changes.
  bool valid = animationIndex < animations.size();
  if (valid) {
    // An animation of 3 frames accepts frame index 0 to 2, while one without frames accepts only
    // 0. The animation index is checked first, as it is used here to pick the strip; with an empty
    // list even index 0 is refused.
    const std::uint32_t frames = animations[animationIndex]->GetFramesCount();
    valid = frames == 0 ? frameIndex == 0 : frameIndex < frames;
  }
  for (const auto& animation : animations) valid = valid && HasPicture(*animation);
  valid = valid && actorIndex >= -1 && lineCount <= lines.size() && circleCount <= circles.size();

  Collision2D::DynamicObject* dynamic = nullptr;
  Collision2D::CollisionActor* actor = nullptr;
  if (valid) {
    // The collision id read is not this object's yet.
    dynamic = FindDynamicObject(record.collisionId);
    // The actor index is looked up only when the collision body was found. An index past the end
    // of the loaded actors fails the record, whereas -1 skips the lookup and leaves actor null.
    if (dynamic && actorIndex >= 0) {
      const std::vector<Collision2D::CollisionActor*>* actors = Internal::Engines().collisionAssets;
      if (actors && static_cast<std::size_t>(actorIndex) < actors->size()) {
        actor = (*actors)[static_cast<std::size_t>(actorIndex)];
      } else {
        valid = false;
      }
    }
  }
  if (!valid) {
    file.SetFailed();
    return;
  }
  // The last read that can still refuse the record before the commit. What it reads takes effect
  // later, in CommitClassPart.
  if (!ReadClassPart(file)) return;

  CommitGameObjectPart(std::move(record));
  AttachEngineSprite(HVX_NEW Engine::Sprite(animations));
  SetVisible(GetVisible());
  if (flipHorizontal) sprite_->SetFlipHorizontal(true);
  if (flipVertical) sprite_->SetFlipVertical(true);
  sprite_->SetLoop(loop);
  if (speed < 0.0f) speed = 0.0f;
  sprite_->SetAnimationSpeed(speed);
  // Playing wins when a record has both flags set. With neither set, the sprite is stopped
  // explicitly rather than left in whatever state a new engine sprite starts in.
  if (playing) {
    sprite_->Play(true);
  } else if (paused) {
    sprite_->Pause();
  } else {
    sprite_->Play(false);
  }
  // The frame index counts within one animation, so the animation is chosen first. The frame timer
  // and end flag follow both, so that they describe the frame finally shown.
  if (animationIndex != sprite_->GetCurrentAnimationIndex()) sprite_->SetCurrentAnimationIndex(animationIndex, true);
  if (frameIndex != sprite_->GetCurrentFrameIndex()) sprite_->SetCurrentFrameIndex(frameIndex, true);
  sprite_->RestoreFrameProgress(frameTimer, endOfAnimation);
  sprite_->hudObject = hud ? 1 : 0;

  collisionActorIndex_ = actorIndex;
  if (dynamic) {
    // The owner value is always made from the GameObject pointer, here and for the collision hits
    // further down. Code that turns it back must use that same type, since a pointer to a derived
    // class need not have the same address as its base.
    dynamic->SetOwner(reinterpret_cast<Collision2D::OwnerValue>(static_cast<GameObject*>(this)));
    if (actor) dynamic->AddCollisionData(actor, animationIndex, frameIndex);
  }
  visibleCollisionData_ = visibleCollisionData;
  visibleBoundingRectangle_ = visibleBoundingRectangle;
  collisionLineCount_ = lineCount;
  collisionCircleCount_ = circleCount;
  collisionDataColor_ = collisionDataColor;
  collisionCircles_ = std::move(circles);
  collisionLines_ = std::move(lines);
  CommitClassPart();
  // Last, so that the script starts on a whole object and a record that
  // failed part way starts none.
  LoadScriptPart(file);
}

// ---- Network records ------------------------------------------------------------------------

void Sprite::NetworkSyncSend(Core::File& file) {
  // The base object's record goes first and then this class's fields, in exactly the order
  // NetworkSyncReceive takes them. Both the name and the index of the animation are sent.
  GameObject::NetworkSyncSend(file);
  file << GetCurrentAnimationName();
  Core::WriteU32(file, GetCurrentAnimationIndex());
  Core::WriteU32(file, GetCurrentFrameIndex());
  Core::WriteU8(file, GetFlipHorizontal() ? 1 : 0);
  Core::WriteU8(file, GetFlipVertical() ? 1 : 0);
  Core::WriteU8(file, IsHUDObject() ? 1 : 0);
}

void Sprite::NetworkSyncReceive(Core::File& file) {
  // A replica shows the sender's frame, never its own timing.
  if (sprite_) sprite_->Play(false);
  GameObject::NetworkSyncReceive(file);
  Core::String name;
  file >> name;
  const std::uint32_t animationIndex = Core::ReadU32(file);
  const std::uint32_t frameIndex = Core::ReadU32(file);
  const bool flipHorizontal = Core::ReadU8(file) != 0;
  const bool flipVertical = Core::ReadU8(file) != 0;
  const bool hud = Core::ReadU8(file) != 0;
  // Tested only after every field has been read, so that a replica without an engine sprite still
  // leaves the stream at the end of this record, and a short record does not apply half of the
  // fields.
  if (file.Failed() || !sprite_) return;
  // The name is applied before the index, so if the two point at different animations the index
  // decides. The frame comes after both, because it counts within the chosen animation.
  SetCurrentAnimationName(name, false);
  SetCurrentAnimationIndex(animationIndex, false);
  SetCurrentFrameIndex(frameIndex, false);
  SetFlipHorizontal(flipHorizontal);
  SetFlipVertical(flipVertical);
  SetHUDObject(hud);
}

// ---- Collision links of a saved level -----------------------------------------------------

void Sprite::SaveCollidedSprites(Core::File& file) {
  const CollisionResultsHandle results = GetCollisionResults();
  // Rectangle hits are written first and geometric hits second, with no counts in the record.
  // LoadCollidedSprites relies on this order.
  for (bool geometric : {false, true}) {
    const std::uint32_t count = results.GetNumberOfCollidedSprites(geometric);
    for (std::uint32_t i = 0; i < count; ++i) {
      GameObject* other = results.GetCollidedSprite(i, geometric);
      Core::WriteU32(file, other ? other->GetID() : kNoObjectId);
    }
  }
}

// The number of ids to read comes from the collision results already held, so those must be in
// place with the counts they had on saving. With 2 rectangle hits and 1 geometric hit, three ids
// are read. Without results nothing is read at all.
void Sprite::LoadCollidedSprites(Core::File& file) {
  const CollisionResultsHandle handle = GetCollisionResults();
  Collision2D::CollisionResults* results = handle.Get();
  if (!results) return;
  const std::uint32_t rectangles = handle.GetNumberOfCollidedSprites(false);
  for (std::uint32_t i = 0; i < rectangles && !file.Failed(); ++i) {
    const std::uint32_t id = Core::ReadU32(file);
    // Rectangle hits are searched through all layers of the current level, geometric hits below
    // only in this sprite's own layer. An id that finds no sprite leaves the owner null.
    Sprite* other = file.Failed() ? nullptr : FindSpriteById(id);
    results->boundingRectangleHits[i].owner =
        reinterpret_cast<Collision2D::OwnerValue>(static_cast<GameObject*>(other));
  }
  const std::uint32_t geometric = handle.GetNumberOfCollidedSprites(true);
  for (std::uint32_t i = 0; i < geometric && !file.Failed(); ++i) {
    const std::uint32_t id = Core::ReadU32(file);
    Layer* layer = GetLayer();
    // The id is read before the layer is tested, so a sprite without a layer still moves through
    // the stream correctly.
    GameObject* other = layer && !file.Failed() ? dynamic_cast<Sprite*>(layer->FindGameObject(id)) : nullptr;
    results->geometricHits[i].owner = reinterpret_cast<Collision2D::OwnerValue>(other);
  }
}

Sprite* Sprite::FindSpriteById(std::uint32_t id) {
  Game* game = Game::GetInstance();
  Level* level = game ? game->GetCurrentLevel() : nullptr;
  if (!level) return nullptr;
  for (std::uint32_t i = 0; i < level->GetLayersCount(); ++i) {
    Layer* layer = level->GetLayer(i);
    if (!layer) continue;
    // An object with this id that is not a Sprite does not end the search; the next layer is
    // tried. The first matching sprite in layer order is returned.
    if (auto* sprite = dynamic_cast<Sprite*>(layer->FindGameObject(id))) return sprite;
  }
  return nullptr;
}

}  // namespace Halvex
