#pragma once
// Fixtures of the drawing-leaf and application tests: a texture that only
// knows its size, .fbf bytes built field by field, and files in a private
// temporary folder.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Core_String.h"
#include "engine/Engine_BitmapFont.h"
#include "renderer/Renderer_Texture.h"
#include "tests/common/FakeTextureSupport.h"

namespace LeavesTest {

// A texture of a given size that owns no GL object.
using SizedTexture = HalvexTest::FakeTexture;

// Metrics where glyph k has g1 = 10 + k, g2 = 12, g3 = 20, g6 = 0, g7 = 0,
// g8 = k % 3; w2 = 18, w4 = 25, w6 = 2, w7 = 30.
Engine::FontMetrics SampleMetrics();
// The .fbf bytes of the metrics with a face name of nameUnits UTF-16 units.
std::vector<std::uint8_t> FbfBytes(const Engine::FontMetrics& metrics, std::uint32_t nameUnits = 5);

// A folder of its own in the temporary directory, removed with everything
// in it when the object goes.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A PNG whose texel (x, y) (y from the top row) is texel(x, y), 0xRRGGBBAA,
// written with SDL_image.
bool WritePng(const std::string& path, int width, int height,
              const std::function<std::uint32_t(int x, int y)>& texel);
// A PNG of one colour (0xRRGGBBAA).
bool WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgba);

}  // namespace LeavesTest
