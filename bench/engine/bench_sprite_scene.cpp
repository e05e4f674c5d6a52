// The sprite scene: N sprites of one 64 x 64 texture with alpha, each moving
// and turning every frame, in a 1024 x 768 window under Mesa, drawn with
// the renderer's batching off (one draw per sprite, the baseline of the same
// run) and on. A frame is the scene's update, its drawing and the swap.
// Sprites drawn 1 x 1 leave the CPU side: the queue, the renderer and
// Mesa's vertex path.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 2,3 bench_sprite_scene

#include <benchmark/benchmark.h>

#include "bench/engine/SpriteSceneSupport.h"
#include "core/Core_Initializer.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

namespace {

using SpriteSceneBench::kHeight;
using SpriteSceneBench::kWidth;
using SpriteSceneBench::SpriteScene;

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

// The scene's update alone (the moves are outside the timing), with every
// sprite moving, one in ten, or none.
void BM_SceneUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto stride = static_cast<std::size_t>(state.range(1));
  PAL::Window window(kWidth, kHeight);
  Core::SmartPtr<Renderer::IRenderer> renderer = OpenRenderer(window, state);
  if (!renderer) return;
  {
    SpriteScene scene(renderer.Get(), count, 64.0f);
    scene.Move();
    scene.Update();
    for (auto _ : state) {
      state.PauseTiming();
      scene.Move(stride);
      state.ResumeTiming();
      scene.Update();
    }
    state.counters["moving"] = stride == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(stride);
  }
  renderer.Reset();
}
// {sprites, stride of the moving ones (0: none moves)}
BENCHMARK(BM_SceneUpdate)
    ->ArgsProduct({{1000, 10000}, {1, 10, 0}})
    ->ArgNames({"n", "stride"})
    ->Unit(benchmark::kMicrosecond);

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
