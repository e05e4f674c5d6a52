// Loading a 1024 x 1024 PNG as a mipmapped texture, split into its stages
// so the full load can be read against the decode alone (the baseline):
//   BM_DecodePng        SDL2_image decode into RGBA (baseline)
//   BM_BuildLevels      decode + our scaling and transparent-pixel rule
//                       for all 11 levels, no GL
//   BM_LoadAndUpload    the whole texture load through GetTexture, upload
//                       of every level included
// Needs a display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/renderer/BenchTextureSupport.h"
#include "core/Core_Initializer.h"
#include "renderer/Renderer_Picture.h"

namespace {

constexpr int kSide = 1024;

const std::string& PicturePath() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("hvx_bench_" + std::to_string(getpid()) + ".png")).string();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        std::uint8_t* p = pixels + y * surface->pitch + x * 4;
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = static_cast<std::uint8_t>(x ^ y);
        p[3] = ((x / 64 + y / 64) % 3 == 0) ? 0 : 255;  // transparent patches
      }
    }
    IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    return file;
  }();
  return path;
}

void BM_DecodePng(benchmark::State& state) {
  for (auto _ : state) {
    Renderer::RgbaImage picture;
    benchmark::DoNotOptimize(Renderer::DecodePicture(PicturePath(), picture));
  }
}

void BM_BuildLevels(benchmark::State& state) {
  for (auto _ : state) {
    Renderer::RgbaImage picture;
    Renderer::DecodePicture(PicturePath(), picture);
    for (const auto& [w, h] : Renderer::ComputeLevelSizes(picture.width, picture.height, true, true, 4096)) {
      Renderer::Surface level(w, h, 0);
      Renderer::ConvertPictureToSurface(Renderer::ScalePicture(picture, w, h), level);
      benchmark::DoNotOptimize(level.GetPixels());
    }
  }
}

void BM_LoadAndUpload(benchmark::State& state) {
  BenchRenderer::LoadTextureEveryPass(state, PicturePath(), kSide);
}

double Best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", Best)->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildLevels)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", Best)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadAndUpload)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", Best)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(PicturePath());
  return 0;
}
