// Play-layer collision files outlined from the stages' own data: the reader
// of a stage's wall blocks, and what it makes of stage level11.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tools/resources/Tools_Generator.h"
#include "tools/resources/Tools_StageWalls.h"

namespace {
namespace stage_walls_test {

namespace fs = std::filesystem;
using Tools::StaticSegment;

// Follows a stage's layer text on its way to a collision file: ReadLayer parses the rows into a
// WallLayout, OutlineWalls turns that into directed segments, and BuildResource writes the
// segments out as text. Handwritten rows test the parser's choices and its error messages, while
// level11's real data tests the outline and the file the build left behind. The helpers either
// look for a segment by its exact numbers or probe points against the layout's blocks. The reads
// share one manifest, loaded on first use.
const Tools::Manifest& TheManifest() {
  // The loader runs once per process, so a manifest that fails to load is reported only in the
  // test that asks first; later ones just get what was left in m.
  static const Tools::Manifest manifest = [] {
    Tools::Manifest m;
    std::string error;
    if (!Tools::LoadManifest(HALVEX_RESOURCE_MANIFEST, m, error)) ADD_FAILURE() << error;
    return m;
  }();
  return manifest;
}

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up only
// in the checks made on the text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Read {
  bool ok = false;
  // Separate from ok: a layer with no wall rows reads successfully and leaves this false.
  bool hasWalls = false;
  int level = -1;
  Tools::WallLayout layout;
  std::string error;
};

Read ReadLayer(const std::string& text) {
  Read r;
  r.ok = Tools::ReadStageWallLayout(text, TheManifest(), r.layout, r.level, r.hasWalls, r.error);
  return r;
}

bool InSolid(const Tools::WallLayout& layout, float x, float y) {
  // Blocks may reach past the band, and what lies outside it does not count as solid.
  if (y < layout.bandBottom || y > layout.bandTop) return false;
  return std::any_of(layout.blocks.begin(), layout.blocks.end(), [&](const Tools::WallBlock& b) {
    // Strict comparisons leave a point exactly on a block's edge outside, which is why callers
    // probe a little off a face.
    return std::fabs(x - b.centreX) < b.halfWidth && std::fabs(y - b.centreY) < b.halfHeight;
  });
}

bool Has(const std::vector<StaticSegment>& segments, StaticSegment want) {
  return std::any_of(segments.begin(), segments.end(), [&](const StaticSegment& s) {
    // Exact comparison, direction included: the same face with its ends swapped does not match. z
    // is not compared.
    return s.x0 == want.x0 && s.y0 == want.y0 && s.x1 == want.x1 && s.y1 == want.y1 && s.userId == want.userId;
  });
}

// A top face (id 1, running left to right) under x at height y, within tolerance.
bool StandsOnGround(const std::vector<StaticSegment>& segments, float x, float bottom, float tolerance) {
  return std::any_of(segments.begin(), segments.end(), [&](const StaticSegment& s) {
    return s.userId == 1 && s.y0 == s.y1 && s.x0 <= x && x <= s.x1 && std::fabs(s.y0 - bottom) <= tolerance;
  });
}

// Several rows are traps: an unclosed quote in a comment, "name=floor" inside a quoted text, a
// picture name in quotes, and a plain sprite that uses the wire's picture.
const char* const kRows =
    "layer index=1 hud=no\n"
    "# a \"comment with an open quote\n"
    "text n=1 name=text0 class=HelpClass font=MenuFont text=\"a floor name=floor\" pos=0,0\n"
    "sprite n=2 name=floor class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 collision=0/4.0/1/0/{0}/0 "
    "pos=0,-324 scale=1000,10 physics=no\n"
    "sprite n=3 name=ceiling class=Halvex::Sprite anim=\"WALLB.png\":1x1:1.0 actor=3 collision=0/4.0/1/0/{0}/0 "
    "pos=0,324 scale=1000,10 physics=no\n"
    "sprite n=4 name=sprite0 class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 collision=0/4.0/1/0/{0}/0 "
    "pos=100,-200 scale=4,2 rot=90 physics=no\n"
    "sprite n=5 name=pausemenu class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 collision=0/4.0/1/0/{0}/0 "
    "pos=-1091,3840 opacity=0.5 scale=40,30 z=10 physics=no\n"
    "sprite n=6 name=fall1 class=FallClass anim=FALL1.png:1x1:1.0 actor=6 collision=1/8.0/1/5/{0,1,2,4}/1 "
    "pos=515,-579 z=-0.1 physics=yes\n"
    "sprite n=7 name=fall class=FallClass anim=FALL.png:1x1:1.0 actor=7 collision=1/8.0/1/5/{0,1,2,4}/1 "
    "pos=1813,3 physics=yes\n"
    "sprite n=8 name=fall class=FallClass anim=FALL.png:1x1:1.0 actor=7 collision=none pos=237,-567 physics=no\n"
    "sprite n=9 name=sparkwire class=Sparkwire1_2aClass anim=SPARKWIRE.png:1x1:1.0 actor=33 collision=none "
    "pos=506,173 z=-0.7 physics=no\n"
    "sprite n=10 name=sprite2 class=Halvex::Sprite anim=SPARKWIRE.png:1x1:1.0 actor=18 collision=none "
    "pos=-654,-739 physics=no\n"
    "collisionfile file=level6_layer1.txt\n";

TEST(StageWalls, ReadsBlocksBandAndLedgesOfStoredRigidBlocks) {
  const Read r = ReadLayer(kRows);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.hasWalls);
  // Taken from the collisionfile row, level6_layer1.txt.
  EXPECT_EQ(r.level, 6);
  // The band runs from the floor's bottom to the ceiling's top: -324 - 80 = -404 and 324 + 80 =
  // 404, where 80 is the half height that scale 10 gives.
  EXPECT_EQ(r.layout.bandBottom, -404);
  EXPECT_EQ(r.layout.bandTop, 404);
  // Floor, ceiling (quoted picture) and the quarter-turned block; not the pause backdrop.
  ASSERT_EQ(r.layout.blocks.size(), 3u);
  // Scale 4,2 gives halves of 32 and 16, and rot=90 swaps them.
  EXPECT_EQ(r.layout.blocks[2].halfWidth, 16);
  EXPECT_EQ(r.layout.blocks[2].halfHeight, 32);
  // Only the rigid block stored below the floor gets a ledge.
  ASSERT_EQ(r.layout.ledges.size(), 1u);
  const StaticSegment& ledge = r.layout.ledges[0];
  // The ledge reaches 73 to each side of the block's x of 515 and lies 88 below its y of -579. The
  // other falling blocks get none: one is at y 3, above the floor, and one has physics=no.
  EXPECT_EQ(ledge.x0, 442);
  EXPECT_EQ(ledge.x1, 588);
  EXPECT_EQ(ledge.y0, -667);
  EXPECT_EQ(ledge.y1, -667);
  EXPECT_EQ(ledge.userId, 1u);
  // The wire is noted by its class, not by its picture.
  ASSERT_EQ(r.layout.wires.size(), 1u);
  EXPECT_EQ(r.layout.wires[0].x, 506);
  EXPECT_EQ(r.layout.wires[0].y, 173);
}

TEST(StageWalls, ALayerWithoutWallsWaitsAndFaultyRowsAreNamed) {
  const Read empty = ReadLayer("layer index=1 hud=no\ncollisionfile file=level2_layer1.txt\n");
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_FALSE(empty.hasWalls);
  EXPECT_EQ(empty.level, 2);

  const std::string floorOnly =
      "sprite n=1 name=floor class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 collision=none pos=0,-324 "
      "scale=1000,10 physics=no\n";
  const std::string ceiling =
      "sprite n=2 name=ceiling class=Halvex::Sprite anim=WALLB.png:1x1:1.0 actor=3 collision=none pos=0,324 "
      "scale=1000,10 physics=no\n";
  const std::string file = "collisionfile file=level1_layer1.txt\n";
  struct Case {
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {floorOnly + file, "without a \"floor\" and a \"ceiling\""},
      {floorOnly + ceiling, "no collisionfile"},
      {floorOnly + ceiling + "collisionfile file=level1_layer0.txt\n", "line 3: the collision file"},
      {floorOnly + "sprite n=2 name=x class=Halvex::Sprite anim=WALL.png:1x1:1.0 pos=1,2 rot=45 physics=no\n" +
           ceiling + file,
       "line 2: a wall block turned"},
      {floorOnly + "sprite n=2 name=x class=Halvex::Sprite anim=WALL.png:1x1:1.0 pos=1,y physics=no\n" + file,
       "line 2: pos"},
      {floorOnly + "sprite n=2 name=\"x class=Halvex::Sprite\n" + file, "line 2: a quote"},
      {floorOnly + "sprite n=2 name=x anim=WALL.png:1x1:1.0 pos=1,2 physics=no\n" + file, "line 2: a sprite needs"},
      {floorOnly + ceiling + "sprite n=3 name=f class=FallClass anim=NOSUCH.png:1x1:1.0 pos=0,-600 physics=yes\n" +
           file,
       "line 3: the manifest gives no frame size for NOSUCH.png"},
  };
  for (const Case& c : cases) {
    const Read r = ReadLayer(c.text);
    EXPECT_FALSE(r.ok) << c.why;
    // A substring match, so a message may say more than the part listed here.
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
  }
}

// Stage level11's play layer, read from the stage's own data file.
TEST(StageWalls, Level11OutlineHasItsFacesLedgesAndStandingPlaces) {
  const Read r = ReadLayer(ReadText(fs::path(HALVEX_STAGES_FOLDER) / "level11" / "layer1.txt"));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(r.hasWalls);
  // The folder is called level11, but the level number comes from the file's collisionfile row.
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.layout.blocks.size(), 12u);
  const std::vector<StaticSegment> segments = Tools::OutlineWalls(r.layout);
  ASSERT_EQ(segments.size(), 40u);
  // Eleven top faces of the walls and the two ledges, which carry the ground id as well.
  EXPECT_EQ(std::count_if(segments.begin(), segments.end(), [](const StaticSegment& s) { return s.userId == 1; }),
            11 + 2);

  EXPECT_TRUE(Has(segments, {-8000, -244, -1182, -244, 0, 1}));
  // Only the height and the left end are fixed; where this stretch of floor stops is left open.
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [](const StaticSegment& s) {
    return s.userId == 1 && s.y0 == -244 && s.y1 == -244 && s.x0 == -382;
  }));
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [](const StaticSegment& s) {
    return s.x0 == -382 && s.x1 == -382 && s.y0 > s.y1;  // the left wall's right face, running down
  }));
  EXPECT_TRUE(std::any_of(segments.begin(), segments.end(), [](const StaticSegment& s) {
    return s.x0 == 3968 && s.x1 == 3968 && s.y0 < s.y1;  // the right end wall's left face, running up
  }));
  EXPECT_TRUE(Has(segments, {442, -667, 588, -667, 0, 1}));
  EXPECT_TRUE(Has(segments, {154, -669, 320, -669, 0, 1}));

  // Ledges come after the outline and have no solid block under them, so the probes below must
  // stop before them.
  const std::size_t outline = segments.size() - r.layout.ledges.size();
  for (std::size_t i = 0; i < outline; ++i) {
    const StaticSegment& s = segments[i];
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length = std::hypot(dx, dy);
    // A segment of no length would make the normal below a division by zero.
    ASSERT_GT(length, 0.0f);
    // A quarter turn left of the direction: a face running right, (1,0), gets the normal (0,1), so
    // open space lies above the ground.
    const float nx = -dy / length, ny = dx / length;
    const float mx = (s.x0 + s.x1) * 0.5f, my = (s.y0 + s.y1) * 0.5f;
    // For the face from -8000 to -1182 at y -244 the middle is x -4591, and the probes land at y
    // -243.5, which must be open, and -244.5, which must be solid.
    EXPECT_FALSE(InSolid(r.layout, mx + nx * 0.5f, my + ny * 0.5f)) << s.x0 << "," << s.y0;
    EXPECT_TRUE(InSolid(r.layout, mx - nx * 0.5f, my - ny * 0.5f)) << s.x0 << "," << s.y0;
  }
  // The teleporter (its picture 278 high) stands on the floor; the player
  // (100 high) starts a little above a top face and drops onto it.
  EXPECT_TRUE(StandsOnGround(segments, 3684, -105 - 139, 5));
  const bool playerAbove = std::any_of(segments.begin(), segments.end(), [](const StaticSegment& s) {
    // The player's feet are at -222, so a face at -244 gives a gap of 22, just inside the lower
    // limit; 45 allows ground down to -267.
    const float gap = (-172 - 50) - s.y0;
    return s.userId == 1 && s.y0 == s.y1 && s.x0 <= -199 && -199 <= s.x1 && gap >= 22 && gap <= 45;
  });
  EXPECT_TRUE(playerAbove);
}

TEST(StageWalls, TheBuildWroteLevel11FromTheStageDataAndOnlyStagesWithWallsAreMade) {
  Tools::StageDataGeometry stages;
  std::string error;
  ASSERT_TRUE(stages.Load(HALVEX_STAGES_FOLDER, TheManifest(), error)) << error;
  EXPECT_TRUE(stages.HasPlayLayer(1));
  EXPECT_FALSE(stages.HasPlayLayer(0));

  Tools::TypeFaces noFaces;
  Tools::ManifestEntry entry;
  entry.path = "Layers Collisions/level1_layer1.txt";
  entry.kind = "collision-stage";
  std::vector<std::uint8_t> bytes;
  // Starts as the opposite of what is expected, so the check below proves that the build set it.
  bool pending = true;
  ASSERT_TRUE(Tools::BuildResource(entry, noFaces, &stages, bytes, pending, error)) << error;
  EXPECT_FALSE(pending);
  const std::string text(bytes.begin(), bytes.end());
  // The same 40 segments that the level11 outline has, ledges included.
  EXPECT_EQ(text.rfind("Segments 40\n", 0), 0u) << text;
  // Compares the file in the resources folder with a fresh build byte for byte, so an out-of-date
  // file fails here.
  EXPECT_EQ(ReadText(fs::path(HALVEX_RESOURCES_FOLDER) / entry.path), text);

  // Level 0 has no play layer with walls: the build returns false but sets pending, which marks
  // the entry as waiting and not as faulty.
  entry.path = "Layers Collisions/level0_layer1.txt";
  EXPECT_FALSE(Tools::BuildResource(entry, noFaces, &stages, bytes, pending, error));
  EXPECT_TRUE(pending);
}

}  // namespace stage_walls_test
}  // namespace
