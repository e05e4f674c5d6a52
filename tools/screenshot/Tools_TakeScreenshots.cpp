// brenlow_screenshot: pictures of the menu and of each world's first stage,
// as PNG files, for the README. Needs an X display (Xvfb will do):
//
//   xvfb-run -a build/default/bin/brenlow_screenshot docs/screenshots
//
//   brenlow_screenshot <output folder> [--size <width>x<height>]
//
// The game runs from the executable's folder (its generated Resources) in a
// temporary working folder of its own, without sound. Without --size the
// pictures keep the window's 1024 x 768.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Core_Initializer.h"
#include "math/Math_BoundingBox.h"
#include "pal/PAL_System.h"
#include "tools/screenshot/Tools_Screenshot.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: brenlow_screenshot <output folder> [--size <width>x<height>]\n");
  return 2;
}

bool ParseSize(const char* text, std::uint32_t& width, std::uint32_t& height) {
  unsigned w = 0;
  unsigned h = 0;
  char end = 0;
  if (std::sscanf(text, "%ux%u%c", &w, &h, &end) != 2 || w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::uint32_t width = 0xFFFFFFFFu;
  std::uint32_t height = 0xFFFFFFFFu;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0) {
      if (i + 1 >= argc || !ParseSize(argv[i + 1], width, height)) return Usage();
      ++i;
    } else if (argv[i][0] == '-' || !folder.empty()) {
      return Usage();
    } else {
      folder = argv[i];
    }
  }
  if (folder.empty()) return Usage();

  // Pictures need no sound; nothing is played on the machine's speakers.
  ::setenv("ALSOFT_DRIVERS", "null", 1);
  // A failure is printed, never shown in a box nobody can close.
  PAL::SetMessageBoxHandler({});

  bool ok = false;
  std::vector<std::string> written;
  std::string error;
  {
    Core::Initializer core;
    Math::BoundingBox::CreateMergeBuffer();
    ok = Tools::WriteShots(folder, width, height, written, error);
    Math::BoundingBox::DestroyMergeBuffer();
  }
  for (const std::string& file : written) std::printf("brenlow_screenshot: wrote %s\n", file.c_str());
  if (!ok) {
    std::fprintf(stderr, "brenlow_screenshot: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
