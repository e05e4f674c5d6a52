// The sprite scene: N sprites of one 64 x 64 texture with alpha, each moving
// and turning every frame, in a 1024 x 768 window under Mesa, drawn with
// the renderer's batching off (one draw per sprite, the baseline of the same
// run) and on. A frame is the scene's update, its drawing and the swap.
// Sprites drawn 1 x 1 leave the CPU side: the queue, the renderer and
// Mesa's vertex path.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 2,3 bench_sprite_scene

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/Core_Initializer.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Mover {
  Core::SmartPtr<Engine::TransformationGroup> place;
  float x, y, vx, vy, angle, spin;
};

constexpr float kDt = 1.0f / 60.0f;

// count sprites under a camera where one unit at z = 0 is one pixel, each in
// a transformation group of its own that the frame moves and turns.
class SpriteScene {
public:
  SpriteScene(Renderer::IRenderer* renderer, int count, float size) {
    scene_ = new Engine::SceneGraph(renderer);
    const float distance = kHeight / (2.0f * std::tan(22.5f * 3.14159265f / 180.0f));
    Core::SmartPtr<Engine::TransformationGroup> eye = new Engine::TransformationGroup();
    eye->SetTransformation(Math::TranslationMatrix(0, 0, distance));
    camera_ = new Engine::Camera(45.0f, 1.0f, 10000.0f);
    scene_->AddChild(eye);
    eye->AddChild(camera_);
    viewport_ = new Engine::Viewport(0, 0, kWidth, kHeight);
    viewport_->SetClearColor(Math::Color(0.2f, 0.2f, 0.25f, 1.0f));
    // The loader's pattern (a name that cannot be read) stands for the art.
    Core::SmartPtr<Renderer::ITexture> texture = Renderer::GetTexture("sprite scene pattern", false);
    std::vector<Engine::SpriteFrame> frames(1);
    Core::SmartPtr<Engine::SpriteAnimation> animation = new Engine::SpriteAnimation(
        texture, static_cast<std::int32_t>(size), static_cast<std::int32_t>(size), frames);
    movers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      Mover mover{new Engine::TransformationGroup(), Next(-480, 480), Next(-350, 350), Next(-60, 60),
                  Next(-60, 60), Next(0, 360), Next(-90, 90)};
      Core::SmartPtr<Engine::Sprite> sprite = new Engine::Sprite({animation});
      scene_->AddChild(mover.place);
      mover.place->AddChild(sprite);
      movers_.push_back(mover);
    }
  }

  // The game's part: every sprite moves and turns.
  void Move() {
    for (Mover& m : movers_) {
      m.x += m.vx * kDt;
      m.y += m.vy * kDt;
      if (m.x < -500 || m.x > 500) m.vx = -m.vx;
      if (m.y < -370 || m.y > 370) m.vy = -m.vy;
      m.angle += m.spin * kDt;
      m.place->SetTransformation(Math::TranslationMatrix(m.x, m.y, 0) * Math::RotationMatrixZ(m.angle));
    }
  }
  void Update() { scene_->UpdateScene(kDt); }
  void Render() {
    scene_->SetViewportCount(1);
    scene_->SetViewportIndex(0);
    scene_->RenderViewport(camera_, viewport_);
  }

private:
  float Next(float low, float high) {
    seed_ = seed_ * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
  }

  Core::SmartPtr<Engine::SceneGraph> scene_;
  Core::SmartPtr<Engine::Camera> camera_;
  Core::SmartPtr<Engine::Viewport> viewport_;
  std::vector<Mover> movers_;
  std::uint32_t seed_ = 7;
};

// A shown window with the OpenGL renderer, or null with the reason skipped.
Core::SmartPtr<Renderer::IRenderer> OpenRenderer(PAL::Window& window, benchmark::State& state) {
  Core::SmartPtr<Renderer::IRenderer> renderer;
  if (!window.IsValid()) {
    state.SkipWithError("no display");
    return renderer;
  }
  window.Show(true);
  Renderer::RendererSettings settings;
  settings.window = &window;
  Renderer::CreateOGLRenderer(renderer, settings);
  if (!dynamic_cast<Renderer::OGLRenderer*>(renderer.Get())) {
    state.SkipWithError("no OpenGL renderer");
    renderer.Reset();
  }
  return renderer;
}

// One whole frame: the moves, the scene's update, its drawing, the swap.
void BM_SpriteScene(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PAL::Window window(kWidth, kHeight);
  Core::SmartPtr<Renderer::IRenderer> renderer = OpenRenderer(window, state);
  if (!renderer) return;
  dynamic_cast<Renderer::OGLRenderer*>(renderer.Get())->SetBatching(state.range(1) != 0);
  {
    SpriteScene scene(renderer.Get(), count, static_cast<float>(state.range(2)));
    auto frame = [&] {
      scene.Move();
      scene.Update();
      scene.Render();
      renderer->Present();
    };
    for (int i = 0; i < 5; ++i) frame();
    for (auto _ : state) frame();
    state.counters["sprites"] = count;
  }
  renderer.Reset();
}

// The scene's update alone (the moves are outside the timing).
void BM_SceneUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PAL::Window window(kWidth, kHeight);
  Core::SmartPtr<Renderer::IRenderer> renderer = OpenRenderer(window, state);
  if (!renderer) return;
  {
    SpriteScene scene(renderer.Get(), count, 64.0f);
    for (auto _ : state) {
      state.PauseTiming();
      scene.Move();
      state.ResumeTiming();
      scene.Update();
    }
  }
  renderer.Reset();
}
BENCHMARK(BM_SceneUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// {sprites, batching, size in pixels}
void Arguments(benchmark::internal::Benchmark* b) {
  for (int size : {64, 1}) {
    for (int count : {300, 1000, 3000, 10000}) {
      for (int batching : {0, 1}) b->Args({count, batching, size});
    }
  }
}
BENCHMARK(BM_SpriteScene)->Apply(Arguments)->ArgNames({"n", "batch", "px"})->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
