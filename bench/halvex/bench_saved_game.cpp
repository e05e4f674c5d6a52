// Saving and loading a whole game without a window: a level of N game
// objects (each with a collision object on a box actor, every third with a
// rigid body, every tenth carrying a mounted object) written through the
// saved-game writer into memory and then to a file in one write through a
// temporary file renamed into place, and read back whole from that file
// into emptied engines and torn down again.
//
// Counters: bytes written per save and per object (the growth must be
// linear: the per-object figure stays flat from 150 to 5,000 objects).

#include <benchmark/benchmark.h>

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
#include "renderer/Renderer_Texture.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Registrations.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_SavedGame.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/common/FakeTextureSupport.h"
#include "tests/engine/LeavesTestSupport.h"
#include "tests/halvex/BoxActorSupport.h"

namespace {

// Times saving, loading and tearing down one generated level. A World owns the engines, actors,
// level and camera, and publishes raw pointers to them in the process-wide engine set, so two
// Worlds alive at once would overwrite each other's entries. Save serialises the live state,
// TearDown empties it, and Load refills the same World from bytes. The load benchmark therefore
// saves once, tears down, and then alternates a timed Load with an untimed TearDown. Textures come
// from a 32 by 32 fake, whatever the name.
Core::SmartPtr<Renderer::ITexture> FakeLoader(const Core::String& name, bool) {
  return Core::SmartPtr<Renderer::ITexture>(new HalvexTest::FakeTexture(32, 32, name));
}

using HalvexTest::NewBoxActor;

struct World {
  Core::Initializer core;
  Collision2D::CollisionEngine collision;
  // Held by pointer because Load replaces the whole engine, while the collision engine stays and
  // is refilled in place.
  Core::SmartPtr<Physics2D::PhysicsEngine> physics = new Physics2D::PhysicsEngine();
  std::unique_ptr<GUI::HUD> hud;
  std::vector<Collision2D::CollisionActor*> actors;
  std::set<const Collision2D::CollisionActor*> loadedActors;
  Core::SmartPtr<Halvex::Level> level;
  Core::SmartPtr<Halvex::Camera> camera;

  explicit World(int objects) {
    Halvex::RegisterClasses();
    Renderer::SetTextureSource(&FakeLoader);
    hud = std::make_unique<GUI::HUD>();
    Use(physics.Get());
    Halvex::GameObject::ResetIDCounter();
    actors.push_back(NewBoxActor());
    level = new Halvex::Level();
    auto* layer = new Halvex::Layer(0.0f);
    layer->SetCollisionProperties(Math::Vector2D(-2000, -2000), 4000, 4000, 100);
    level->AddLayer(layer);
    camera = new Halvex::Camera();
    layer->AddGameObject(camera.Get());
    Halvex::GameObject* last = nullptr;
    for (int i = 0; i < objects; ++i) {
      auto* object = new Halvex::GameObject();
      object->SetName(i % 2 ? "box" : "ball");
      // Both coordinates stay within -1950 to 1949, inside the layer's area. Object 106 gets x =
      // 3922 % 3900 - 1950 = -1928. The pattern repeats after 3,900 objects, so in the 5,000 run
      // object 3900 sits exactly on object 0.
      object->SetPosition(static_cast<float>((i * 37) % 3900 - 1950), static_cast<float>((i * 53) % 3900 - 1950));
      auto* dynamic = new Collision2D::DynamicObject();
      // All objects share the one actor, so actor data does not grow with the object count.
      dynamic->AddCollisionData(actors[0], 0, 0);
      object->AddCollision(dynamic, layer->GetCollisionId());
      if (i % 3 == 0) object->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), 0);
      layer->AddGameObject(object);
      // Object 0 mounts object 1, object 10 mounts object 11, and so on: 15 mounts for 150
      // objects.
      if (i % 10 == 1 && last) last->Mount(object);
      last = object;
    }
  }
  ~World() {
    // Must come first: it uses the HUD and the engines. The engine set is cleared last, before the
    // members it points to are destroyed.
    TearDown();
    hud.reset();
    Renderer::SetTextureSource(nullptr);
    Halvex::Internal::Engines() = {};
  }
  void Use(Physics2D::PhysicsEngine* engine) {
    Halvex::Internal::Engines() = {&collision, engine, nullptr, nullptr, nullptr};
    // Set after the assignment above, which replaces the whole set.
    Halvex::Internal::Engines().collisionAssets = &actors;
  }
  std::vector<std::uint8_t> Save() {
    Core::MemoryFile out;
    out.Reserve(1u << 16);
    Halvex::Internal::SavedGameSource source;
    source.actors = &actors;
    source.collision = &collision;
    source.level = level.Get();
    source.hud = hud.get();
    source.listener = camera.Get();
    source.physics = physics.Get();
    Halvex::Internal::WriteSavedGame(out, source);
    return out.Bytes();
  }
  void TearDown() {
    // The level lets go of its resources while the engines still exist. The null test lets the
    // destructor run this again after a benchmark has already torn down.
    if (level) level->ReleaseResources();
    level.Reset();
    camera.Reset();
    hud->Reset();
    collision.Clear();
    physics->Reset();
    // Last, because the level's collision objects were built on these actors.
    Halvex::Internal::ReleaseCollisionActors(actors, loadedActors);
  }
  bool Load(Core::File& file) {
    Halvex::Internal::SavedGameTarget target;
    target.actors = &actors;
    target.loadedActors = &loadedActors;
    target.collision = &collision;
    target.hud = hud.get();
    Halvex::Internal::SavedGameState state;
    // On refusal level, camera and physics keep their former values; they are taken over only
    // after a complete read.
    if (!Halvex::Internal::ReadSavedGame(file, target, state)) return false;
    level = state.level;
    camera = state.listener;
    physics = state.physics;
    // The engine set still holds a raw pointer to the previous physics engine, which the
    // assignment above may have freed.
    Use(physics.Get());
    return true;
  }
};

void BM_SaveGame(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count, and
  // each call builds a fresh World outside the timed loop.
  World world(static_cast<int>(state.range(0)));
  LeavesTest::TempFolder folder;
  const Core::String path = Core::ToCoreString(folder.Path("slot"));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> data = world.Save();
    if (!Halvex::Internal::WriteFileAtomically(path, data)) state.SkipWithError("write failed");
    bytes = data.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  // Includes a share of the fixed cost (layer, camera, actor), which weighs more at 150 objects
  // than at 5,000.
  state.counters["bytes_per_object"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
}

void BM_SaveGameInMemory(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  // Leaves out the file, so the gap to BM_SaveGame is the cost of the write and rename.
  for (auto _ : state) benchmark::DoNotOptimize(world.Save());
}

void BM_LoadGame(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  LeavesTest::TempFolder folder;
  const Core::String path = Core::ToCoreString(folder.Path("slot"));
  Halvex::Internal::WriteFileAtomically(path, world.Save());
  // The first Load must find the same emptied engines as the later ones.
  world.TearDown();
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes;
    Halvex::Internal::ReadWholeFile(path, Halvex::Internal::kMaxSavedGameBytes, bytes);
    Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (!world.Load(in)) state.SkipWithError("load refused");
    state.PauseTiming();
    world.TearDown();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_SaveGame)->Arg(150)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameInMemory)->Arg(150)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGame)->Arg(150)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
