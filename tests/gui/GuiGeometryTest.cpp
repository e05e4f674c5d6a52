/*
 * Checks the plain geometry and path building under the GUI without a window or a renderer.
 * Rectangles are given as left, bottom, width and height, and the textured kind adds one texture
 * coordinate per corner. The tests cover containment, intersection, clipping with texture
 * adjustment and the streamed form. The path tests compare resource paths with the executable's
 * folder, first as built and then as resolved for the file system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Core_File.h"
#include "gui/Gui_Rectangle.h"
#include "gui/Gui_ResourceFolders.h"
#include "pal/PAL_System.h"

namespace {

using GUI::NRectangle;
using GUI::TRectangle;
using Math::Vector2D;

// The rectangle spans 10 to 40 and 20 to 60 with all four borders included. Comparisons with NaN
// are false, so the test for being inside must be phrased so that a false comparison means
// outside.
TEST(GuiRectangle, IsInsideCountsBordersAndRejectsNaN) {
  const NRectangle r(10, 20, 30, 40);
  struct Case {
    float x, y;
    bool inside;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {10, 20, true}, {40, 60, true}, {25, 30, true},  // corners and middle
      {41, 30, false}, {25, 61, false}, {9, 30, false}, {25, 19, false},
      {nan, 30, false}, {25, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(r.IsInside(c.x, c.y), c.inside);
  }
}

// The result runs from the larger left and bottom to the smaller right and top, and is written
// even without an overlap. For the disjoint pair that gives a width of 10 - 30 = -20 and a height
// of 10 - 40 = -30, so callers must check the return value or IsValid before using it.
TEST(GuiRectangle, IntersectNeedsAFullPixelEachWayAndAlwaysWritesOut) {
  struct Case {
    const char* name;
    NRectangle a, b;
    bool overlaps;
    NRectangle out;
  };
  const Case cases[] = {
      {"shared vertical edge", {0, 0, 10, 10}, {10, 0, 10, 10}, false, {10, 0, 0, 10}},
      {"shared horizontal edge", {0, 0, 10, 10}, {0, 10, 10, 10}, false, {0, 10, 10, 0}},
      {"half-pixel overlap", {0, 0, 10, 10}, {9.5f, 0, 10, 10}, false, {9.5f, 0, 0.5f, 10}},
      {"one pixel", {0, 0, 10, 10}, {9, 9, 10, 10}, true, {9, 9, 1, 1}},
      {"contained", {0, 0, 100, 100}, {20, 30, 10, 5}, true, {20, 30, 10, 5}},
      {"disjoint", {0, 0, 10, 10}, {30, 40, 5, 5}, false, {30, 40, -20, -30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler values differ from every expected result, so a skipped write would show.
    NRectangle out(-1, -1, -1, -1);
    EXPECT_EQ(NRectangle::Intersect(out, c.a, c.b), c.overlaps);
    EXPECT_EQ(out, c.out);
    // Swapping the arguments must change neither the answer nor the rectangle.
    NRectangle swapped;
    EXPECT_EQ(NRectangle::Intersect(swapped, c.b, c.a), c.overlaps);
    EXPECT_EQ(swapped, c.out);
    EXPECT_EQ(out.IsValid(), c.overlaps);
  }
}

// Corners run from bottom left to bottom right, top right and top left. Setting all four allows
// mirrored textures, which the plain constructor's upright 0 to 1 mapping cannot express.
TRectangle Textured(NRectangle r, Vector2D c0, Vector2D c1, Vector2D c2, Vector2D c3) {
  TRectangle t(r);
  t.SetTexCoord(0, c0);
  t.SetTexCoord(1, c1);
  t.SetTexCoord(2, c2);
  t.SetTexCoord(3, c3);
  return t;
}

// Texture coordinates are interpolated between the rectangle's own corners, not assumed to grow
// with x and y. The bottom quarter ends at height 25 of 100, giving 0.25. With u mirrored from 1
// to 0, cutting at half the width gives 1 + 0.5 * (0 - 1) = 0.5.
TEST(GuiRectangle, ClipCutsTheTextureInProportion) {
  const TRectangle upright(0, 0, 100, 100);
  const TRectangle mirroredU = Textured({0, 0, 100, 100}, {1, 0}, {0, 0}, {0, 1}, {1, 1});
  const TRectangle mirroredV = Textured({0, 0, 100, 100}, {0, 1}, {1, 1}, {1, 0}, {0, 0});
  struct Case {
    const char* name;
    TRectangle r;
    NRectangle clip;
    NRectangle out;
    Vector2D uv[4];
  };
  const Case cases[] = {
      {"right half", upright, {50, 0, 100, 100}, {50, 0, 50, 100}, {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}},
      {"bottom quarter", upright, {-10, -10, 200, 35}, {0, 0, 100, 25}, {{0, 0}, {1, 0}, {1, 0.25f}, {0, 0.25f}}},
      {"inside the clip", upright, {-5, -5, 200, 200}, {0, 0, 100, 100}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"mirrored u, left half", mirroredU, {0, 0, 50, 100}, {0, 0, 50, 100},
       {{1, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}}},
      {"mirrored v, top half", mirroredV, {0, 50, 100, 100}, {0, 50, 100, 50},
       {{0, 0.5f}, {1, 0.5f}, {1, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRectangle out;
    ASSERT_TRUE(TRectangle::Clip(out, c.r, c.clip));
    // The cast limits this comparison to the position and size. Texture coordinates follow
    // separately with a float tolerance.
    EXPECT_EQ(static_cast<const NRectangle&>(out), c.out);
    for (unsigned k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(out.GetTexCoord(k).x, c.uv[k].x) << "corner " << k;
      EXPECT_FLOAT_EQ(out.GetTexCoord(k).y, c.uv[k].y) << "corner " << k;
    }
  }
}

// Unlike Intersect, a failed Clip must not write its output. The clips touch the right edge,
// overlap it by half a pixel, touch the bottom edge from below and lie apart.
TEST(GuiRectangle, ClipLeavesOutUntouchedWithoutAFullPixel) {
  const TRectangle r(0, 0, 100, 100);
  const NRectangle clips[] = {{100, 0, 50, 50}, {99.5f, 0, 50, 50}, {0, -20, 100, 20}, {300, 300, 5, 5}};
  for (const NRectangle& clip : clips) {
    TRectangle out(7, 8, 9, 10);
    // Marks one texture corner as well, so that a write to the coordinates alone would also be
    // noticed.
    out.SetTexCoord(2, {5, 5});
    EXPECT_FALSE(TRectangle::Clip(out, r, clip));
    EXPECT_EQ(out, NRectangle(7, 8, 9, 10));
    EXPECT_EQ(out.GetTexCoord(2), Vector2D(5, 5));
  }
}

TEST(GuiRectangle, StreamsFieldByField) {
  TRectangle t = Textured({1, 2, 3, 4}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f});
  Core::MemoryFile file;
  file << NRectangle(5, 6, 7, 8);
  GUI::WriteTRectangle(file, t);
  // A plain rectangle is four floats, 16 bytes. The textured one adds two floats for each of four
  // corners, 4 + 8 = 12 floats or 48 bytes.
  EXPECT_EQ(file.Bytes().size(), 16u + 48u);
  NRectangle n;
  TRectangle back;
  file >> n;
  GUI::ReadTRectangle(file, back);
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(n, NRectangle(5, 6, 7, 8));
  EXPECT_EQ(static_cast<const NRectangle&>(back), NRectangle(1, 2, 3, 4));
  for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(back.GetTexCoord(k), t.GetTexCoord(k));
}

// Skins and fonts have a folder of their own whose name is repeated as the file's base name, while
// overlays, cursors and loose skin files sit directly in their folder. An empty name therefore
// leaves two trailing separators for skins and fonts but one for cursors.
TEST(GuiResourceFolders, PathsSitUnderTheExecutableFolder) {
  const std::string base = PAL::GetExecutableFolder() + "\\Resources";
  struct Case {
    Core::String path;
    std::string expected;
  };
  const Case cases[] = {
      {GUI::GetSkinPath("DefaultButtonSkin"), base + "\\Skins\\DefaultButtonSkin\\DefaultButtonSkin"},
      {GUI::GetFontPath("DefaultFont"), base + "\\Fonts\\DefaultFont\\DefaultFont"},
      {GUI::GetOverlayPath("ComboDown.png"), base + "\\Skins\\Overlays\\ComboDown.png"},
      {GUI::GetSkinsFilePath("White.png"), base + "\\Skins\\White.png"},
      {GUI::GetCursorPath("Arrow.png"), base + "\\Cursors\\Arrow.png"},
      {GUI::GetSkinPath(""), base + "\\Skins\\\\"},
      {GUI::GetFontPath(""), base + "\\Fonts\\\\"},
      {GUI::GetCursorPath(""), base + "\\Cursors\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(Core::ToStdString(c.path), c.expected);
  EXPECT_EQ(GUI::GetResourcesFolderName(), "Resources");
}

// Paths are built with backslashes and only ResolvePath turns them into the slashes that the file
// system needs.
TEST(GuiResourceFolders, ResolveToSlashSeparatedPaths) {
  EXPECT_EQ(PAL::ResolvePath(Core::ToStdString(GUI::GetSkinPath("DefaultFormSkin"))),
            PAL::GetExecutableFolder() + "/Resources/Skins/DefaultFormSkin/DefaultFormSkin");
  EXPECT_EQ(PAL::ResolvePath(Core::ToStdString(GUI::GetFontPath("DefaultFont"))),
            PAL::GetExecutableFolder() + "/Resources/Fonts/DefaultFont/DefaultFont");
}

}  // namespace
