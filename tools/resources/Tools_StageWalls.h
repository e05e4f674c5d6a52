#pragma once
// The wall layout of a stage's play layer, read from the stage's own data
// file (game/stages/<stage>/layer1.txt), so a play layer's static collision
// file follows the stage as it is built and never drifts from it.
//
// Blocks are the sprites that show WALL.png or WALLB.png, except the pause
// backdrop "pausemenu", which is parked off the field. The band runs from the
// underside of the sprite named "floor" to the top of the one named
// "ceiling". A rigid FallClass block stored below the band gets a ledge two
// units under its picture's bottom, eight units wider on each side, so it
// comes to rest instead of falling out of the layer. Wires (the Sparkwire
// classes) are noted, so that the roof of a niche holding one is made for
// balls to lie on.

#include <set>
#include <string>
#include <string_view>

#include "tools/resources/Tools_Manifest.h"
#include "tools/resources/Tools_WallOutline.h"

namespace Tools {

// Reads one play-layer file. `levelIndex` comes from the file's
// collisionfile row ("level<i>_layer1.txt"). False with a reason (with the
// line number) when a row the layout needs cannot be read; `hasWalls` is
// false, and the layout empty, for a layer without floor, ceiling or blocks
// (a stage whose content is not written yet).
bool ReadStageWallLayout(std::string_view layerText, const Manifest& manifest, WallLayout& layout, int& levelIndex,
                         bool& hasWalls, std::string& error);

// The play layers of every stage folder below a stages folder that holds
// walls. A level without walls is left pending.
class StageDataGeometry : public StageGeometry {
public:
  // Reads <stagesFolder>/<stage>/layer1.txt of every stage folder present.
  bool Load(const std::string& stagesFolder, const Manifest& manifest, std::string& error);
  void SetLayout(int levelIndex, WallLayout layout);

  bool HasPlayLayer(int levelIndex) const override;
  bool PlayLayer(int levelIndex, std::vector<StaticSegment>& segments, std::vector<StaticCircle>& circles,
                 std::string& error) const override;

private:
  WallOutlineGeometry walls_;
  std::set<int> levels_;
};

}  // namespace Tools
