// halvex_resources: writes every file of the resource manifest into a
// Resources folder. Run by the build; see tools/resources/CMakeLists.txt.
//
//   halvex_resources --manifest <file> --fonts <folder> --out <Resources folder>
//                    [--stages <game/stages folder>] [--frame-numbers]
//
// With --stages, the play layers of the stages whose data holds walls are
// outlined from that data; the others stay pending. --frame-numbers writes
// each sheet cell's frame number in its corner, to check a layout by eye;
// the build never passes it, since the numbers would show in the game.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/resources/Tools_Generator.h"
#include "tools/resources/Tools_StageWalls.h"

int main(int argc, char** argv) {
  Tools::GeneratorOptions options;
  std::string manifestFile;
  std::string stagesFolder;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frame-numbers") == 0) {
      options.frameNumbers = true;
      continue;
    }
    if (i + 1 >= argc) {
      usage = true;
      break;
    }
    if (std::strcmp(argv[i], "--manifest") == 0) {
      manifestFile = argv[++i];
    } else if (std::strcmp(argv[i], "--fonts") == 0) {
      options.fontFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--out") == 0) {
      options.outputFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--stages") == 0) {
      stagesFolder = argv[++i];
    } else {
      std::fprintf(stderr, "halvex_resources: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (usage || manifestFile.empty() || options.fontFolder.empty() || options.outputFolder.empty()) {
    std::fprintf(stderr,
                 "usage: halvex_resources --manifest <file> --fonts <folder> --out <folder> [--stages <folder>]"
                 " [--frame-numbers]\n");
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  Tools::Manifest manifest;
  std::string error;
  if (!Tools::LoadManifest(manifestFile, manifest, error)) {
    std::fprintf(stderr, "halvex_resources: %s\n", error.c_str());
    return 1;
  }
  Tools::StageDataGeometry stages;
  if (!stagesFolder.empty()) {
    if (!stages.Load(stagesFolder, manifest, error)) {
      std::fprintf(stderr, "halvex_resources: %s\n", error.c_str());
      return 1;
    }
    options.stageGeometry = &stages;
  }
  Tools::GeneratorReport report;
  const bool ok = Tools::GenerateResources(manifest, options, report);
  for (const std::string& e : report.errors) std::fprintf(stderr, "halvex_resources: %s\n", e.c_str());
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("halvex_resources: wrote %zu files in %lld ms", report.written, static_cast<long long>(ms));
  if (!report.pending.empty()) std::printf("; %zu play-layer collision files wait for stage data", report.pending.size());
  std::printf("\n");
  return ok ? 0 : 1;
}
