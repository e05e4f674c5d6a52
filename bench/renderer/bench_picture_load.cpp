// Loading the game's own pictures (the `resources` target writes them
// beside this program) as mipmapped textures, the way sprites, fonts and
// backgrounds load them:
//   BM_DecodeResource        the platform decode alone (the baseline)
//   BM_BuildResourceLevels   decode + every level through ScalePicture and
//                            ConvertPictureToSurface, no GL
//   BM_LoadResourceTexture   the whole load through GetTexture, every level
//                            uploaded (needs a display: run under xvfb-run)
// The pictures: a wide title with a fractional halving (1525 x 445), a full
// screen background (800 x 600), an effect sheet (908 x 624), a font page
// (512 x 512) and a small sprite sheet (200 x 100).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/renderer/BenchTextureSupport.h"
#include "pal/PAL_System.h"
#include "renderer/Renderer_Picture.h"
#include "renderer/Renderer_Surface.h"

namespace {

const char* const kPictures[] = {
    "Animations/WOLMARK.png", "Animations/BACKGROUND.png", "Animations/FIRE.png",
    "Fonts/pausefont/pausefont.png", "Animations/RAYWALK.png",
};

std::string PicturePath(benchmark::State& state) {
  const std::string path = PAL::GetExecutableFolder() + "/Resources/" + kPictures[state.range(0)];
  state.SetLabel(kPictures[state.range(0)]);
  return path;
}

// Decodes the picture, or stops the benchmark with an error.
bool Decode(benchmark::State& state, const std::string& path, Renderer::RgbaImage& picture) {
  if (Renderer::DecodePicture(path, picture)) return true;
  state.SkipWithError("the picture did not decode (build the resources target)");
  return false;
}

void BM_DecodeResource(benchmark::State& state) {
  const std::string path = PicturePath(state);
  for (auto _ : state) {
    Renderer::RgbaImage picture;
    if (!Decode(state, path, picture)) break;
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}

void BM_BuildResourceLevels(benchmark::State& state) {
  const std::string path = PicturePath(state);
  for (auto _ : state) {
    Renderer::RgbaImage picture;
    if (!Decode(state, path, picture)) break;
    for (const auto& [w, h] : Renderer::ComputeLevelSizes(picture.width, picture.height, true, true, 16384)) {
      Renderer::Surface level(0, 0, 0);
      Renderer::ConvertPictureToSurface(Renderer::ScalePicture(picture, w, h), level);
      benchmark::DoNotOptimize(level.GetPixels());
    }
  }
}

void BM_LoadResourceTexture(benchmark::State& state) {
  const std::string path = PicturePath(state);
  Renderer::RgbaImage picture;
  if (!Decode(state, path, picture)) return;
  BenchRenderer::LoadTextureEveryPass(state, path, picture.width);
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void Pictures(benchmark::internal::Benchmark* b) {
  b->DenseRange(0, static_cast<int>(std::size(kPictures)) - 1)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ComputeStatistics("min", Best)
      ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_DecodeResource)->Apply(Pictures);
BENCHMARK(BM_BuildResourceLevels)->Apply(Pictures);
BENCHMARK(BM_LoadResourceTexture)->Apply(Pictures);

}  // namespace
