// The outline of a stage's walls: the shape a play layer's static collision
// file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/resources/Tools_Generator.h"
#include "tools/resources/Tools_WallOutline.h"

namespace {

using Tools::StaticSegment;
using Tools::WallBlock;

constexpr float kBottom = -404, kTop = 404;

bool InSolid(const Tools::WallLayout& layout, float x, float y) {
  if (y < layout.bandBottom || y > layout.bandTop) return false;
  return std::any_of(layout.blocks.begin(), layout.blocks.end(), [&](const WallBlock& b) {
    return std::fabs(x - b.centreX) < b.halfWidth && std::fabs(y - b.centreY) < b.halfHeight;
  });
}

// A floor interrupted by a wall rising to the ceiling, a box half sunk in the
// floor, a platform of two touching blocks, and a block stored below the band.
Tools::WallLayout SmallStage() {
  Tools::WallLayout layout;
  layout.bandBottom = kBottom;
  layout.bandTop = kTop;
  layout.blocks = {
      {0, -324, 8000, 80},    // floor, y -404..-244
      {0, 394, 8000, 10},     // ceiling, y 384..404
      {-782, 0, 400, 500},    // wall x -1182..-382, beyond the band both ways
      {2000, -240, 50, 50},   // box, top at -190, sunk into the floor
      {1000, 0, 100, 8},      // platform x 900..1100
      {1150, 0, 50, 8},       // touching it: x 1100..1200
      {500, -600, 50, 50},    // stored below the floor
  };
  return layout;
}

bool Has(const std::vector<StaticSegment>& segments, StaticSegment want) {
  return std::any_of(segments.begin(), segments.end(), [&](const StaticSegment& s) {
    return s.x0 == want.x0 && s.y0 == want.y0 && s.x1 == want.x1 && s.y1 == want.y1 && s.userId == want.userId;
  });
}

TEST(WallOutline, OutlinesTheUnionInsideTheBandWithTheSolidOnTheRight) {
  const Tools::WallLayout layout = SmallStage();
  const std::vector<StaticSegment> segments = Tools::OutlineWalls(layout);
  ASSERT_EQ(segments.size(), 18u);
  EXPECT_EQ(std::count_if(segments.begin(), segments.end(), [](const StaticSegment& s) { return s.userId == 1; }), 5);

  // Ground runs left to right; faces shared by touching blocks are gone.
  EXPECT_TRUE(Has(segments, {-8000, -244, -1182, -244, 0, 1}));
  EXPECT_TRUE(Has(segments, {-382, -244, 1950, -244, 0, 1}));
  EXPECT_TRUE(Has(segments, {1950, -190, 2050, -190, 0, 1}));
  EXPECT_TRUE(Has(segments, {2050, -244, 8000, -244, 0, 1}));
  EXPECT_TRUE(Has(segments, {900, 8, 1200, 8, 0, 1}));
  // The wall's faces stop at the floor and the ceiling; the right face runs down.
  EXPECT_TRUE(Has(segments, {-382, 384, -382, -244, 0, 0}));
  EXPECT_TRUE(Has(segments, {-1182, -244, -1182, 384, 0, 0}));
  EXPECT_TRUE(Has(segments, {1200, 8, 1200, -8, 0, 0}));
  EXPECT_TRUE(Has(segments, {1200, -8, 900, -8, 0, 0}));

  for (const StaticSegment& s : segments) {
    EXPECT_EQ(s.z, 0.0f);
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length = std::hypot(dx, dy);
    ASSERT_GT(length, 0.0f);
    EXPECT_TRUE(dx == 0.0f || dy == 0.0f);
    // The front normal, a quarter turn left of the direction, points out of the solid.
    const float nx = -dy / length, ny = dx / length;
    const float mx = (s.x0 + s.x1) * 0.5f, my = (s.y0 + s.y1) * 0.5f;
    EXPECT_FALSE(InSolid(layout, mx + nx * 0.5f, my + ny * 0.5f)) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    EXPECT_TRUE(InSolid(layout, mx - nx * 0.5f, my - ny * 0.5f)) << s.x0 << "," << s.y0 << " " << s.x1 << "," << s.y1;
    EXPECT_EQ(s.userId, ny > 0.5f ? 1u : 0u);
    // Nothing on the band's edges or below it.
    EXPECT_FALSE(dy == 0.0f && (s.y0 == kBottom || s.y0 == kTop));
    EXPECT_GE(std::min(s.y0, s.y1), kBottom);
  }
  // Maximal: no two segments of one direction continue each other.
  for (const StaticSegment& a : segments) {
    for (const StaticSegment& b : segments) {
      EXPECT_FALSE(&a != &b && a.x1 == b.x0 && a.y1 == b.y0 && (a.x1 - a.x0) * (b.y1 - b.y0) == (a.y1 - a.y0) * (b.x1 - b.x0))
          << "split at " << a.x1 << "," << a.y1;
    }
  }
}

TEST(WallOutline, LedgesFollowTheOutlineAsGround) {
  Tools::WallLayout layout = SmallStage();
  layout.ledges = {{442, -667, 588, -667, 0, 7}};
  const std::vector<StaticSegment> segments = Tools::OutlineWalls(layout);
  ASSERT_EQ(segments.size(), 19u);
  EXPECT_TRUE(Has({segments.back()}, {442, -667, 588, -667, 0, 1}));
}

TEST(WallOutline, SpriteRectanglesTurnWithQuarterTurnsOnly) {
  struct Case {
    float sx, sy, degrees;
    bool ok;
    float hw, hh;
  };
  const Case cases[] = {
      {10, 2, 0, true, 80, 16},   {10, 2, 90, true, 16, 80},   {10, 2, 180, true, 80, 16},
      {10, 2, 270, true, 16, 80}, {10, 2, -90, true, 16, 80},  {-10, -2, 0, true, 80, 16},
      {10, 2, 45, false, 0, 0},   {10, 2, NAN, false, 0, 0},
  };
  for (const Case& c : cases) {
    WallBlock block;
    ASSERT_EQ(Tools::WallBlockFromSprite(5, 6, c.sx, c.sy, c.degrees, 16, block), c.ok) << c.degrees;
    if (!c.ok) continue;
    EXPECT_EQ(block.centreX, 5);
    EXPECT_EQ(block.centreY, 6);
    EXPECT_EQ(block.halfWidth, c.hw) << c.degrees;
    EXPECT_EQ(block.halfHeight, c.hh) << c.degrees;
  }
}

TEST(WallOutline, TheRoofOfACeilingNicheHoldingAWireIsGroundForBalls) {
  // Two pillars hang from the ceiling (y 384..404); a platform on two legs
  // stands lower down. Each case puts a wire somewhere and names the user id
  // the roof above it gets: only a narrow niche of the ceiling with the wire
  // inside is one balls lie in.
  struct Case {
    const char* what;
    float pillarGap;  // between the pillars' inner faces
    Tools::WallLayout::Spot wire;
    float roofY;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"a wire in a narrow niche", 120, {3100, 330}, 384, 2},
      {"a niche as wide as a niche may be", Tools::kNicheMaxWidth, {3100, 330}, 384, 2},
      {"a niche without a wire", 120, {5000, 330}, 384, 0},
      {"a pocket too wide to be a niche", 400, {3100, 330}, 384, 0},
      {"a wire far below the niche", 120, {3100, 384 - Tools::kNicheMaxWidth - 10}, 384, 0},
      {"a wire under a platform between its legs", 120, {6000, -30}, -8, 0},
  };
  for (const Case& c : cases) {
    Tools::WallLayout layout = SmallStage();
    const float left = 3100 - c.pillarGap / 2, right = 3100 + c.pillarGap / 2;
    layout.blocks.push_back({left - 40, 300, 40, 84});   // x left-80..left, y 216..384
    layout.blocks.push_back({right + 40, 300, 40, 84});  // x right..right+80
    layout.blocks.push_back({6000, 0, 100, 8});          // platform x 5900..6100, y -8..8
    layout.blocks.push_back({5930, -30, 10, 30});        // its legs, down to -60
    layout.blocks.push_back({6070, -30, 10, 30});
    layout.wires = {c.wire};
    const std::vector<StaticSegment> segments = Tools::OutlineWalls(layout);
    const float roofLeft = c.roofY > 0 ? left : 5940, roofRight = c.roofY > 0 ? right : 6060;
    EXPECT_TRUE(Has(segments, {roofRight, c.roofY, roofLeft, c.roofY, 0, c.want})) << c.what;
    // Nothing else changes: every other roof stays a wall.
    EXPECT_EQ(std::count_if(segments.begin(), segments.end(), [](const StaticSegment& s) { return s.userId == 2; }),
              c.want == 2 ? 1 : 0)
        << c.what;
  }
}

TEST(WallOutline, GeometryFillsAPlayLayerFileAndNamesAMissingLevel) {
  Tools::WallOutlineGeometry geometry;
  geometry.SetLayout(1, SmallStage());
  Tools::TypeFaces noFaces;
  Tools::ManifestEntry entry;
  entry.path = "Layers Collisions/level1_layer1.txt";
  entry.kind = "collision-stage";
  std::vector<std::uint8_t> bytes;
  bool pending = true;
  std::string error;
  ASSERT_TRUE(Tools::BuildResource(entry, noFaces, &geometry, bytes, pending, error)) << error;
  EXPECT_FALSE(pending);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("Segments 18\n-8000,-244,-1182,-244,0,1\n-382,-244,1950,-244,0,1\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nCircles 0\n"), std::string::npos);

  entry.path = "Layers Collisions/level2_layer1.txt";
  EXPECT_FALSE(Tools::BuildResource(entry, noFaces, &geometry, bytes, pending, error));
  EXPECT_FALSE(pending);
  EXPECT_NE(error.find("no wall layout for level 2"), std::string::npos) << error;
  EXPECT_FALSE(Tools::BuildResource(entry, noFaces, nullptr, bytes, pending, error));
  EXPECT_TRUE(pending);
}

}  // namespace
