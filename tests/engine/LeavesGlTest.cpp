/*
 * Draws sprites and text into a real GL window and checks the pixels read back, checks which
 * sprites reach the render queue, and loads bitmap fonts from files written for the purpose. The
 * fixture builds a scene, a camera hung in a transformation group and a viewport that clears to
 * blue; Frame() updates, renders and reads back. The culling tests need a rendered frame first,
 * because they then call RenderSelf() by hand and compare the queue with the frustum that frame
 * left behind. The font tests put their .fbf and .png files in the fixture's temporary folder.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_Text.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "pal/PAL_System.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_IRenderer.h"
#include "tests/common/GlTestSupport.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

using Core::SmartPtr;

constexpr int kWidth = HalvexTest::kGlWidth;
constexpr int kHeight = HalvexTest::kGlHeight;
// Matches the clear colour given to the viewport in SetUp(), so a pixel of this value was not
// drawn over.
constexpr std::uint32_t kBlue = 0x0000FF;

// The shared GL window with a scene graph and a camera 100 units in front of
// the origin, looking at it.
class LeavesGl : public HalvexTest::GlFixture {
protected:
  void SetUp() override {
    GlFixture::SetUp();
    // A skip or fatal failure in the base SetUp() returns from that function alone, so it has to
    // be checked here before renderer_ is used.
    if (IsSkipped() || HasFatalFailure()) return;
    scene_ = std::make_unique<Engine::SceneGraph>(renderer_.Get());
    // The camera is placed by its parent group, so a test that wants another viewpoint changes the
    // group's transformation.
    SmartPtr<Engine::TransformationGroup> eye = new Engine::TransformationGroup();
    eye->SetTransformation(Math::TranslationMatrix(0, 0, 100));
    camera_ = new Engine::Camera(90.0f, 0.1f, 10000.0f);
    eye->AddChild(camera_.Get());
    scene_->AddChild(eye.Get());
    viewport_ = new Engine::Viewport(0, 0, kWidth, kHeight);
    viewport_->SetClearColor(Math::Color(0, 0, 1, 1));
  }
  // The scene was built on a raw pointer to the renderer, so the scene and its nodes are let go
  // before the base class tears down.
  void TearDown() override {
    viewport_.Reset();
    camera_.Reset();
    scene_.reset();
    GlFixture::TearDown();
  }

  // One frame; the pixels, rows from the bottom.
  std::vector<std::uint8_t> Frame() {
    // The update comes first so that transformations set since the last frame are in the world
    // matrices when the viewport is drawn.
    scene_->UpdateScene(0.0f);
    scene_->SetViewportCount(1);
    scene_->SetViewportIndex(0);
    scene_->RenderViewport(camera_, viewport_);
    return ReadBack();
  }
  // The scene holds the group as well, so a caller may drop the returned pointer without removing
  // the group.
  SmartPtr<Engine::TransformationGroup> Holder(float x, float y) {
    SmartPtr<Engine::TransformationGroup> group = new Engine::TransformationGroup();
    group->SetTransformation(Math::TranslationMatrix(x, y, 0));
    scene_->AddChild(group.Get());
    return group;
  }

  LeavesTest::TempFolder folder_;
  std::unique_ptr<Engine::SceneGraph> scene_;
  SmartPtr<Engine::Camera> camera_;
  SmartPtr<Engine::Viewport> viewport_;
};

TEST_F(LeavesGl, SpriteDrawsItsCellAndCullsOutsideTheView) {
  // A 4 x 2 picture: left half red, right half green; frames are 2 x 2.
  const std::string picture = folder_.Path("cells.png");
  {
    // RGBA32 means the bytes R, G, B, A in memory whatever the byte order of the machine, which is
    // why the texel is copied as four bytes and not written as one integer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < 2; ++y) {
      // The pitch counts bytes and the pointer steps in 32-bit texels, hence the division: a pitch
      // of 16 puts row 1 four elements in.
      auto* row = static_cast<std::uint32_t*>(surface->pixels) + y * surface->pitch / 4;
      for (int x = 0; x < 4; ++x) {
        const std::uint8_t px[4] = {static_cast<std::uint8_t>(x < 2 ? 255 : 0),
                                    static_cast<std::uint8_t>(x < 2 ? 0 : 255), 0, 255};
        std::memcpy(&row[x], px, 4);
      }
    }
    ASSERT_EQ(SDL_SaveBMP(surface, (picture + ".bmp").c_str()), 0);
    SDL_FreeSurface(surface);
  }
  SmartPtr<Renderer::ITexture> texture = Renderer::GetTexture(Core::ToCoreString(picture + ".bmp"), false);
  // The second frame is one cell to the right of the first, in the green half of the picture.
  std::vector<Engine::SpriteFrame> frames = {{0, 0, 1.0f}, {1, 0, 1.0f}};
  SmartPtr<Engine::SpriteAnimation> strip = new Engine::SpriteAnimation(texture, 2, 2, frames);
  SmartPtr<Engine::Sprite> sprite = new Engine::Sprite({strip});
  // Frame size 2: scale the holder so the quad covers most of the view.
  SmartPtr<Engine::TransformationGroup> holder = new Engine::TransformationGroup();
  // The 2-unit frame becomes 80 units wide and high, which covers the centre pixel but leaves the
  // corner at (2, 2) in the clear colour.
  holder->SetTransformation(Math::ScaleMatrix(40, 40, 1));
  scene_->AddChild(holder.Get());
  holder->AddChild(sprite.Get());

  std::vector<std::uint8_t> rgb = Frame();
  EXPECT_EQ(PixelAt(rgb, kWidth / 2, kHeight / 2), 0xFF0000u);
  EXPECT_EQ(PixelAt(rgb, 2, 2), kBlue);
  sprite->SetCurrentFrameIndex(1, true);
  rgb = Frame();
  EXPECT_EQ(PixelAt(rgb, kWidth / 2, kHeight / 2), 0x00FF00u);

  // Culling reads the frustum of the last rendered viewport.
  Engine::RenderQueue& queue = scene_->GetRenderQueue();
  struct Case {
    float x;
    bool hud;
    std::size_t items;
  };
  // At x = 0 the sprite is in view and gives one item; at 5000 it is culled, unless it is a HUD
  // object, which skips the test.
  for (const Case& c : {Case{0, false, 1}, Case{5000, false, 0}, Case{5000, true, 1}}) {
    // Items left from the frame or from the previous case would be counted again.
    queue.Clear();
    holder->SetTransformation(Math::TranslationMatrix(c.x, 0, 0) * Math::ScaleMatrix(40, 40, 1));
    sprite->hudObject = c.hud;
    // Carries the holder's new matrix down to the sprite. No viewport is rendered here, so the
    // frustum stays that of the last Frame().
    scene_->UpdateScene(0.0f);
    sprite->RenderSelf();
    EXPECT_EQ(queue.GetSortedItems().size() + queue.GetOverlayItems().size(), c.items) << c.x << c.hud;
  }
  queue.Clear();
  sprite->hudObject = 0;
}

TEST_F(LeavesGl, SpritesAreCulledExactlyWhenTheirBoxIsOutsideTheView) {
  // Sprites of many sizes, turned, flipped, scaled and moved about the
  // edges of the view and beyond, some HUD objects, some with a local box
  // of their own: each submits its item exactly when it is a HUD object or
  // the view's frustum does not find its world box OUTSIDE, and that box is
  // its quad matrix times its local box.
  SmartPtr<Engine::SpriteAnimation> strip =
      new Engine::SpriteAnimation(new LeavesTest::SizedTexture(64, 64), 16, 16, {{0, 0, 1.0f}});
  std::vector<SmartPtr<Engine::Sprite>> sprites;
  std::vector<SmartPtr<Engine::TransformationGroup>> holders;
  std::uint32_t seed = 3;
  // A linear congruential generator with a fixed seed, so the sequence of draws repeats from run
  // to run. The top 24 bits fit a float exactly and give a fraction from 0 up to but not including
  // 1: a value of 2^23 is 0.5, which next(-260, 260) turns into 0.
  const auto next = [&seed](float low, float high) {
    seed = seed * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  // Lies off the centre and has depth, unlike a box that is symmetric about the sprite's origin.
  Math::BoundingBox ownBox;
  ownBox.SetExtents(Math::Vector3D(-2.0f, -0.25f, -3.0f), Math::Vector3D(0.5f, 1.5f, 1.0f));
  Math::BoundingBox skewedBox = ownBox;  // not laid out as SetExtents lays it out
  // The same eight points in another order, to catch code that relies on which corner stands at
  // which index.
  std::swap(skewedBox.corners[1], skewedBox.corners[2]);
  for (int i = 0; i < 400; ++i) {
    SmartPtr<Engine::TransformationGroup> holder = new Engine::TransformationGroup();
    const float size = next(0.05f, 6.0f);
    // Every holder lies in front of the first viewpoint at z = 100, while the second at z = 60 can
    // leave some behind the camera.
    holder->SetTransformation(Math::TranslationMatrix(next(-260.0f, 260.0f), next(-200.0f, 200.0f), next(-150.0f, 99.0f)) *
                              Math::RotationMatrixZ(next(0.0f, 360.0f)) * Math::ScaleMatrix(size, size, next(0.5f, 4.0f)));
    SmartPtr<Engine::Sprite> sprite = new Engine::Sprite({strip});
    // The divisors 3, 5, 17, 11 and 13 share no factor, so the variations combine in changing ways
    // over the 400 sprites. Where both box conditions hold, as at i = 279, the later SetBox() wins
    // and the skewed box is used.
    sprite->SetFlipHorizontal(i % 3 == 1);
    sprite->SetFlipVertical(i % 5 == 2);
    sprite->hudObject = i % 17 == 0;
    if (i % 11 == 4) sprite->GetBoundingVolume().SetBox(ownBox);
    if (i % 13 == 6) sprite->GetBoundingVolume().SetBox(skewedBox);
    scene_->AddChild(holder.Get());
    holder->AddChild(sprite.Get());
    holders.push_back(holder);
    sprites.push_back(sprite);
  }
  // The same sprites seen from a second place: what the culling keeps of
  // the first frustum must not decide the second.
  auto* eye = static_cast<Engine::TransformationGroup*>(camera_->GetParent());
  for (const Math::Vector3D place : {Math::Vector3D(0, 0, 100), Math::Vector3D(150, -90, 60)}) {
    eye->SetTransformation(Math::TranslationMatrix(place.x, place.y, place.z));
    // Called for its effects, not its pixels: it updates the world matrices and sets the frustum
    // for this viewpoint.
    Frame();
    Engine::RenderQueue& queue = scene_->GetRenderQueue();
    const Math::Frustum& frustum = scene_->GetFrustum();
    int culled = 0, kept = 0;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      Engine::Sprite& sprite = *sprites[i];
      // Emptied before each sprite so that the count below belongs to that sprite alone.
      queue.Clear();
      sprite.RenderSelf();
      const std::size_t items = queue.GetSortedItems().size() + queue.GetOverlayItems().size();
      if (sprite.hudObject) {
        EXPECT_EQ(items, 1u) << i;
        continue;
      }
      // Works on a copy, so the expected world box is computed without touching the one the sprite
      // used for culling.
      Engine::BoundingVolume expected = sprite.GetBoundingVolume();
      expected.Transform(sprite.GetQuadMatrix());
      const Math::BoundingBox& box = sprite.GetBoundingVolume().GetBox();
      // Compares bytes, so even a difference in the last bit of a coordinate fails; a tolerance
      // would hide it.
      EXPECT_EQ(std::memcmp(box.corners, expected.GetBox().corners, sizeof box.corners), 0) << i;
      const bool outside = frustum.Classify(box) == Math::OUTSIDE;
      EXPECT_EQ(items, outside ? 0u : 1u) << i << " seen from " << place.x;
      culled += outside;
      kept += !outside;
    }
    queue.Clear();
    // Of the 400 sprites 24 are HUD objects, which leaves 376 to count. Needing more than 40 on
    // both sides keeps the test from passing when nearly all are culled or nearly all kept.
    EXPECT_GT(culled, 40) << place.x;
    EXPECT_GT(kept, 40) << place.x;
  }
}

TEST_F(LeavesGl, TextDrawsGlyphQuadsInItsColour) {
  Engine::FontMetrics metrics = LeavesTest::SampleMetrics();
  metrics.header[3] = 60;  // cell size
  const std::string base = folder_.Path("Face");
  LeavesTest::WriteBytes(base + ".fbf", LeavesTest::FbfBytes(metrics));
  // A white picture leaves the text colour as the colour of the glyph's pixels.
  ASSERT_TRUE(LeavesTest::WriteSolidPng(base + ".png", 8, 8, 0xFFFFFFFF));
  SmartPtr<Engine::BitmapFont> font = new Engine::BitmapFont(Core::ToCoreString(base));
  ASSERT_TRUE(font->IsLoaded());
  EXPECT_EQ(font->GetCellSize(), 60);

  // The sample metrics have a cell size of 25; the 60 set above leaves ample room around the point
  // sampled ten pixels from the centre.
  SmartPtr<Engine::Text> text = new Engine::Text("A", false);
  text->SetFont(font);
  text->SetColor(Math::Color(0, 1, 0, 1));
  SmartPtr<Engine::TransformationGroup> holder = Holder(0, 0);
  holder->AddChild(text.Get());
  std::vector<std::uint8_t> rgb = Frame();
  // The glyph's quad spans (0, 0) to (60, 60): up and right of the centre.
  EXPECT_EQ(PixelAt(rgb, kWidth / 2 + 10, kHeight / 2 + 10), 0x00FF00u);
  EXPECT_EQ(PixelAt(rgb, kWidth / 2 - 10, kHeight / 2 - 10), kBlue);
}

TEST_F(LeavesGl, FontsThatCannotBeReadAreMissingNotFatal) {
  const std::string base = folder_.Path("Bad");
  const std::vector<std::uint8_t> good = LeavesTest::FbfBytes(LeavesTest::SampleMetrics());
  ASSERT_TRUE(LeavesTest::WriteSolidPng(folder_.Path("Pic.png"), 8, 8, 0xFFFFFFFF));
  struct Case {
    const char* what;
    const char* name;
    std::vector<std::uint8_t> fbf;
    bool picture;
  };
  std::vector<std::uint8_t> huge = good;
  // Byte 3 is the high byte of the little-endian name length, so 5 becomes 0x7F000005, over two
  // thousand million units.
  huge[3] = 0x7F;
  // The 50 bytes of the short file hold the name length (4), the name (10) and the header (32),
  // then end 4 bytes into the first glyph.
  const Case cases[] = {
      {"short file", "Short", std::vector<std::uint8_t>(good.begin(), good.begin() + 50), true},
      {"huge name length", "Huge", huge, true},
      {"no picture", "NoPicture", good, false},
      {"nothing at all", "Nothing", {}, false},
  };
  for (const Case& c : cases) {
    const std::string path = folder_.Path(c.name);
    if (!c.fbf.empty()) LeavesTest::WriteBytes(path + ".fbf", c.fbf);
    // The rename moves the picture away, so it is written afresh at the end of the pass for the
    // next case that needs one.
    if (c.picture) std::rename(folder_.Path("Pic.png").c_str(), (path + ".png").c_str());
    SmartPtr<Engine::BitmapFont> font = new Engine::BitmapFont(Core::ToCoreString(path));
    EXPECT_FALSE(font->IsLoaded()) << c.what;
    EXPECT_EQ(font->GetCellSize(), 0) << c.what;
    // The good metrics give this field 12, so 0 shows that nothing read before the failure is
    // kept, even when the .fbf is whole and just the picture is missing.
    EXPECT_EQ(font->GetGlyph('A').g2, 0) << c.what;
    EXPECT_TRUE(font->GetTexture()) << c.what;  // the loader's visible default
    // Starting from -1 shows that MeasureText() really stores a zero width.
    float width = -1, height = -1;
    font->MeasureText("AB", width, height);
    EXPECT_EQ(width, 0.0f) << c.what;
    if (c.picture) {
      ASSERT_TRUE(LeavesTest::WriteSolidPng(folder_.Path("Pic.png"), 8, 8, 0xFFFFFFFF));
    }
  }
  // The empty name stands for the default font beside the executable.
  SmartPtr<Engine::BitmapFont> fallback = new Engine::BitmapFont("");
  EXPECT_EQ(Core::ToStdString(fallback->GetName()),
            PAL::GetExecutableFolder() + "\\Resources\\Fonts\\DefaultFont\\DefaultFont");
}

TEST_F(LeavesGl, FontCacheMakesEachNameOnce) {
  const std::string base = folder_.Path("Cached");
  LeavesTest::WriteBytes(base + ".fbf", LeavesTest::FbfBytes(LeavesTest::SampleMetrics()));
  ASSERT_TRUE(LeavesTest::WriteSolidPng(base + ".png", 8, 8, 0xFFFFFFFF));
  Engine::FontCache cache;
  SmartPtr<Engine::BitmapFont> first = cache.GetFont(Core::ToCoreString(base));
  // Once made, the font no longer depends on its files.
  std::remove((base + ".fbf").c_str());
  SmartPtr<Engine::BitmapFont> second = cache.GetFont(Core::ToCoreString(base));
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_TRUE(second->IsLoaded());
  // Names are compared byte for byte.
  SmartPtr<Engine::BitmapFont> other = cache.GetFont(Core::ToCoreString(folder_.Path("cached")));
  EXPECT_NE(other.Get(), first.Get());
  EXPECT_EQ(cache.Size(), 2u);
}

}  // namespace
