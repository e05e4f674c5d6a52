// Reads arbitrary bytes as an object stream of the drawable game objects
// (sprites with their animations and debug shapes, texts, circles, lines),
// then updates and saves what came back. Every record that does not hold
// together must fail the stream and leave the object it was read into as
// it was; nothing may crash.
//
// The game folder is a private temporary tree with one animation picture
// ("a.png") and one font ("F"); the textures need no window: the few GL
// entry points a texture upload calls are empty (WindowlessGlSupport.cpp).
//
// A game object's mounts and layer are read as plain references that the
// format leaves to the reader, so leaks of what the reader allocates are
// not reported here.

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "engine/Engine_BitmapFont.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Internal_EngineSet.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

Core::Initializer g_core;

// The creators are reached through the registry only; keep them linked.
const bool g_registered = (Halvex::Sprite::GetRegistration(), Halvex::Text::GetRegistration(),
                           Halvex::Circle::GetRegistration(), Halvex::Line::GetRegistration(),
                           Engine::SpriteAnimation::GetRegistration(), true);

// Only the classes under test (and the animations a sprite holds) may be
// made by name; layers and levels have readers of their own.
class DrawableStream : public Core::MemoryFile {
public:
  using Core::MemoryFile::MemoryFile;
  bool MayCreate(const char* className) const override {
    for (const char* allowed : {"Halvex::Sprite", "Halvex::Text", "Halvex::Circle", "Halvex::Line",
                                "Halvex::GameObject", "Engine::SpriteAnimation"}) {
      if (std::strcmp(className, allowed) == 0) return true;
    }
    return false;
  }
};

LeavesTest::TempFolder* g_folder = nullptr;
Engine::FontCache* g_fonts = nullptr;

void MakeGameFolder() {
  g_folder = new LeavesTest::TempFolder();
  const std::string root = g_folder->Path();
  std::filesystem::create_directories(root + "/Resources/Animations");
  std::filesystem::create_directories(root + "/Resources/Fonts/F");
  LeavesTest::WriteSolidPng(root + "/Resources/Animations/a.png", 8, 4, 0xFF0000FFu);
  LeavesTest::WriteSolidPng(root + "/Resources/Fonts/F/F.png", 16, 16, 0xFFFFFFFFu);
  LeavesTest::WriteBytes(root + "/Resources/Fonts/F/F.fbf", LeavesTest::FbfBytes(LeavesTest::SampleMetrics()));
  Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(root));
  g_fonts = new Engine::FontCache();
  Engine::FontCache::SetInstance(g_fonts);
  Renderer::SetTextureLimitsOverride(Renderer::TextureLimits{true, 4096});
}

// What a refused load must leave alone.
struct Snapshot {
  Core::String name;
  Math::Vector2D position;
  std::uint32_t collisionId;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const Halvex::GameObject& object) {
  return {object.GetName(), object.GetPosition(), object.GetCollisionId()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  MakeGameFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)g_registered;
  if (size > (1u << 16)) return 0;

  // A collision world whose layer 0 slot 1 holds a dynamic object, so a
  // record's collision id may name it.
  Collision2D::CollisionEngine collision;
  const std::uint8_t layer = static_cast<std::uint8_t>(collision.CreateLayer());
  collision.SetLayerPartition(layer, Math::Vector2D(-100, -100), 200, 200, 50);
  const Math::Vector2D origin;
  collision.AddObject(new Collision2D::DynamicObject(), layer, &origin);
  Halvex::Internal::Engines() = {&collision, nullptr, nullptr, nullptr, nullptr};

  {
    DrawableStream file(data, static_cast<std::uint32_t>(size));
    for (int i = 0; i < 4 && !file.Failed(); ++i) {
      __lsan_disable();
      Core::SmartPtr<Halvex::GameObject> object = file.ReadObjectAs<Halvex::GameObject>();
      __lsan_enable();
      if (!object || file.Failed()) break;
      object->InternalUpdate(1.0f / 60.0f);
      Core::MemoryFile out;
      out.WriteObject(object.Get());
      // Whatever was read whole must read back whole. The copy must not
      // take the original's collision object: it is read without engines.
      Halvex::Internal::Engines() = {};
      DrawableStream back(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
      __lsan_disable();
      Core::SmartPtr<Halvex::GameObject> again = back.ReadObjectAs<Halvex::GameObject>();
      __lsan_enable();
      if (!again || back.Failed()) std::abort();
      again.Reset();
      Halvex::Internal::Engines() = {&collision, nullptr, nullptr, nullptr, nullptr};
    }
  }

  // The same bytes as the record of an existing sprite and text: a refused
  // record changes nothing.
  {
    const Core::String picture = Halvex::Game::GetDirectory() + "\\Resources\\Animations\\a.png";
    Core::SmartPtr<Halvex::Sprite> sprite = new Halvex::Sprite(
        {Core::SmartPtr<Halvex::SpriteAnimation>(new Halvex::SpriteAnimation(picture, 2, 1, {0.1f, 0.1f}))});
    sprite->SetName("sprite");
    sprite->SetPosition(1, 2);
    sprite->SetCurrentFrameIndex(1, true);
    const Snapshot before = Take(*sprite);
    const Engine::Sprite* engineSprite = sprite->GetEngineSprite();
    DrawableStream file(data, static_cast<std::uint32_t>(size));
    __lsan_disable();
    sprite->Load(file);
    __lsan_enable();
    if (file.Failed() && (!(Take(*sprite) == before) || sprite->GetEngineSprite() != engineSprite ||
                          sprite->GetCurrentFrameIndex() != 1)) {
      std::abort();
    }
    if (!file.Failed()) sprite->InternalUpdate(1.0f / 60.0f);
  }
  {
    Core::SmartPtr<Halvex::Text> text = new Halvex::Text("kept", Halvex::Text::FontPath("F"));
    text->SetName("text");
    text->SetPosition(3, 4);
    const Snapshot before = Take(*text);
    DrawableStream file(data, static_cast<std::uint32_t>(size));
    __lsan_disable();
    text->Load(file);
    __lsan_enable();
    if (file.Failed() && (!(Take(*text) == before) || text->GetText() != "kept")) std::abort();
  }
  Halvex::Internal::Engines() = {};
  // Fonts a record asked for stay in the cache; one input's are its own.
  g_fonts->Clear();
  return 0;
}
