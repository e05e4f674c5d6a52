// A level switch with the game's window (run it under Xvfb): from the
// request to the end of the new level's OnStart, on a synthetic level of
// 150 game objects, each with a collision object (50 of them with a rigid
// body as well), 52 collision actors rebuilt per build, four layers each
// reading a static collision file of 400 segments and 100 circles, a
// listener camera and a viewport whose background picture (1024 x 512 PNG)
// is loaded through the texture registry. No sprites, texts or sounds: the
// classes that load their pictures, fonts and sound data are not part of
// this build yet.
//
// BM_SwitchCold is the first switch of the process into that level (from a
// nearly empty level); BM_SwitchWarm restarts it over and over (the
// tear-down of the whole level, then the build). Counters, in milliseconds
// (medians for the warm case): total (request to the end of OnStart),
// teardown (objects' OnEnd, the level's OnEnd and release), engines
// (collision clear, physics reset, sound StopAll), assets (input reset,
// collision actors freed, factory reset), build (the factory, split into
// actors, objects, static_files and resources), start (OnStart).

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "core/Core_Initializer.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Viewport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Halvex::FrameStage;

constexpr int kObjects = 150;
constexpr int kActors = 52;
constexpr int kLayers = 4;
constexpr std::uint32_t kBigLevel = 1;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class TimingProbe : public Halvex::FrameProbe {
public:
  void OnStage(FrameStage stage) override { at[static_cast<std::size_t>(stage)] = Clock::now(); }
  Clock::time_point operator[](FrameStage stage) const { return at[static_cast<std::size_t>(stage)]; }
  std::array<Clock::time_point, 64> at{};
};

struct BuildTimes {
  double actors = 0, objects = 0, staticFiles = 0, resources = 0;
};

// An actor of four frames, each a box of four segments.
Collision2D::CollisionActor* NewActor(float half) {
  auto* actor = new Collision2D::CollisionActor();
  auto* animation = new Collision2D::CollisionAnimation();
  for (int f = 0; f < 4; ++f) {
    auto* frame = new Collision2D::CollisionFrame();
    const float h = half + static_cast<float>(f);
    frame->SetBoundingRectangle(Collision2D::HvxRect(h, -h, h, -h), true);
    const Math::Vector2D bl(-h, -h), br(h, -h), tr(h, h), tl(-h, h);
    frame->AddLineSegment(bl, br, 1, true);
    frame->AddLineSegment(br, tr, 2, true);
    frame->AddLineSegment(tr, tl, 3, true);
    frame->AddLineSegment(tl, bl, 4, true);
    animation->AddCollisionFrame(frame);
  }
  actor->AddCollisionAnimation(animation);
  return actor;
}

class SwitchFactory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 2; }
  void Reset() override {}
  bool GetLevelIndex(const Core::String&, std::uint32_t&) override { return false; }

  Halvex::Level* CreateLevel(std::uint32_t index) override {
    Halvex::Game* game = Halvex::Game::GetInstance();
    const Core::String dir = Halvex::Game::GetDirectory();
    auto* level = new Halvex::Level();
    level->SetName(index == kBigLevel ? "level1" : "level0");
    const auto t0 = Clock::now();
    std::vector<Collision2D::CollisionActor*> actors;
    if (index == kBigLevel) {
      for (int a = 0; a < kActors; ++a) {
        actors.push_back(NewActor(6.0f + static_cast<float>(a % 8)));
        game->AddCollisionAssets(actors.back());
      }
    }
    const auto t1 = Clock::now();
    std::vector<Halvex::Layer*> layers;
    for (int l = 0; l < (index == kBigLevel ? kLayers : 1); ++l) {
      auto* layer = new Halvex::Layer(static_cast<float>(l));
      layer->SetCollisionProperties(Math::Vector2D(-100, -100), 2200, 1700, 60);
      level->AddLayer(layer);
      layers.push_back(layer);
    }
    auto* camera = new Halvex::Camera(45.0f);
    camera->SetPosition(512, 384);
    layers.back()->AddGameObject(camera);
    auto* viewport = new Halvex::Viewport(0, 0, 1024, 768);
    viewport->SetCamera(camera);
    level->AddViewport(viewport);
    if (index == kBigLevel) {
      for (int i = 0; i < kObjects; ++i) {
        auto* object = new Halvex::GameObject();
        object->SetName(("object" + std::to_string(i % 20)).c_str());
        object->SetPosition(static_cast<float>(40 + (i % 15) * 130), static_cast<float>(40 + (i / 15) * 150));
        auto* dynamic = new Collision2D::DynamicObject();
        dynamic->AddCollisionData(actors[static_cast<std::size_t>(i % kActors)], 0, 0);
        dynamic->SetCollisionType(1);
        object->AddCollision(dynamic, layers[1]->GetCollisionId());
        if (i % 3 == 0) object->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
        layers[1]->AddGameObject(object);
      }
    }
    const auto t2 = Clock::now();
    if (index == kBigLevel) {
      for (int l = 0; l < kLayers; ++l) {
        layers[static_cast<std::size_t>(l)]->ReadInformation_StaticCollision(
            dir + "\\Resources\\Layers Collisions\\level1_layer" + std::to_string(l).c_str() + ".txt");
      }
    }
    const auto t3 = Clock::now();
    if (index == kBigLevel) viewport->SetBackground(dir + "\\Resources\\Viewports Backgrounds\\level1\\sky.png");
    const auto t4 = Clock::now();
    last = BuildTimes{Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4)};
    return level;
  }

  BuildTimes last;
};

class BenchGame : public Halvex::Game {
public:
  explicit BenchGame(Halvex::LevelFactory* factory) : Game(factory, Settings(), 0) {}
  static Engine::ApplicationSettings Settings() {
    Engine::ApplicationSettings settings;
    settings.width = 1024;
    settings.height = 768;
    return settings;
  }
};

std::string MakeTree() {
  char folder[] = "/tmp/halvex-switch-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  const std::filesystem::path root = folder;
  std::filesystem::create_directories(root / "Resources" / "Layers Collisions");
  std::filesystem::create_directories(root / "Resources" / "Viewports Backgrounds" / "level1");
  for (int l = 0; l < kLayers; ++l) {
    std::ofstream file(root / "Resources" / "Layers Collisions" / ("level1_layer" + std::to_string(l) + ".txt"));
    file << "segments 400\n";
    for (int i = 0; i < 400; ++i) {
      const int x = (i % 40) * 50, y = (i / 40) * 160;
      file << x << ".5," << y << "," << x + 48 << "," << y + 3 << ",1," << (i % 3) << "\n";
    }
    file << "circles 100\n";
    for (int i = 0; i < 100; ++i) file << (i % 20) * 100 + 25 << "," << (i / 20) * 300 + 80 << ",12,2,0\n";
  }
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 1024, 512, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<std::uint8_t*>(picture->pixels);
  for (int i = 0; i < picture->pitch * picture->h; ++i) pixels[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
  IMG_SavePNG(picture, (root / "Resources" / "Viewports Backgrounds" / "level1" / "sky.png").c_str());
  SDL_FreeSurface(picture);
  return root.string();
}

struct Session {
  Session() {
    tree = MakeTree();
    Halvex::Game::SetDirectoryForTesting(tree.c_str());
    factory = new SwitchFactory();
    game = new BenchGame(factory.Get());
    game->RunFrame();  // builds level 0
    Halvex::Game::SetFrameProbe(&probe);
  }
  ~Session() {
    Halvex::Game::SetFrameProbe(nullptr);
    game->Shutdown();
    game.Reset();
    factory.Reset();
    std::filesystem::remove_all(tree);
  }

  struct Split {
    double total, teardown, engines, assets, build, start;
    BuildTimes parts;
  };

  // Asks for the switch, then runs frames until it has been carried out
  // (a frame that measured 0 ms runs no update).
  Split Switch(bool restart) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto requested = Clock::now();
    if (restart) {
      game->RestartLevel();
    } else {
      game->GoToLevel(kBigLevel);
    }
    while (game->IsLevelSwitchPending()) game->RunFrame();
    return Split{Ms(requested, probe[FrameStage::kSwitchEnd]),
                 Ms(probe[FrameStage::kLevelSwitch], probe[FrameStage::kSwitchEngines]),
                 Ms(probe[FrameStage::kSwitchEngines], probe[FrameStage::kSwitchInput]),
                 Ms(probe[FrameStage::kSwitchInput], probe[FrameStage::kSwitchBuild]),
                 Ms(probe[FrameStage::kSwitchBuild], probe[FrameStage::kSwitchStart]),
                 Ms(probe[FrameStage::kSwitchStart], probe[FrameStage::kSwitchEnd]),
                 factory->last};
  }

  std::string tree;
  TimingProbe probe;
  Core::SmartPtr<SwitchFactory> factory;
  Core::SmartPtr<BenchGame> game;
};

Session* session = nullptr;

void Report(benchmark::State& state, std::vector<Session::Split>& splits) {
  const auto median = [&](auto field) {
    std::vector<double> values;
    for (const auto& s : splits) values.push_back(field(s));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  state.counters["total"] = median([](const auto& s) { return s.total; });
  state.counters["teardown"] = median([](const auto& s) { return s.teardown; });
  state.counters["engines"] = median([](const auto& s) { return s.engines; });
  state.counters["assets"] = median([](const auto& s) { return s.assets; });
  state.counters["build"] = median([](const auto& s) { return s.build; });
  state.counters["actors"] = median([](const auto& s) { return s.parts.actors; });
  state.counters["objects"] = median([](const auto& s) { return s.parts.objects; });
  state.counters["static_files"] = median([](const auto& s) { return s.parts.staticFiles; });
  state.counters["resources"] = median([](const auto& s) { return s.parts.resources; });
  state.counters["start"] = median([](const auto& s) { return s.start; });
}

void BM_SwitchCold(benchmark::State& state) {
  std::vector<Session::Split> splits;
  for (auto _ : state) {
    const Session::Split split = session->Switch(false);
    state.SetIterationTime(split.total / 1000.0);
    splits.push_back(split);
  }
  Report(state, splits);
}
BENCHMARK(BM_SwitchCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SwitchWarm(benchmark::State& state) {
  std::vector<Session::Split> splits;
  for (auto _ : state) {
    const Session::Split split = session->Switch(true);
    state.SetIterationTime(split.total / 1000.0);
    splits.push_back(split);
  }
  Report(state, splits);
}
BENCHMARK(BM_SwitchWarm)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_level_switch needs a display (run it under xvfb-run)\n");
    return 1;
  }
  session = new Session();
  benchmark::RunSpecifiedBenchmarks();
  delete session;
  benchmark::Shutdown();
  return 0;
}
