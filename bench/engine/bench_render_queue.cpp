// Submitting, sorting and drawing a frame of sprite-like items plus 20 text
// meshes through the render queue. The counting renderer makes the cost
// deterministic (CPU time of the queue and effects, renderer calls per item);
// the GL variant under Mesa is indicative only.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Core_Initializer.h"
#include "engine/Engine_SceneGraph.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "tests/engine/RecordingRendererSupport.h"

namespace {

constexpr int kTexts = 20;
// Each character is one quad of six vertices, so a text mesh has 24 * 6 = 144 of them.
constexpr int kCharacters = 24;

// The items of one frame, built once and resubmitted unchanged in every iteration. The two kinds
// are kept apart because they enter the queue through different calls.
struct Frame {
  std::vector<Engine::RenderItem> sprites;
  std::vector<Engine::RenderItem> texts;
};

// Sprites spread over the view at different depths with four textures;
// texts are glyph-quad meshes drawn with one text effect each.
Frame BuildFrame(int spriteCount) {
  Frame frame;
  // Created on the first call and shared by every later frame, so all sprite counts draw with the
  // same four textures.
  static Core::SmartPtr<Renderer::ITexture> textures[4] = {new EngineTest::FakeTexture(), new EngineTest::FakeTexture(),
                                                           new EngineTest::FakeTexture(), new EngineTest::FakeTexture()};
  for (int i = 0; i < spriteCount; ++i) {
    Engine::RenderItem item;
    // Neighbouring sprites never share a texture in submission order: 0, 1, 2, 3, 0 and so on.
    item.texture = textures[i % 4];
    // Rows of 40, 20 units apart. The depth moves on by 19 modulo 100 per sprite (0, 19, 38, 57,
    // 76, 95, 14), so any 100 in a row take each depth from 0 to 99 once and arrive unsorted.
    // Sprite 85 is in column 5 of row 2, at (-300, -260, 15).
    item.worldMatrix = Math::TranslationMatrix(static_cast<float>(i % 40) * 20.0f - 400.0f,
                                               static_cast<float>(i / 40) * 20.0f - 300.0f,
                                               static_cast<float>((i * 7919) % 100)) *
                       Math::ScaleMatrix(32.0f, 32.0f, 1.0f);
    item.groupIndex = 0;
    frame.sprites.push_back(item);
  }
  for (int t = 0; t < kTexts; ++t) {
    Core::SmartPtr<Engine::Mesh> mesh = new Engine::Mesh();
    for (int c = 0; c < kCharacters * 6; ++c) {
      mesh->AddPosition(Math::Vector3D(static_cast<float>(c), 0, 0));
      mesh->AddTexCoord(Math::Vector2D(0, 0));
      mesh->AddColor(Math::Color(1, 1, 1, 1));
    }
    // The range names its last vertex, not the count: 0 to 143 for 144 vertices.
    mesh->AddGroup({0, kCharacters * 6 - 1, -1, true});
    Engine::RenderItem item;
    item.mesh = mesh;
    item.effect = Renderer::CreateTextEffect();
    item.groupIndex = 0;
    // Depth 50 puts the texts in the middle of the sprites' range of 0 to 99.
    item.worldMatrix = Math::TranslationMatrix(0, static_cast<float>(t) * 16.0f, 50.0f);
    frame.texts.push_back(item);
  }
  return frame;
}

// As a sprite node submits its quad.
void SubmitSprite(Engine::RenderQueue& queue, const Engine::RenderItem& sprite) {
  queue.SubmitSprite(false, sprite.texture, sprite.color, sprite.worldMatrix, sprite.textureMatrix);
}

// Fills the scene's own queue, sprites before texts, then has the scene flush it.
void Draw(Engine::SceneGraph& scene, const Frame& frame) {
  Engine::RenderQueue& queue = scene.GetRenderQueue();
  for (const auto& item : frame.sprites) SubmitSprite(queue, item);
  for (const auto& item : frame.texts) queue.Submit(item);
  scene.FlushQueue();
}

// Baseline: the copies alone (submit and clear, nothing drawn).
void BM_SubmitOnly(benchmark::State& state) {
  EngineTest::RecordingRenderer renderer(1024, 768);
  Engine::SceneGraph scene(&renderer);
  const Frame frame = BuildFrame(static_cast<int>(state.range(0)));
  Engine::RenderQueue& queue = scene.GetRenderQueue();
  for (auto _ : state) {
    for (const auto& item : frame.sprites) SubmitSprite(queue, item);
    for (const auto& item : frame.texts) queue.Submit(item);
    // Takes the place of the flush; without it the items of each iteration would pile up on those
    // of the last.
    queue.Clear();
  }
}
BENCHMARK(BM_SubmitOnly)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RenderQueueCounting(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  EngineTest::RecordingRenderer renderer(1024, 768);
  renderer.logCalls = false;
  Engine::SceneGraph scene(&renderer);
  const Frame frame = BuildFrame(sprites);
  Draw(scene, frame);  // warm the lists
  // The count is divided by the timed iterations alone, so the calls of the warm-up frame must not
  // be in it.
  renderer.ClearLog();
  for (auto _ : state) Draw(scene, frame);
  const double items = static_cast<double>(sprites + kTexts);
  // With 300 sprites there are 320 items; 6,400 calls over 10 iterations would give 2 per item.
  state.counters["calls_per_item"] =
      static_cast<double>(renderer.callCount) / (items * static_cast<double>(state.iterations()));
  state.counters["items"] = items;
}
BENCHMARK(BM_RenderQueueCounting)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RenderQueueOpenGL(benchmark::State& state) {
  PAL::Window window(1024, 768);
  if (!window.IsValid()) {
    state.SkipWithError("no display");
    return;
  }
  Renderer::RendererSettings settings;
  settings.window = &window;
  Core::SmartPtr<Renderer::IRenderer> renderer;
  Renderer::CreateOGLRenderer(renderer, settings);
  {
    // The scene holds a plain pointer to the renderer, so this block ends its life before the
    // renderer is reset, and the window, declared first, outlives both.
    Engine::SceneGraph scene(renderer.Get());
    const Frame frame = BuildFrame(static_cast<int>(state.range(0)));
    for (auto _ : state) Draw(scene, frame);
  }
  renderer.Reset();
}
BENCHMARK(BM_RenderQueueOpenGL)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
