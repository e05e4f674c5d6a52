#pragma once
// Texture loading as sprites, fonts and backgrounds do it, for the renderer's
// benchmarks: a small window with its own renderer, and the named picture
// loaded as a mipmapped texture through the registry once per pass.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/Core_String.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

namespace BenchRenderer {

// The context's texture limits are reported as counters. expectedWidth: the
// picture's width; a pass that loads anything else stops
// the benchmark with an error.
inline void LoadTextureEveryPass(benchmark::State& state, const std::string& path, std::uint32_t expectedWidth) {
  PAL::Window window(64, 64);
  if (!window.IsValid()) {
    state.SkipWithError("no display");
    return;
  }
  Renderer::RendererSettings settings;
  settings.width = settings.height = 64;
  settings.window = &window;
  Core::SmartPtr<Renderer::IRenderer> renderer;
  Renderer::CreateOGLRenderer(renderer, settings);
  const Core::String name = Core::ToCoreString(path);
  for (auto _ : state) {
    // Released at the end of each pass, so the registry loads it again.
    Core::SmartPtr<Renderer::ITexture> texture = Renderer::GetTexture(name, true);
    glFinish();
    if (texture->GetWidth() != expectedWidth) {
      state.SkipWithError("the picture did not load");
      break;
    }
    benchmark::DoNotOptimize(texture->GetTextureId());
  }
  // What the context allows decides the level sizes: read while it exists.
  state.counters["npot"] = Renderer::GetTextureLimits().nonPowerOfTwo ? 1 : 0;
  state.counters["maxSize"] = Renderer::GetTextureLimits().maxSize;
}

}  // namespace BenchRenderer
