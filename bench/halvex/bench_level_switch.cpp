// A level switch with the game's window (run it under Xvfb): from the
// request to the end of the new level's OnStart, on a synthetic level of
// 150 game objects: 100 sprites (ten animation pictures, each sprite with a
// collision object, a third of them with a rigid body), 30 texts in one
// bitmap font and 20 sounds over ten WAV files; 52 collision actors rebuilt
// per build, four layers each reading a static collision file of 400
// segments and 100 circles, a listener camera and a viewport whose
// background picture (1024 x 512 PNG) comes through the texture registry.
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
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Halvex_Viewport.h"
#include "renderer/Renderer_Texture.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Halvex::FrameStage;

constexpr int kSprites = 100;
constexpr int kTexts = 30;
constexpr int kSounds = 20;
constexpr int kPictures = 10;
constexpr int kSoundFiles = 10;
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
  double pictures = 0, background = 0, sounds = 0;  // the parts of resources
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
    const bool big = index == kBigLevel;
    const auto t0 = Clock::now();
    std::vector<Collision2D::CollisionActor*> actors;
    if (big) {
      for (int a = 0; a < kActors; ++a) {
        actors.push_back(NewActor(6.0f + static_cast<float>(a % 8)));
        game->AddCollisionAssets(actors.back());
      }
    }
    const auto t1 = Clock::now();
    std::vector<Halvex::Layer*> layers;
    for (int l = 0; l < (big ? kLayers : 1); ++l) {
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
    const auto t1b = Clock::now();
    // Resources: what the builders' first use of each picture, font and
    // sound file loads (later uses find it in the registries).
    std::vector<Core::SmartPtr<Renderer::ITexture>> pictures;
    if (big) {
      const auto r0 = Clock::now();
      for (int p = 0; p < kPictures; ++p) pictures.push_back(Renderer::GetTexture(Picture(dir, p), true));
      if (Engine::FontCache* fonts = Engine::FontCache::GetInstance()) fonts->GetFont(Font(dir));
      const auto r1 = Clock::now();
      viewport->SetBackground(dir + "\\Resources\\Viewports Backgrounds\\level1\\sky.png");
      const auto r2 = Clock::now();
      picturesMs = Ms(r0, r1);
      backgroundMs = Ms(r1, r2);
      for (int i = 0; i < kSounds; ++i) {
        auto* sound = new Halvex::Sound(dir + ("\\Resources\\Sounds\\effect" + std::to_string(i % kSoundFiles) + ".wav").c_str(),
                                        2, 100.0f, 0, 0.0f, 0);
        sound->SetPosition(static_cast<float>(i * 90), 300);
        layers[1]->AddGameObject(sound);
      }
    }
    const auto t2 = Clock::now();
    if (big) soundsMs = Ms(t1b, t2) - picturesMs - backgroundMs;
    if (big) {
      for (int i = 0; i < kSprites; ++i) {
        Core::SmartPtr<Halvex::SpriteAnimation> animation =
            new Halvex::SpriteAnimation(Picture(dir, i % kPictures), 8, 2, std::vector<float>(16, 0.05f));
        animation->SetName("RUN");
        auto* sprite = new Halvex::Sprite(std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>{animation});
        sprite->SetName(("sprite" + std::to_string(i % 20)).c_str());
        sprite->SetPosition(static_cast<float>(40 + (i % 15) * 130), static_cast<float>(40 + (i / 15) * 150));
        auto* dynamic = new Collision2D::DynamicObject();
        dynamic->AddCollisionData(actors[static_cast<std::size_t>(i % kActors)], 0, 0);
        dynamic->SetCollisionType(1);
        sprite->AddCollision(dynamic, layers[1]->GetCollisionId());
        if (i % 3 == 0) sprite->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
        sprite->Play(true);
        layers[1]->AddGameObject(sprite);
      }
      for (int i = 0; i < kTexts; ++i) {
        auto* text = new Halvex::Text(("SCORE " + std::to_string(i * 10)).c_str(), Font(dir));
        text->SetPosition(20, static_cast<float>(20 * i));
        layers[0]->AddGameObject(text);
      }
    }
    const auto t3 = Clock::now();
    if (big) {
      for (int l = 0; l < kLayers; ++l) {
        layers[static_cast<std::size_t>(l)]->ReadInformation_StaticCollision(
            dir + "\\Resources\\Layers Collisions\\level1_layer" + std::to_string(l).c_str() + ".txt");
      }
    }
    const auto t4 = Clock::now();
    last = BuildTimes{Ms(t0, t1), Ms(t1, t1b) + Ms(t2, t3), Ms(t3, t4), Ms(t1b, t2), picturesMs, backgroundMs, soundsMs};
    return level;
  }

  static Core::String Picture(const Core::String& dir, int p) {
    return dir + ("\\Resources\\Animations\\RUN" + std::to_string(p) + ".png").c_str();
  }
  static Core::String Font(const Core::String& dir) { return dir + "\\Resources\\Fonts\\MenuFont\\MenuFont"; }

  BuildTimes last;
  double picturesMs = 0, backgroundMs = 0, soundsMs = 0;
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

void Put16(std::string& out, std::uint16_t v) { out += static_cast<char>(v & 0xff), out += static_cast<char>(v >> 8); }
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xffff));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A mono 16-bit PCM WAV of a square wave at 22,050 Hz.
void WriteWav(const std::string& path, std::uint32_t frames) {
  std::string data;
  for (std::uint32_t i = 0; i < frames; ++i) Put16(data, static_cast<std::uint16_t>(i % 50 < 25 ? 9000 : -9000));
  std::string file = "RIFF";
  Put32(file, 36 + static_cast<std::uint32_t>(data.size()));
  file += "WAVEfmt ";
  Put32(file, 16);
  Put16(file, 1);
  Put16(file, 1);
  Put32(file, 22050);
  Put32(file, 22050 * 2);
  Put16(file, 2);
  Put16(file, 16);
  file += "data";
  Put32(file, static_cast<std::uint32_t>(data.size()));
  file += data;
  std::ofstream(path, std::ios::binary) << file;
}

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
  std::filesystem::create_directories(root / "Resources" / "Animations");
  std::filesystem::create_directories(root / "Resources" / "Fonts" / "MenuFont");
  std::filesystem::create_directories(root / "Resources" / "Sounds");
  for (int p = 0; p < kPictures; ++p) {
    LeavesTest::WriteSolidPng((root / "Resources" / "Animations" / ("RUN" + std::to_string(p) + ".png")).string(), 512,
                              128, 0x20406080u + static_cast<std::uint32_t>(p));
  }
  LeavesTest::WriteSolidPng((root / "Resources" / "Fonts" / "MenuFont" / "MenuFont.png").string(), 256, 256,
                            0xFFFFFFFFu);
  LeavesTest::WriteBytes((root / "Resources" / "Fonts" / "MenuFont" / "MenuFont.fbf").string(),
                         LeavesTest::FbfBytes(LeavesTest::SampleMetrics()));
  for (int w = 0; w < kSoundFiles; ++w) WriteWav((root / "Resources" / "Sounds" / ("effect" + std::to_string(w) + ".wav")).string(), 22050 / 2);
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
  state.counters["pictures_font"] = median([](const auto& s) { return s.parts.pictures; });
  state.counters["background"] = median([](const auto& s) { return s.parts.background; });
  state.counters["sounds"] = median([](const auto& s) { return s.parts.sounds; });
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
