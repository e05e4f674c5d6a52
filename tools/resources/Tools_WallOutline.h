#pragma once
// The static outline of a stage's walls: the boundary of the union of the
// wall blocks, clipped to the band between the floor's underside and the
// ceiling's top, as one-sided segments with the solid on their right.
//
// Faces on the band's own edges are left out (the floor's underside and what
// is stored below it, the ceiling's top, which blocks must fall through), and
// faces shared by touching or overlapping blocks vanish, so idle objects
// resting inside the solid see no buried segments. Up-facing faces carry user
// id 1 (ground), every other face id 0, except the roof of a wire's niche
// (below); z is 0.
//
// A niche is a narrow pocket in the ceiling (solid from its roof up to the
// band's top), walled on both sides, that holds a wire. Its roof carries user id 2: shot balls come to
// rest on it (as on ground) while the player does not stand on it, so balls
// shot up into the niche lie there and combine beside the wire.

#include <map>
#include <string>
#include <vector>

#include "tools/resources/Tools_Collision.h"

namespace Tools {

struct WallBlock {
  float centreX = 0, centreY = 0;
  float halfWidth = 0, halfHeight = 0;
};

// The drawn rectangle of a wall sprite whose square picture has the given
// side: half extents side / 2 times the scale, swapped by a quarter turn.
// False for rotations that are not a multiple of 90 degrees.
bool WallBlockFromSprite(float x, float y, float scaleX, float scaleY, float rotationDegrees, float pictureSide,
                         WallBlock& out);

struct WallLayout {
  std::vector<WallBlock> blocks;
  float bandBottom = 0;
  float bandTop = 0;
  // Extra ground lines (user id 1) written after the outline, as given.
  std::vector<StaticSegment> ledges;
  // Where the stage's wires are (their sprites' centres).
  struct Spot {
    float x = 0, y = 0;
  };
  std::vector<Spot> wires;
};

// The widest pocket that still counts as a wire's niche.
inline constexpr float kNicheMaxWidth = 256.0f;

std::vector<StaticSegment> OutlineWalls(const WallLayout& layout);

// Stage geometry from wall layouts given per level index: what the stage
// data supplies for each stage's play layer.
class WallOutlineGeometry : public StageGeometry {
public:
  void SetLayout(int levelIndex, WallLayout layout);
  bool PlayLayer(int levelIndex, std::vector<StaticSegment>& segments, std::vector<StaticCircle>& circles,
                 std::string& error) const override;

private:
  std::map<int, WallLayout> layouts_;
};

}  // namespace Tools
