/*
 * Checks the sprite animation code from frame timing through rendering to saving and loading.
 * Strip and MakeSprite build the animations and sprites, often without a texture, which playback
 * and stream tests don't need. Playback tests drive Update with fixed steps, so each expected
 * frame follows from step, speed and delay alone. Matrix tests compare results byte for byte with
 * a product computed in the test. Stream tests write a sprite into a memory file, then read it
 * back whole, or with one field changed to see the load refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_SpriteAnimation.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

using Core::SmartPtr;
using Engine::Sprite;
using Engine::SpriteAnimation;
using Engine::SpriteFrame;

// Frame i shows column i of row 0, in cells of 32 x 16, and every frame has the same delay. Those
// cell sizes return in later tests as the expected quad scale. Passing 0 frames gives an animation
// with an empty list, which the selection test relies on.
SmartPtr<SpriteAnimation> Strip(std::uint32_t frames, float delay, Renderer::ITexture* texture = nullptr) {
  std::vector<SpriteFrame> list;
  for (std::uint32_t i = 0; i < frames; ++i) list.push_back({i, 0, delay});
  return new SpriteAnimation(texture, 32, 16, list);
}

SmartPtr<Sprite> MakeSprite(std::vector<SmartPtr<SpriteAnimation>> animations) { return new Sprite(animations); }

// The rows fit only if the time left over after an advance is dropped. With delay 0.1 and step
// 0.06, the second update reaches 0.12 and advances, and counting restarts from 0, so advances
// fall on updates 2, 4, 6 and 8. Carrying the spare 0.02 forward would bring the fourth advance to
// update 7, since 7 x 0.06 = 0.42 is past 0.4.
TEST(SpriteAnimation, FramesFollowDelaySpeedAndLoop) {
  struct Case {
    const char* what;
    std::uint32_t frames;
    bool loop;
    std::uint32_t loopStart, loopEnd;
    float speed;
    float step;
    // Per update: the frame shown afterwards and the end flag.
    std::vector<std::uint32_t> frame;
    // One entry per update, as in the frame list; the loop below indexes both lists by the length
    // of frame, so this one must not be shorter. In the looping case the flag is set only on the
    // update that wraps from frame 2 to frame 1, and is clear again on the next.
    std::vector<int> end;
    bool playingAfter;
  };
  const Case cases[] = {
      {"no loop: two updates per frame, stops on the last", 3, false, 0, 2, 1.0f, 0.06f,
       {0, 1, 1, 2, 2, 2}, {0, 0, 0, 0, 0, 1}, false},
      {"loop range 1..2 of four frames", 4, true, 1, 2, 1.0f, 0.06f,
       {0, 1, 1, 2, 2, 1, 1, 2}, {0, 0, 0, 0, 0, 1, 0, 0}, true},
      {"speed 2 advances after 0.06", 3, false, 0, 2, 2.0f, 0.06f, {1, 2, 2}, {0, 0, 1}, false},
      {"speed 0 never advances", 3, true, 0, 2, 0.0f, 0.06f, {0, 0, 0, 0}, {0, 0, 0, 0}, true},
      {"accumulated time equal to the delay does not advance", 2, true, 0, 1, 1.0f, 0.125f,
       {0, 0, 1}, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    // The equality case needs times that are exact in binary: 0.125 + 0.125 is exactly 0.25, so
    // update 2 meets the delay without passing it and update 3 advances. With 0.06 and 0.1
    // rounding could decide the outcome.
    SmartPtr<SpriteAnimation> strip = Strip(c.frames, c.step == 0.125f ? 0.25f : 0.1f);
    // The loop range belongs to the animation, while the loop switch, speed and play state belong
    // to the sprite. Sprites sharing an animation therefore share its range.
    strip->SetLoopStartingFrame(c.loopStart);
    strip->SetLoopEndingFrame(c.loopEnd);
    SmartPtr<Sprite> sprite = MakeSprite({strip});
    sprite->SetLoop(c.loop);
    sprite->SetAnimationSpeed(c.speed);
    sprite->Play(true);
    for (std::size_t i = 0; i < c.frame.size(); ++i) {
      sprite->Update(c.step);
      EXPECT_EQ(sprite->GetCurrentFrameIndex(), c.frame[i]) << c.what << ", update " << i + 1;
      EXPECT_EQ(sprite->IsEndOfAnimation(), c.end[i] != 0) << c.what << ", update " << i + 1;
    }
    EXPECT_EQ(sprite->IsPlaying(), c.playingAfter) << c.what;
  }
}

// Both loop bounds lie past the three frames, and a delay of 0 lets the elapsed time of an update
// pass it at once. Ten updates are enough to run through the frames and meet the bad range
// repeatedly. The frame pointer is checked as well as the index, because callers read the frame
// through it.
TEST(SpriteAnimation, LoopRangeOutsideTheFramesNeverLeavesThem) {
  SmartPtr<SpriteAnimation> strip = Strip(3, 0.0f);
  strip->SetLoopStartingFrame(7);
  strip->SetLoopEndingFrame(9);
  SmartPtr<Sprite> sprite = MakeSprite({strip});
  sprite->Play(true);
  for (int i = 0; i < 10; ++i) {
    sprite->Update(1.0f);
    ASSERT_LT(sprite->GetCurrentFrameIndex(), 3u);
    ASSERT_NE(sprite->GetCurrentFrame(), nullptr);
  }
}

TEST(Sprite, PlaybackAndSelection) {
  SmartPtr<SpriteAnimation> walk = Strip(4, 0.1f);
  walk->SetName("walk");
  SmartPtr<SpriteAnimation> jump = Strip(2, 0.1f);
  jump->SetName("jump");
  SmartPtr<SpriteAnimation> empty = Strip(0, 0.1f);
  SmartPtr<Sprite> sprite = MakeSprite({walk, jump, empty});
  EXPECT_EQ(sprite->GetModulationColor(), Math::Color(1, 1, 1, 1));

  // Play from a stopped sprite at its end rewinds; Play(false) stops and
  // rewinds; Pause keeps the frame.
  sprite->SetLoop(false);
  sprite->Play(true);
  // Advances come on updates 2, 4 and 6, reaching frame 3. Update 8 finds no further frame, so it
  // raises the end flag and stops playback.
  for (int i = 0; i < 8; ++i) sprite->Update(0.06f);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 3u);
  EXPECT_TRUE(sprite->IsEndOfAnimation());
  EXPECT_FALSE(sprite->IsPlaying());
  sprite->Play(true);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);
  sprite->Update(0.06f);
  sprite->Update(0.06f);
  sprite->Pause();
  EXPECT_TRUE(sprite->IsPaused());
  // A full second is ten times the frame delay, so any time counted during the pause would show as
  // a changed frame.
  sprite->Update(1.0f);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 1u);
  sprite->Play(false);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);
  EXPECT_FALSE(sprite->IsPlaying() || sprite->IsPaused());

  // Selection by index and by name; out-of-range requests are ignored, an
  // unknown name selects the first animation.
  sprite->SetCurrentFrameIndex(3, false);
  // Frame 3 exists in walk but not in jump, which has two frames, so the switch must not carry the
  // index over; it lands on 0.
  sprite->SetCurrentAnimationName("jump", false);
  EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);
  EXPECT_EQ(sprite->GetCurrentAnimationName(), "jump");
  sprite->SetCurrentAnimationIndex(9, true);
  EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 1u);
  // Index 2 is valid in walk but one past the end of jump: the range checked is that of the
  // current animation.
  sprite->SetCurrentFrameIndex(2, true);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);
  sprite->GoToLastFrame(false);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 1u);
  sprite->SetCurrentAnimationName("nothing", false);
  EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 0u);
  // An animation without frames keeps the frame where it was.
  sprite->SetCurrentFrameIndex(2, false);
  // Index 2 is the animation with no frames. The frame index stays 2 although nothing can be
  // shown, so code using GetCurrentFrame has to handle null whatever the index says.
  sprite->SetCurrentAnimationIndex(2, false);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 2u);
  EXPECT_EQ(sprite->GetCurrentFrame(), nullptr);
  sprite->GoToFirstFrame(true);
  EXPECT_EQ(sprite->GetCurrentFrameIndex(), 2u);
}

TEST(Sprite, FrameCellAndFlipsReachTheRenderItem) {
  SmartPtr<Renderer::ITexture> texture = new LeavesTest::SizedTexture(128, 64);
  std::vector<SpriteFrame> frames = {{0, 0, 1.0f}, {3, 2, 1.0f}, {0x101, 0x201, 1.0f}};
  SmartPtr<SpriteAnimation> strip = new SpriteAnimation(texture, 32, 16, frames);
  SmartPtr<Sprite> sprite = MakeSprite({strip});
  // The alpha of 0.1 given here must not reach the render item. The item carries the opacity of
  // 0.75 set next, neither 0.1 nor the product 0.075.
  sprite->SetModulationColor(0.5f, 0.25f, 1.0f, 0.1f);
  sprite->SetOpacity(0.75f);

  struct Case {
    std::uint32_t frame;
    bool flipH, flipV;
    float u, v;  // where texture coordinate (0, 0) lands
    float sx, sy;
  };
  // A 32 x 16 cell in a 128 x 64 texture spans 0.25 each way, so column 3, row 2 starts at (0.75,
  // 0.5). The last frame, 0x101 and 0x201, keeps 1 and 1 from its low bytes and starts at (0.25,
  // 0.25). Flips change the sign of the quad's scale and leave the texture span at +0.25.
  const Case cases[] = {
      {0, false, false, 0.0f, 0.0f, 32, 16},
      {1, true, false, 0.75f, 0.5f, -32, 16},
      {2, false, true, 0.25f, 0.25f, 32, -16},  // only the low 8 bits select the cell
  };
  for (const Case& c : cases) {
    // RenderSelf takes no queue, yet its item arrives in this one, so the queue has to exist
    // before the call. A fresh queue per case also keeps the count at exactly one item.
    Engine::RenderQueue queue;
    sprite->SetCurrentFrameIndex(c.frame, true);
    sprite->SetFlipHorizontal(c.flipH);
    sprite->SetFlipVertical(c.flipV);
    sprite->RenderSelf();
    ASSERT_EQ(queue.GetSortedItems().size(), 1u);
    const Engine::RenderItem& item = queue.GetSortedItems()[0];
    EXPECT_TRUE(item.spriteQuad);
    EXPECT_EQ(item.texture.Get(), texture.Get());
    EXPECT_EQ(item.color, Math::Color(0.5f, 0.25f, 1.0f, 0.75f));
    const Math::Vector3D origin = item.textureMatrix * Math::Vector3D(0, 0, 0);
    const Math::Vector3D corner = item.textureMatrix * Math::Vector3D(1, 1, 0);
    EXPECT_FLOAT_EQ(origin.x, c.u) << c.frame;
    EXPECT_FLOAT_EQ(origin.y, c.v) << c.frame;
    EXPECT_FLOAT_EQ(corner.x - origin.x, 0.25f);
    EXPECT_FLOAT_EQ(corner.y - origin.y, 0.25f);
    EXPECT_FLOAT_EQ(item.worldMatrix[0], c.sx);
    EXPECT_FLOAT_EQ(item.worldMatrix[5], c.sy);
    // The culling box is mirrored with the quad.
    const Math::BoundingBox& box = sprite->GetBoundingVolume().GetBox();
    // Corner 0 sits half the signed size from the centre: with a horizontal flip it is (-16, 8)
    // rather than (16, 8).
    EXPECT_FLOAT_EQ(box.corners[0].x, 0.5f * c.sx);
    EXPECT_FLOAT_EQ(box.corners[0].y, 0.5f * c.sy);
  }
  sprite->visible = 0;
  Engine::RenderQueue queue;
  sprite->RenderSelf();
  EXPECT_TRUE(queue.GetSortedItems().empty());
}

TEST(SpriteAnimation, FrameTextureMatrixIsTheCellsOffsetTimesItsScaleToTheBit) {
  // Sizes whose ratios are not exact in binary, and every cell a frame can
  // name: the matrix must be the product the drawing was built on.
  struct Case {
    std::uint32_t textureWidth, textureHeight, frameWidth, frameHeight;
  };
  const Case cases[] = {{128, 64, 32, 16}, {100, 30, 7, 3}, {1, 1, 1, 1}, {16384, 333, 129, 5}, {64, 64, 0, 0}};
  for (const Case& c : cases) {
    SmartPtr<Renderer::ITexture> texture = new LeavesTest::SizedTexture(c.textureWidth, c.textureHeight);
    std::vector<SpriteFrame> frames;
    // Steps of 5 from 0 to 255 give 52 frames. The row runs opposite to the column, so a swap of
    // the two would show, and both ends of the 8-bit range are reached.
    for (std::uint32_t cell = 0; cell < 256; cell += 5) frames.push_back({cell, 255 - cell, 1.0f});
    SmartPtr<SpriteAnimation> strip = new SpriteAnimation(texture, c.frameWidth, c.frameHeight, frames);
    const float su = static_cast<float>(static_cast<double>(c.frameWidth) / c.textureWidth);
    const float sv = static_cast<float>(static_cast<double>(c.frameHeight) / c.textureHeight);
    for (std::uint32_t i = 0; i < frames.size(); ++i) {
      const Math::Matrix4x4 expected =
          Math::TranslationMatrix(su * static_cast<float>(frames[i].column), sv * static_cast<float>(frames[i].row),
                                  0.0f) *
          Math::ScaleMatrix(su, sv, 1.0f);
      const Math::Matrix4x4 actual = strip->GetFrameTextureMatrix(i);
      // Bytes are compared because == treats 0.0 and -0.0 as equal and would let a change in the
      // arithmetic slip through.
      EXPECT_EQ(std::memcmp(actual.m, expected.m, sizeof actual.m), 0) << c.textureWidth << " frame " << i;
    }
  }
}

// A texture whose size the test changes, as a reload may change it.
class ResizedTexture : public LeavesTest::SizedTexture {
public:
  // The size is read from public fields, so a test can change it after the animation has been
  // built around the texture.
  std::uint32_t GetWidth() override { return width; }
  std::uint32_t GetHeight() override { return height; }
  std::uint32_t width = 128;
  std::uint32_t height = 64;
};

// FrameTextureMatrix returns a reference that may be to a stored matrix, so it must notice every
// input that changes the result: frame and texture size. For example, frame 0 stays current while
// the width goes from 128 to 256, and its horizontal scale must drop from 0.25 to 0.125. The
// animation without a texture goes through the same steps.
TEST(SpriteAnimation, KeptFrameTextureMatrixIsAlwaysTheOneMadeAfresh) {
  SmartPtr<ResizedTexture> texture = new ResizedTexture();
  std::vector<SpriteFrame> frames = {{0, 0, 1.0f}, {3, 2, 1.0f}, {3, 2, 1.0f}, {7, 1, 1.0f}};
  SmartPtr<SpriteAnimation> strip = new SpriteAnimation(texture.Get(), 32, 16, frames);
  SmartPtr<SpriteAnimation> bare = new SpriteAnimation(nullptr, 32, 16, frames);
  struct Step {
    std::uint32_t frame, width, height;
  };
  // Frames in turn and again, equal cells, a frame past the last, and the
  // texture's size changing under a frame already asked for.
  const Step steps[] = {{1, 128, 64}, {1, 128, 64}, {2, 128, 64}, {0, 128, 64}, {9, 128, 64}, {0, 128, 64},
                        {0, 256, 64}, {0, 256, 32}, {3, 256, 32}, {3, 0, 0},    {3, 256, 32}, {1, 128, 64}};
  for (const Step& step : steps) {
    texture->width = step.width;
    texture->height = step.height;
    for (SpriteAnimation* animation : {strip.Get(), bare.Get()}) {
      const Math::Matrix4x4 fresh = animation->GetFrameTextureMatrix(step.frame);
      const Math::Matrix4x4& kept = animation->FrameTextureMatrix(step.frame);
      EXPECT_EQ(std::memcmp(kept.m, fresh.m, sizeof fresh.m), 0)
          << "frame " << step.frame << " of a " << step.width << " x " << step.height << " texture";
    }
  }
}

TEST(Sprite, QuadMatrixIsTheParentTimesTheFrameScaleToTheBit) {
  // Parents with zeros of both signs, numbers that are not finite and
  // extremes, under every flip, with and without an animation.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Math::Matrix4x4> parents = {Math::IdentityMatrix(),
                                          Math::TranslationMatrix(-3.5f, 7.25f, -0.0f) * Math::RotationMatrixZ(33.0f),
                                          Math::ScaleMatrix(-0.0f, 2.0f, -1.0f), Math::ScaleMatrix(1e38f, 1e-38f, 1.0f)};
  Math::Matrix4x4 negativeZeros;
  for (float& value : negativeZeros.m) value = -0.0f;
  parents.push_back(negativeZeros);
  // Each special value is placed alone in an otherwise ordinary rotation, giving 15 more parents
  // and 20 in all. A shortcut that skips multiplying by the scale's zeros would differ here, since
  // 0 times infinity or NaN is NaN.
  for (float special : {inf, -inf, nan}) {
    for (int at : {0, 2, 5, 9, 14}) {
      Math::Matrix4x4 odd = Math::RotationMatrixZ(-71.0f);
      odd.m[at] = special;
      parents.push_back(odd);
    }
  }
  SmartPtr<Sprite> animated = MakeSprite({Strip(1, 1.0f)});
  SmartPtr<Sprite> empty = MakeSprite({});
  for (Sprite* sprite : {animated.Get(), empty.Get()}) {
    for (std::size_t p = 0; p < parents.size(); ++p) {
      for (int flips = 0; flips < 4; ++flips) {
        sprite->SetFlipHorizontal((flips & 1) != 0);
        sprite->SetFlipVertical((flips & 2) != 0);
        sprite->SetWorldTransformation(parents[p]);
        float sx = sprite == animated.Get() ? 32.0f : 0.0f;
        float sy = sprite == animated.Get() ? 16.0f : 0.0f;
        // For the sprite without an animation the size is 0, and negating it gives -0.0, which the
        // byte comparison tells apart from 0.0.
        if (flips & 1) sx = -sx;
        if (flips & 2) sy = -sy;
        const Math::Matrix4x4 expected = parents[p] * Math::ScaleMatrix(sx, sy, 1.0f);
        const Math::Matrix4x4 actual = sprite->GetQuadMatrix();
        EXPECT_EQ(std::memcmp(actual.m, expected.m, sizeof expected.m), 0) << "parent " << p << ", flips " << flips;
        // The world box handed out is that matrix's image of the local box.
        Engine::BoundingVolume reference = sprite->GetBoundingVolume();
        reference.Transform(expected);
        Math::BoundingBox world;
        sprite->GetWorldBoundingVolume(world);
        EXPECT_EQ(std::memcmp(world.corners, reference.GetBox().corners, sizeof world.corners), 0)
            << "parent " << p << ", flips " << flips;
      }
    }
  }
}

// ---- Streams ------------------------------------------------------------------

std::vector<std::uint8_t> SpriteBytes(Sprite& sprite) {
  Core::MemoryFile file;
  // WriteObject is the counterpart of ReadObjectAs, which creates a new sprite. The index test
  // below uses Save and Load instead, which work on a sprite that already exists.
  file.WriteObject(&sprite);
  return file.Bytes();
}

TEST(SpriteStream, RoundTripsPlaybackState) {
  SmartPtr<SpriteAnimation> a = Strip(3, 0.2f);
  a->SetName("a");
  a->SetLoopStartingFrame(1);
  SmartPtr<Sprite> sprite = MakeSprite({a, Strip(2, 0.3f)});
  sprite->SetCurrentAnimationIndex(0, true);
  // Set after the animation, because choosing an animation can move the frame. Play then keeps
  // frame 2, since the sprite has not reached its end.
  sprite->SetCurrentFrameIndex(2, true);
  sprite->SetFlipVertical(true);
  sprite->SetAnimationSpeed(1.5f);
  sprite->Play(true);
  const std::vector<std::uint8_t> bytes = SpriteBytes(*sprite);

  Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  SmartPtr<Sprite> copy = in.ReadObjectAs<Sprite>();
  ASSERT_TRUE(copy);
  ASSERT_FALSE(in.Failed());
  ASSERT_EQ(copy->GetAnimationsCount(), 2u);
  EXPECT_EQ(copy->GetAnimation(0)->GetName(), "a");
  EXPECT_EQ(copy->GetAnimation(0)->GetLoopStartingFrame(), 1u);
  // The ending frame was never set, so this is the default, the last of three frames.
  EXPECT_EQ(copy->GetAnimation(0)->GetLoopEndingFrame(), 2u);
  EXPECT_FLOAT_EQ(copy->GetAnimation(1)->GetFrame(1)->delay, 0.3f);
  EXPECT_EQ(copy->GetCurrentFrameIndex(), 2u);
  EXPECT_TRUE(copy->GetFlipVertical());
  EXPECT_TRUE(copy->IsPlaying());
  EXPECT_FLOAT_EQ(copy->GetAnimationSpeed(), 1.5f);
}

// Offsets of the sprite record's fields in a stream of one sprite with one
// animation: the tail after the animation holds colour, opacity, timer,
// speed (16 + 12 bytes), then frame and animation index, then six flags.
constexpr std::size_t kTail = 16 + 12 + 8 + 6;

// Writes the lowest byte first, so 3 becomes 03 00 00 00. The four bytes from at must already
// exist; the vector is not grown.
void PutU32At(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(SpriteStream, RefusesIndicesOutOfRange) {
  SmartPtr<SpriteAnimation> strip = Strip(3, 0.2f);
  SmartPtr<Sprite> sprite = MakeSprite({strip});
  Core::MemoryFile body;
  sprite->Save(body);
  const std::vector<std::uint8_t> good = body.Bytes();
  // Skipping 28 bytes of colour, opacity, timer and speed leaves the two indices and six flags, so
  // the frame index starts 14 bytes before the end.
  const std::size_t frameAt = good.size() - kTail + 28;
  const std::size_t animationAt = frameAt + 4;

  // The animation's fields sit before the sprite's tail: its loop words are
  // followed by the frame width and height (16 bytes before the tail).
  const std::size_t loopStartAt = good.size() - kTail - 16;
  const std::size_t loopEndAt = loopStartAt + 4;

  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // The frame and loop end values are the first ones past three frames. Animation index 2 is out
  // of range even when the target's own animation is counted with the loaded one. Loop start 3
  // comes after the saved loop end, 2.
  const Case cases[] = {
      {"frame index past the frames", frameAt, 3},
      {"animation index past the list", animationAt, 2},
      {"loop end past the frames", loopEndAt, 3},
      {"loop start after loop end", loopStartAt, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    PutU32At(bytes, c.at, c.value);
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The target starts with one animation of its own, so a refused load can be seen to have added
    // nothing and left the frame at 0.
    SmartPtr<Sprite> target = MakeSprite({Strip(1, 0.1f)});
    target->Load(in);
    EXPECT_TRUE(in.Failed()) << c.what;
    EXPECT_EQ(target->GetAnimationsCount(), 1u) << c.what;
    EXPECT_EQ(target->GetCurrentFrameIndex(), 0u) << c.what;
  }
  // The good bytes load, appending to the animations already there.
  Core::MemoryFile in(good.data(), static_cast<std::uint32_t>(good.size()));
  SmartPtr<Sprite> target = MakeSprite({Strip(1, 0.1f)});
  target->Load(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(target->GetAnimationsCount(), 2u);
}

TEST(SpriteStream, TextureNamesMustBeBareFileNames) {
  const struct {
    const char* name;
    bool bare;
  } cases[] = {{"hero.png", true},       {"", true},        {"..", false},         {"../hero.png", false},
               {"a\\..\\b.png", false}, {"/etc/x", false}, {"C:hero.png", false}, {"sub/hero.png", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpriteAnimation::IsBareFileName(c.name), c.bare) << c.name;
    if (c.bare) continue;
    // An animation naming such a texture is refused on load.
    Core::MemoryFile out;
    // A hand-written animation record: frame count, then column, row and delay, the two names, the
    // loop range and the cell size. All but the texture name is valid, so the name alone causes
    // the refusal.
    Core::WriteU32(out, 1);
    Core::WriteU32(out, 0);
    Core::WriteU32(out, 0);
    Core::WriteF32(out, 0.1f);
    out << Core::String("anim") << Core::String(c.name);
    for (std::uint32_t word : {0u, 0u, 32u, 32u}) Core::WriteU32(out, word);
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    SmartPtr<SpriteAnimation> animation = new SpriteAnimation();
    animation->Load(in);
    EXPECT_TRUE(in.Failed()) << c.name;
    // The frame comes before the name in the stream, so it has already been read when the name is
    // refused, and must still not end up in the animation.
    EXPECT_EQ(animation->GetFramesCount(), 0u) << c.name;
  }
}

}  // namespace
