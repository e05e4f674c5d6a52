#pragma once
// Static collision files: whitespace-separated text, a "Segments" count and
// records "x0,y0,x1,y1,z,userId", then a "Circles" count and records
// "cx,cy,r,z,userId", one record per line. The reader takes exactly one
// character between numbers, so the comma matters.
//
// Screens and every layer but a stage's play layer hold nothing. A play
// layer's segments come from the stage's wall blocks; the generator asks a
// StageGeometry for them, and leaves the file out while none is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct StaticSegment {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // solid on the right of start -> end
  float z = 0;
  std::uint32_t userId = 0;
};

struct StaticCircle {
  float cx = 0, cy = 0, r = 0;
  float z = 0;
  std::uint32_t userId = 0;
};

// Numbers are written without exponents; whole numbers without a point.
std::string FormatStaticCollision(const std::vector<StaticSegment>& segments, const std::vector<StaticCircle>& circles);

// "level<index>_layer<layer>.txt" -> index and layer; false for other names.
bool ParseCollisionFileName(std::string_view fileName, int& levelIndex, int& layer);

class StageGeometry {
public:
  virtual ~StageGeometry() = default;
  // False leaves the level's play layer pending (its stage has no walls yet).
  virtual bool HasPlayLayer(int levelIndex) const {
    (void)levelIndex;
    return true;
  }
  // The static shapes of a stage's play layer.
  virtual bool PlayLayer(int levelIndex, std::vector<StaticSegment>& segments, std::vector<StaticCircle>& circles,
                         std::string& error) const = 0;
};

}  // namespace Tools
