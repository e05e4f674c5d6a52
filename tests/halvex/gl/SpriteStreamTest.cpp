// Sprites, animations and texts with real pictures and fonts (a GL window
// for the textures): animations cut from a picture file, sprites and texts
// through the object stream, and the streams that must be refused while the
// object stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Internal_EngineSet.h"
#include "tests/common/FakeTextureSupport.h"
#include "tests/common/GlTestSupport.h"
#include "tests/halvex/BoxActorSupport.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

using Core::SmartPtr;

// A game folder of its own: Resources\Animations with SPIKES_UP.png (3 x 2
// cells of 32 texels) and WIDE.png (100 x 10), Resources\Fonts\MenuFont.
class SpriteStreamTest : public HalvexTest::GlFixture {
protected:
  void SetUp() override {
    HalvexTest::GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    root_ = folder_.Path();
    std::filesystem::create_directories(root_ + "/Resources/Animations");
    std::filesystem::create_directories(root_ + "/Resources/Fonts/MenuFont");
    ASSERT_TRUE(LeavesTest::WriteSolidPng(root_ + "/Resources/Animations/SPIKES_UP.png", 96, 64, 0xFF0000FFu));
    ASSERT_TRUE(LeavesTest::WriteSolidPng(root_ + "/Resources/Animations/WIDE.png", 100, 10, 0x00FF00FFu));
    ASSERT_TRUE(LeavesTest::WriteSolidPng(root_ + "/Resources/Fonts/MenuFont/MenuFont.png", 64, 64, 0xFFFFFFFFu));
    LeavesTest::WriteBytes(root_ + "/Resources/Fonts/MenuFont/MenuFont.fbf",
                           LeavesTest::FbfBytes(LeavesTest::SampleMetrics()));
    Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(root_));
    Engine::FontCache::SetInstance(&fonts_);
    Collision2D::CollisionLayer::SetLayerCounter(0);
    Halvex::GameObject::ResetIDCounter();
    Halvex::Internal::Engines() = {&collision_, nullptr, nullptr, nullptr, nullptr};
  }
  void TearDown() override {
    Halvex::Internal::Engines() = {};
    Engine::FontCache::SetInstance(nullptr);
    fonts_.Clear();
    Halvex::Game::SetDirectoryForTesting("");
    HalvexTest::GlFixture::TearDown();
  }

  Core::String Animations(const char* file) const {
    return Core::ToCoreString(root_) + "\\Resources\\Animations\\" + file;
  }
  SmartPtr<Halvex::SpriteAnimation> Spikes() const {
    SmartPtr<Halvex::SpriteAnimation> animation =
        new Halvex::SpriteAnimation(Animations("SPIKES_UP.png"), 3, 2, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 3.0f});
    animation->SetName("SPIKES_UP");
    return animation;
  }
  SmartPtr<Halvex::Sprite> TwoAnimationSprite() const {
    SmartPtr<Halvex::SpriteAnimation> wide =
        new Halvex::SpriteAnimation(Animations("WIDE.png"), 3, 1, {0.1f, 0.1f, 0.1f});
    wide->SetName("WIDE");
    return new Halvex::Sprite({Spikes(), wide});
  }

  static std::vector<std::uint8_t> Stream(Core::Object* object) {
    Core::MemoryFile out;
    out.WriteObject(object);
    return out.Bytes();
  }
  template <class T>
  static SmartPtr<T> Read(const std::vector<std::uint8_t>& bytes, bool* failed = nullptr) {
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SmartPtr<T> object = in.ReadObjectAs<T>();
    if (failed) *failed = in.Failed();
    return object;
  }

  LeavesTest::TempFolder folder_;
  std::string root_;
  Engine::FontCache fonts_;
  Collision2D::CollisionEngine collision_;
};

TEST_F(SpriteStreamTest, PictureIsCutIntoTheGridItsDelaysAsk) {
  SmartPtr<Halvex::SpriteAnimation> spikes = Spikes();
  ASSERT_EQ(spikes->GetFramesCount(), 6u);
  EXPECT_EQ(spikes->GetFrameWidth(), 32);
  EXPECT_EQ(spikes->GetFrameHeight(), 32);
  EXPECT_EQ(spikes->GetFrameDelay(5), 3.0f);
  EXPECT_EQ(spikes->GetFrames()[5].column, 2);
  EXPECT_EQ(spikes->GetFrames()[5].row, 1);
  EXPECT_EQ(Core::GetFileName(spikes->GetPictureName()), "SPIKES_UP.png");

  SmartPtr<Halvex::SpriteAnimation> four =
      new Halvex::SpriteAnimation(Animations("SPIKES_UP.png"), 3, 2, {0.1f, 0.1f, 0.1f, 0.1f});
  ASSERT_EQ(four->GetFramesCount(), 4u);
  EXPECT_EQ(four->GetFrames()[3].column, 0);
  EXPECT_EQ(four->GetFrames()[3].row, 1);

  SmartPtr<Halvex::SpriteAnimation> wide =
      new Halvex::SpriteAnimation(Animations("WIDE.png"), 3, 1, {0.1f, 0.1f, 0.1f});
  EXPECT_EQ(wide->GetFrameWidth(), 33);
}

TEST_F(SpriteStreamTest, SpriteRoundTripKeepsItsAnimationState) {
  const struct {
    const char* what;
    bool playing, paused;
  } cases[] = {{"playing", true, false}, {"paused", false, true}, {"stopped", false, false}};
  for (const auto& c : cases) {
    SmartPtr<Halvex::Sprite> sprite = TwoAnimationSprite();
    sprite->SetName("spikes");
    sprite->SetPosition(12, 34);
    sprite->SetCurrentAnimationIndex(1, true);
    sprite->SetCurrentFrameIndex(2, true);
    sprite->SetFlipHorizontal(true);
    sprite->SetLoop(false);
    sprite->SetAnimationSpeed(1.5f);
    sprite->SetHUDObject(true);
    sprite->SetCollisionActorIndex(-1);
    sprite->SetVisibleCollisionData(true);
    sprite->SetCollisionDataColor({0.25f, 0.5f, 0.75f, 1.0f});
    if (c.playing) sprite->Play(true);
    if (c.paused) sprite->Pause();
    // Part of a frame's delay spent (0.04 s at speed 1.5 of 0.1): the loaded
    // sprite changes frame when this one would, not a whole delay later.
    sprite->GetEngineSprite()->Update(0.04f);
    const float timer = sprite->GetEngineSprite()->GetFrameTimer();
    EXPECT_EQ(timer > 0.0f, c.playing) << c.what;

    bool failed = true;
    SmartPtr<Halvex::Sprite> loaded = Read<Halvex::Sprite>(Stream(sprite.Get()), &failed);
    ASSERT_FALSE(failed) << c.what;
    ASSERT_TRUE(loaded) << c.what;
    ASSERT_NE(loaded->GetEngineSprite(), nullptr);
    EXPECT_EQ(loaded->GetEngineSprite()->GetParent(), loaded->GetNode());
    EXPECT_EQ(loaded->GetName(), "spikes");
    EXPECT_EQ(loaded->GetPosition(), Math::Vector2D(12, 34));
    EXPECT_EQ(loaded->GetAnimationsCount(), 2u);
    EXPECT_EQ(loaded->GetCurrentAnimationName(), "WIDE");
    EXPECT_EQ(loaded->GetCurrentFrameIndex(), 2u);
    EXPECT_EQ(loaded->GetEngineSprite()->GetFrameTimer(), timer) << c.what;
    EXPECT_EQ(loaded->GetFrameDelay(0, 5), 3.0f);
    EXPECT_EQ(loaded->GetFrameWidth(1), 33);
    EXPECT_TRUE(loaded->GetFlipHorizontal());
    EXPECT_FALSE(loaded->GetLoop());
    EXPECT_EQ(loaded->GetAnimationSpeed(), 1.5f);
    EXPECT_TRUE(loaded->IsHUDObject());
    EXPECT_EQ(loaded->IsPlaying(), c.playing) << c.what;
    EXPECT_EQ(loaded->IsPaused(), c.paused) << c.what;
    EXPECT_TRUE(loaded->GetVisibleCollisionData());
    EXPECT_EQ(loaded->GetCollisionDataColor().b, 0.75f);
  }
}

TEST_F(SpriteStreamTest, LoadedSpriteFindsItsActorAgain) {
  HalvexTest::BoxActor box;
  // A saved game's collision engine comes back first; the sprite then owns
  // the dynamic object its collision id names and attaches the actor.
  const std::uint8_t layer = static_cast<std::uint8_t>(collision_.CreateLayer());
  collision_.SetLayerPartition(layer, Math::Vector2D(-200, -200), 400, 400, 50);
  SmartPtr<Halvex::Sprite> sprite = TwoAnimationSprite();
  auto* dynamic = new Collision2D::DynamicObject();
  sprite->AddCollision(dynamic, layer);
  sprite->SetCollisionActorIndex(0);
  const std::vector<std::uint8_t> bytes = Stream(sprite.Get());
  dynamic->collisionActor = nullptr;
  dynamic->SetOwner(0);

  // Without a game there is no actor list: index 0 is past it.
  bool failed = false;
  SmartPtr<Halvex::Sprite> refused = Read<Halvex::Sprite>(bytes, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(dynamic->GetOwner(), 0u);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->GetCollisionId(), 0u);  // releasing it leaves the object alone
  refused.Reset();
  ASSERT_EQ(sprite->GetCollisionObject(), dynamic);
  // Without the actor index the same record loads and takes the object.
  sprite->SetCollisionActorIndex(-1);
  SmartPtr<Halvex::Sprite> loaded = Read<Halvex::Sprite>(Stream(sprite.Get()), &failed);
  ASSERT_FALSE(failed);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetCollisionObject(), dynamic);
  EXPECT_EQ(dynamic->GetOwner(), reinterpret_cast<Collision2D::OwnerValue>(
                                     static_cast<Halvex::GameObject*>(loaded.Get())));
  loaded->RemoveCollision();
  sprite->RemoveCollision();
}

// Bytes of a record with one field changed: the field is found by writing
// the record twice with two values of it.
std::size_t FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST_F(SpriteStreamTest, BadSpriteStreamsAreRefusedAndChangeNothing) {
  SmartPtr<Halvex::Sprite> sprite = TwoAnimationSprite();
  sprite->SetName("good");
  const std::vector<std::uint8_t> good = Stream(sprite.Get());

  std::vector<std::vector<std::uint8_t>> bad;
  // The current animation index past the list.
  {
    sprite->SetCurrentAnimationIndex(1, true);
    const std::vector<std::uint8_t> other = Stream(sprite.Get());
    sprite->SetCurrentAnimationIndex(0, true);
    std::vector<std::uint8_t> bytes = good;
    bytes[FirstDifference(good, other)] = 2;
    bad.push_back(bytes);
  }
  // A frame index past the current animation's frames.
  {
    sprite->SetCurrentFrameIndex(3, true);
    const std::vector<std::uint8_t> other = Stream(sprite.Get());
    sprite->SetCurrentFrameIndex(0, true);
    std::vector<std::uint8_t> bytes = good;
    bytes[FirstDifference(good, other)] = 6;
    bad.push_back(bytes);
  }
  // Picture names: missing from the folder, a path, a parent step; the
  // name's length stays the same so the record keeps its shape.
  for (const char* name : {"SPIKES_XX.png", "../KES_UP.png", "a\\IKES_UP.png", "a/PIKES_UP.png"}) {
    std::vector<std::uint8_t> bytes = good;
    const std::string needle = "SPIKES_UP.png";
    auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    ASSERT_NE(at, bytes.end());
    std::copy(name, name + needle.size(), at);
    bad.push_back(bytes);
  }
  // The animation count larger than the bytes left, and every truncation.
  {
    std::vector<std::uint8_t> bytes = good;
    // The count follows the game-object part; find it by its value 2 after
    // the record's name.
    const std::string needle = "good";
    auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    ASSERT_NE(at, bytes.end());
    // name, 3 + 1 + 4 floats, 1 byte, 3 floats, 3 words, 4 + 1 bytes, empty
    // script name (4), 2 bytes: then the count.
    const std::size_t count = static_cast<std::size_t>(at - bytes.begin()) + 4 + 28 + 1 + 12 + 12 + 5 + 4 + 2;
    ASSERT_EQ(bytes[count], 2u);
    bytes[count + 3] = 0x40;
    bad.push_back(bytes);
  }
  for (std::size_t cut = 1; cut < good.size(); cut += 7) {
    bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() - cut));
  }

  SmartPtr<Halvex::Sprite> target = TwoAnimationSprite();
  target->SetName("kept");
  target->SetPosition(5, 6);
  target->SetCurrentFrameIndex(4, true);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    // Straight into an existing sprite: it must stay as it was.
    Core::MemoryFile in(bad[i].data(), static_cast<std::uint32_t>(bad[i].size()));
    Core::SmartPtr<Core::Object> read = in.ReadObject();
    EXPECT_TRUE(in.Failed()) << "stream " << i;
    // Skip the object header (presence, class name, id) to reach the record.
    const std::size_t header = 1 + 4 + std::string("Halvex::Sprite").size() + 4;
    if (bad[i].size() > header) {
      std::vector<std::uint8_t> record(bad[i].begin() + static_cast<std::ptrdiff_t>(header), bad[i].end());
      Core::MemoryFile body(record.data(), static_cast<std::uint32_t>(record.size()));
      target->Load(body);
      EXPECT_TRUE(body.Failed()) << "stream " << i;
    }
    EXPECT_EQ(target->GetName(), "kept") << "stream " << i;
    EXPECT_EQ(target->GetPosition(), Math::Vector2D(5, 6)) << "stream " << i;
    EXPECT_EQ(target->GetCurrentFrameIndex(), 4u) << "stream " << i;
    EXPECT_EQ(target->GetAnimationsCount(), 2u) << "stream " << i;
  }
  // The good stream read the same way does load.
  const std::size_t header = 1 + 4 + std::string("Halvex::Sprite").size() + 4;
  std::vector<std::uint8_t> record(good.begin() + static_cast<std::ptrdiff_t>(header), good.end());
  Core::MemoryFile body(record.data(), static_cast<std::uint32_t>(record.size()));
  target->Load(body);
  EXPECT_FALSE(body.Failed());
  EXPECT_EQ(target->GetName(), "good");
}

TEST_F(SpriteStreamTest, TextKeepsItsFontNameAndHudFlag) {
  const Core::String path = Halvex::Text::FontPath("MenuFont");
  EXPECT_EQ(path, Core::ToCoreString(root_) + "\\Resources\\Fonts\\MenuFont\\MenuFont");
  SmartPtr<Halvex::Text> text = new Halvex::Text("Play", path);
  ASSERT_TRUE(text->GetEngineText()->GetFont());
  EXPECT_TRUE(text->GetEngineText()->GetFont()->IsLoaded());
  EXPECT_EQ(text->GetEngineText()->GetParent(), text->GetNode());
  EXPECT_EQ(text->GetFontName(), "MenuFont");
  text->SetHUDObject(true);
  text->SetVisible(false);
  const std::vector<std::uint8_t> bytes = Stream(text.Get());
  const std::string needle = "MenuFont";
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()), bytes.end());
  const std::string folder = root_;
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), folder.begin(), folder.end()), bytes.end());

  bool failed = true;
  SmartPtr<Halvex::Text> loaded = Read<Halvex::Text>(bytes, &failed);
  ASSERT_FALSE(failed);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetText(), "Play");
  EXPECT_TRUE(loaded->IsHUDObject());
  EXPECT_FALSE(loaded->GetEngineText()->GetVisible());
  // The same path from the cache: one shared font.
  EXPECT_EQ(loaded->GetEngineText()->GetFont().Get(), text->GetEngineText()->GetFont().Get());
  EXPECT_EQ(fonts_.Size(), 1u);

  // Font names a stream must not get away with, and a clone.
  for (const char* name : {"NoneFont", "..\\Font", "a/b/Font", ""}) {
    SmartPtr<Halvex::Text> other = new Halvex::Text("Play", path);
    other->SetName("x");
    std::vector<std::uint8_t> changed = Stream(other.Get());
    auto at = std::search(changed.begin(), changed.end(), needle.begin(), needle.end());
    ASSERT_NE(at, changed.end());
    const std::size_t offset = static_cast<std::size_t>(at - changed.begin()) - 4;
    std::vector<std::uint8_t> bytesOut(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(offset));
    const std::uint32_t length = static_cast<std::uint32_t>(std::string(name).size());
    for (int k = 0; k < 4; ++k) bytesOut.push_back(static_cast<std::uint8_t>(length >> (8 * k)));
    bytesOut.insert(bytesOut.end(), name, name + length);
    bytesOut.insert(bytesOut.end(), at + static_cast<std::ptrdiff_t>(needle.size()), changed.end());
    SmartPtr<Halvex::Text> refused = Read<Halvex::Text>(bytesOut, &failed);
    EXPECT_TRUE(failed) << name;
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetText(), "") << name;
    EXPECT_FALSE(refused->GetEngineText()->GetFont()) << name;
  }
  SmartPtr<Halvex::Text> clone = static_cast<Halvex::Text*>(text->Clone());
  EXPECT_EQ(clone->GetText(), "Play");
  EXPECT_NE(clone->GetEngineText(), text->GetEngineText());
  EXPECT_EQ(clone->GetEngineText()->GetParent(), clone->GetNode());
  EXPECT_EQ(clone->GetFontName(), "MenuFont");
}

// One level: a camera 500 above (100, 50) seen through viewport 0, and two
// sprites, one under the camera and one far away.
class ViewFactory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 1; }
  Halvex::Level* CreateLevel(std::uint32_t) override {
    auto* level = new Halvex::Level();
    auto* layer = new Halvex::Layer(0.0f);
    level->AddLayer(layer);
    auto* camera = new Halvex::Camera(45.0f);
    camera->SetZOrder(500.0f);
    camera->SetPosition(100, 50);
    layer->AddGameObject(camera);
    auto* viewport = new Halvex::Viewport(0, 0, 640, 480);
    viewport->SetCamera(camera);
    level->AddViewport(viewport);
    for (float x : {100.0f, 50000.0f}) {
      SmartPtr<Halvex::SpriteAnimation> strip =
          new Halvex::SpriteAnimation(new HalvexTest::FakeTexture(32, 32, "dot.png"), 1, 1, {0.1f});
      auto* sprite = new Halvex::Sprite({strip});
      sprite->SetPosition(x, 50);
      layer->AddGameObject(sprite);
      sprites.push_back(sprite);
    }
    return level;
  }
  void Reset() override {}
  bool GetLevelIndex(const Core::String&, std::uint32_t&) override { return false; }
  std::vector<SmartPtr<Halvex::Sprite>> sprites;
};

class ViewGame : public Halvex::Game {
public:
  explicit ViewGame(Halvex::LevelFactory* factory) : Game(factory, Settings(), 0) {}
  static Engine::ApplicationSettings Settings() {
    Engine::ApplicationSettings settings;
    settings.width = 160;
    settings.height = 120;
    return settings;
  }
};

TEST(SpriteViewport, InViewportByIndexOfTheCurrentLevel) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  SmartPtr<ViewFactory> factory = new ViewFactory();
  SmartPtr<ViewGame> game = new ViewGame(factory.Get());
  game->RunFrame();  // builds the level
  game->Update(1.0f / 60.0f);  // files the objects and brings the nodes up to date
  game->Update(1.0f / 60.0f);
  ASSERT_EQ(factory->sprites.size(), 2u);
  Halvex::Sprite* near = factory->sprites[0].Get();
  Halvex::Sprite* far = factory->sprites[1].Get();
  EXPECT_TRUE(near->IsInViewport(0u));
  EXPECT_TRUE(near->IsInViewport(game->GetCurrentLevel()->GetViewport(0u)));
  EXPECT_FALSE(far->IsInViewport(0u));
  EXPECT_FALSE(near->IsInViewport(1u));  // no such viewport
  factory->sprites.clear();
  game->Shutdown();
}

}  // namespace
