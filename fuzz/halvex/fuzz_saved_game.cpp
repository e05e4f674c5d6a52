// Feeds arbitrary bytes to the saved-game reader, loaded into a small
// windowless fixture game: a collision engine, a physics engine, the GUI
// and the game's actor list. A read either is refused, and everything it
// put into the engines is torn down again, or gives a level that plays a
// few frames (the objects, their mounts, bodies and collision objects in
// use) and is then torn down as a level switch would.
//
// With HALVEX_FUZZ_SEED_DIR set, the first run writes the fixture game's
// own saved game there as a seed.

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "core/Core_File.h"
#include "core/Core_Initializer.h"
#include "gui/Gui_HUD.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Registrations.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_SavedGame.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "renderer/Renderer_Texture.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

Core::Initializer g_core;
LeavesTest::TempFolder* g_folder = nullptr;

// The game's engines for one input.
struct Fixture {
  Collision2D::CollisionEngine collision;
  Core::SmartPtr<Physics2D::PhysicsEngine> physics = new Physics2D::PhysicsEngine();
  GUI::HUD hud;
  std::vector<Collision2D::CollisionActor*> actors;
  std::set<const Collision2D::CollisionActor*> loadedActors;

  Fixture() { Use(physics.Get()); }
  ~Fixture() {
    hud.Reset();
    collision.Clear();
    Halvex::Internal::ReleaseCollisionActors(actors, loadedActors);
    Halvex::Internal::Engines() = {};
  }
  void Use(Physics2D::PhysicsEngine* engine) {
    Halvex::Internal::Engines() = {&collision, engine, nullptr, nullptr, nullptr};
    Halvex::Internal::Engines().collisionAssets = &actors;
  }
};

Collision2D::CollisionActor* NewBoxActor() {
  auto* frame = new Collision2D::CollisionFrame();
  frame->SetBoundingRectangle(Collision2D::HvxRect(10, -10, 10, -10), true);
  frame->AddLineSegment(Math::Vector2D(-10, -10), Math::Vector2D(10, -10), 1, true);
  frame->AddCircle(Math::Vector2D(0, 5), 4.0f, 2, true);
  auto* animation = new Collision2D::CollisionAnimation();
  animation->AddCollisionFrame(frame);
  auto* actor = new Collision2D::CollisionActor();
  actor->AddCollisionAnimation(animation);
  return actor;
}

// The fixture game's level: two sprites with collision objects and bodies,
// one touching the other, an object mounted on the first and a camera.
std::vector<std::uint8_t> FixtureSave() {
  Fixture game;
  game.actors.push_back(NewBoxActor());
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  auto* layer = new Halvex::Layer(1.0f);
  layer->SetCollisionProperties(Math::Vector2D(-200, -200), 400, 400, 50);
  level->AddLayer(layer);
  auto* camera = new Halvex::Camera();
  layer->AddGameObject(camera);
  const Core::String picture = Halvex::Game::GetDirectory() + "\\Resources\\Animations\\a.png";
  Halvex::Sprite* sprites[2];
  for (int i = 0; i < 2; ++i) {
    auto* sprite = new Halvex::Sprite(
        {Core::SmartPtr<Halvex::SpriteAnimation>(new Halvex::SpriteAnimation(picture, 2, 1, {0.1f, 0.1f}))});
    sprite->SetName(i == 0 ? "a" : "b");
    sprite->SetPosition(static_cast<float>(i * 12), 0);
    auto* dynamic = new Collision2D::DynamicObject();
    dynamic->AddCollisionData(game.actors[0], 0, 0);
    dynamic->SetCollisionType(1);
    for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
    sprite->AddCollision(dynamic, layer->GetCollisionId());
    sprite->SetCollisionActorIndex(0);
    sprite->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), 0);
    layer->AddGameObject(sprite);
    sprites[i] = sprite;
  }
  auto* hat = new Halvex::GameObject();
  layer->AddGameObject(hat);
  sprites[0]->Mount(hat);
  Halvex::Game::StepWorld(*level, 1.0f / 60.0f, nullptr);
  Core::MemoryFile out;
  Halvex::Internal::SavedGameSource source;
  source.actors = &game.actors;
  source.collision = &game.collision;
  source.level = level.Get();
  source.hud = &game.hud;
  source.listener = camera;
  source.physics = game.physics.Get();
  source.fields.idCounter = Halvex::GameObject::GetIDCounter();
  source.fields.contactCallback = 1;
  Halvex::Internal::WriteSavedGame(out, source);
  level->ReleaseResources();
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  Halvex::RegisterClasses();
  g_folder = new LeavesTest::TempFolder();
  const std::string root = g_folder->Path();
  std::filesystem::create_directories(root + "/Resources/Animations");
  LeavesTest::WriteSolidPng(root + "/Resources/Animations/a.png", 8, 4, 0xFF0000FFu);
  Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(root));
  Renderer::SetTextureLimitsOverride(Renderer::TextureLimits{true, 4096});
  if (const char* seeds = std::getenv("HALVEX_FUZZ_SEED_DIR")) {
    const std::vector<std::uint8_t> bytes = FixtureSave();
    std::ofstream(std::string(seeds) + "/fixture_level", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 18)) return 0;
  Fixture game;
  Halvex::GameObject::ResetIDCounter();
  Halvex::Internal::SavedGameTarget target;
  target.actors = &game.actors;
  target.loadedActors = &game.loadedActors;
  target.collision = &game.collision;
  target.hud = &game.hud;
  Halvex::Internal::SavedGameState state;
  Core::MemoryFile in(data, static_cast<std::uint32_t>(size));
  __lsan_disable();
  const bool ok = Halvex::Internal::ReadSavedGame(in, target, state);
  __lsan_enable();
  if (!ok) {
    if (state.level || state.physics || state.listener) std::abort();
    if (Halvex::Camera::GetActiveListener()) std::abort();
    return 0;
  }
  if (!state.level || !state.physics) std::abort();
  // The loaded game plays a few frames with its own physics engine and the
  // game's contact callback, then goes as at a level switch.
  game.Use(state.physics.Get());
  state.physics->SetContactListUpdate(&Halvex::Game::ContactCallback);
  state.physics->SetContactListUpdateData(nullptr);
  Halvex::GameObject::RestoreRigidBodyCallbacks(state.physics->GetRigidBodyList());
  for (int i = 0; i < 3; ++i) Halvex::Game::StepWorld(*state.level, 1.0f / 60.0f, nullptr);
  state.level->EndGameObjects();
  state.level->ReleaseResources();
  state.level.Reset();
  state.listener.Reset();
  game.collision.Clear();
  state.physics->Reset();
  if (Halvex::Camera::GetActiveListener()) std::abort();
  return 0;
}
