// Feeds arbitrary bytes to the saved-game reader, loaded into a small
// windowless fixture game: a collision engine, a physics engine, the GUI
// and the game's actor list. A read either is refused, and everything it
// put into the engines is torn down again, or gives a level that plays a
// few frames (the objects, their mounts, bodies and collision objects in
// use) and is then torn down as a level switch would.
//
// Each input is read with a script state open and a script file in the
// game's folder, so records that name it start their scripts again: the
// managed objects' records and the "Load" hooks are read too, and the
// accepted level is then saved and its objects cloned, which runs "Save"
// and "OnClone".
//
// With HALVEX_FUZZ_SEED_DIR set, the first run writes the fixture game's
// own saved game there as a seed, and a second one whose level, objects
// and emitters run that script.

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Line.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/particles/Halvex_RectangleEmitter.h"
#include "halvex/Halvex_Registrations.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_SavedGame.h"
#include "halvex/script/Halvex_Script.h"
#include "halvex/script/Halvex_ScriptBinding.h"
#include "pal/PAL_System.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "renderer/Renderer_Texture.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

Core::Initializer g_core;
LeavesTest::TempFolder* g_folder = nullptr;

// The one script file: its constructor hands its owner a managed object
// (whose record follows the owner's), its hooks change that object, and an
// emitter's answer is not a finite point.
const char kHooks[] = R"(
  function Constructor()
    memo = proto:Clone()
    self:AddManagedObject(memo, "memo")
  end
  function Save() memo:SetPositionX(memo:GetPositionX() + 1) end
  function Load() memo:SetPositionY(memo:GetPositionY() + 1) end
  function OnClone(source) memo:SetName("copy") end
  function GetPositionAndDirection(t)
    local p, v = CreatePoint(), CreateVector()
    p.X, v.Y = t, 0 / 0
    return p, v
  end
)";

Core::String Picture() { return Halvex::Game::GetDirectory() + "\\Resources\\Animations\\a.png"; }

// A main script state for one input, with the global the script clones (a
// sprite: a plain game object has no Clone in its table).
class ScriptState {
public:
  ScriptState() {
    lua_State* state = Lua::OpenMainState();
    if (!state) return;
    proto_->PushToScript(state);
    lua_setglobal(state, "proto");
  }
  ~ScriptState() { Lua::CloseMainState(); }

private:
  Core::SmartPtr<Halvex::Sprite> proto_ = new Halvex::Sprite(
      {Core::SmartPtr<Halvex::SpriteAnimation>(new Halvex::SpriteAnimation(Picture(), 2, 1, {0.1f, 0.1f}))});
};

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

template <class Object>
Object* Scripted(Object* object) {
  object->SetScript("hooks.lua");
  object->SetScriptFlags(true, false);
  object->RunScript();
  return object;
}

// The fixture game's level: two sprites with collision objects and bodies,
// one touching the other, an object mounted on the first and a camera.
// Scripted, the level runs the script and so do the camera, the mounted
// object, a circle, a line and a particle system with two emitters.
std::vector<std::uint8_t> FixtureSave(bool scripted) {
  Fixture game;
  std::unique_ptr<ScriptState> scripts;
  if (scripted) scripts = std::make_unique<ScriptState>();
  game.actors.push_back(NewBoxActor());
  Core::SmartPtr<Halvex::Level> level = new Halvex::Level();
  auto* layer = new Halvex::Layer(1.0f);
  layer->SetCollisionProperties(Math::Vector2D(-200, -200), 400, 400, 50);
  level->AddLayer(layer);
  auto* camera = new Halvex::Camera();
  layer->AddGameObject(camera);
  const Core::String picture = Picture();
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
  if (scripted) {
    Scripted(camera);
    Scripted(hat);
    layer->AddGameObject(Scripted(new Halvex::Circle(3.0f)));
    layer->AddGameObject(Scripted(new Halvex::Line(Math::Vector2D(0, 0), Math::Vector2D(5, 5))));
    auto* particles = new Halvex::ParticleSystem(Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\p.png",
                                                 3, 4.0f, Math::Vector2D(0, -10));
    auto* emitter = new Halvex::RectangleEmitter(0, 0, 4, 4);
    emitter->SetScript("hooks.lua");
    emitter->RunScript();
    particles->SetEmitter(emitter);
    layer->AddGameObject(Scripted(particles));
    auto* base = new Halvex::ParticleSystem(Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\p.png", 2,
                                            4.0f, Math::Vector2D(0, 0));
    auto* scriptedBase = new Halvex::ParticleEmitter();
    scriptedBase->SetScript("hooks.lua");
    scriptedBase->RunScript();
    base->SetEmitter(scriptedBase);
    layer->AddGameObject(base);
    level->SetScript("hooks.lua");
    level->RunScript();
  }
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
  level.Reset();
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
  std::filesystem::create_directories(root + "/Resources/ParticleSystems");
  LeavesTest::WriteSolidPng(root + "/Resources/ParticleSystems/p.png", 4, 4, 0xFFFFFFFFu);
  std::filesystem::create_directories(root + "/Resources/Scripts");
  std::ofstream(root + "/Resources/Scripts/hooks.lua", std::ios::binary) << kHooks;
  PAL::SetMessageBoxHandler([](std::string_view, std::string_view, int, const std::vector<std::uint32_t>&) {
    return static_cast<std::uint32_t>(PAL::kButtonOK);
  });
  Lua::SetErrorSink([](std::string_view) {});
  Lua::SetInstructionBudget(200'000);
  Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(root));
  Renderer::SetTextureLimitsOverride(Renderer::TextureLimits{true, 4096});
  if (const char* seeds = std::getenv("HALVEX_FUZZ_SEED_DIR")) {
    for (const bool scripted : {false, true}) {
      const std::vector<std::uint8_t> bytes = FixtureSave(scripted);
      std::ofstream(std::string(seeds) + (scripted ? "/scripted_level" : "/fixture_level"), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 18)) return 0;
  Fixture game;
  ScriptState scripts;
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
  {
    // Saved again (the scripts' "Save"), and each object copied ("OnClone",
    // the copied scripts and managed objects, the emitters' copies).
    Core::MemoryFile again;
    again.WriteObject(state.level.Get());
    std::vector<Halvex::GameObject*> objects;
    state.level->GetGameObjects(objects);
    for (Halvex::GameObject* object : objects) {
      Core::SmartPtr<Core::Object> copy = object->Clone();
    }
  }
  state.level->EndGameObjects();
  state.level->ReleaseResources();
  state.level.Reset();
  state.listener.Reset();
  game.collision.Clear();
  state.physics->Reset();
  if (Halvex::Camera::GetActiveListener()) std::abort();
  return 0;
}
