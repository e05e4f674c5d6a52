/*
 * Names files in the temporary folder and fills them with encoded pictures, headed raw pixels or
 * arbitrary bytes. RawPicture only builds bytes in memory, so its result goes through WriteBytes
 * to reach the disk. A failed ASSERT in the writers ends just the helper, and the calling test
 * runs on.
 */
#include "tests/renderer/RendererTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace RendererTest {

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("hvx_" + std::to_string(getpid()) + "_" + name)).string();
}

void WritePicture(const std::string& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint8_t>& rgbaTopFirst) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                        SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are copied one at a time because the surface's pitch may be wider than width * 4.
    std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * static_cast<std::uint32_t>(surface->pitch),
                &rgbaTopFirst[y * width * 4], width * 4);
  }
  int result = -1;
  // Needs a path of at least four characters; an extension not matched below leaves result at -1
  // and fails the last check.
  const std::string extension = path.substr(path.size() - 4);
  if (extension == ".png" || extension == ".PNG") {
    result = IMG_SavePNG(surface, path.c_str());
  } else if (extension == ".bmp") {
    result = SDL_SaveBMP(surface, path.c_str());
  } else if (extension == ".jpg") {
    result = IMG_SaveJPG(surface, path.c_str(), 100);
  }
  SDL_FreeSurface(surface);
  ASSERT_EQ(result, 0) << SDL_GetError();
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<std::uint8_t> RawPicture(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t pitch, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t word : {format, width, height, pitch}) {
    // Low byte first on every machine: 5000 (0x1388) becomes 88 13 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

}  // namespace RendererTest
