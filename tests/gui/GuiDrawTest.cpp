/*
 * Checks what GUI images, cursors and text hand to the render queue, reading back the queued
 * screen objects instead of rendered pixels. Image and cursor tests write a small skin or name a
 * picture, draw, and then inspect corners, texture coordinates, depth and visibility. Text tests
 * lay out strings with a made-up font and read the vertex and index arrays of one reused context.
 * Record tests save objects to a memory file, load them again and compare, also with damaged or
 * relocated input. Queued objects pile up within a test, so the queue is cleared wherever a later
 * count must stand alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "gui/Gui_Cursor.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_GuiImage.h"
#include "gui/Gui_StringRenderContext.h"
#include "pal/PAL_System.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

using GUI::GuiImage;
using GUI::NRectangle;
using GUI::SkinRecord;
using Math::Vector2D;

// A 32 x 32 frame with inner lines at 8 and 24, so each border is 8 wide and the centre takes
// texture coordinates 8/32 = 0.25 to 24/32 = 0.75.
const SkinRecord kDrawSkin{0, 0, 32, 32, 8, 24, 8, 24};

// The process id keeps test processes that run side by side from overwriting each other's files.
// The result has no extension, as skin loading expects a base path.
std::string TempBase(const char* name) { return ::testing::TempDir() + "gui_" + std::to_string(getpid()) + "_" + name; }

// Adds access to the HUD's graphics and the queue, plus an image that is backed by real files on
// disk.
class DrawTest : public GuiTest::GuiFixture {
protected:
  GUI::Graphics& G() { return *hud->GetGraphics(); }
  const std::vector<Core::SmartPtr<Engine::ScreenObject>>& Queued() { return queue->GetScreenObjects(); }

  // Writes the skin files first, because the image loads them from the base path while it is being
  // constructed. Each call rewrites the same files, so two images in one test share a skin.
  Core::SmartPtr<GuiImage> FixtureImage(float w, float h) {
    const std::string base = TempBase("fixture");
    GuiTest::WriteSkin(base, {kDrawSkin});
    return Core::SmartPtr<GuiImage>(HVX_NEW GuiImage(Core::ToCoreString(base), w, h));
  }
};

TEST_F(DrawTest, SkinnedImageQueuesItsPartsWithTheirSizesAndUVs) {
  Core::SmartPtr<GuiImage> image = FixtureImage(100, 40);
  ASSERT_TRUE(image->IsLoaded());
  image->SetPosition(Vector2D(10, 20));
  image->SetDepth(7);
  image->SetOpacity(0.5f);
  image->Draw(NRectangle(0, 0, 1024, 768));
  ASSERT_EQ(Queued().size(), 9u);
  // Parts run row by row from the top left, so index 4 of the nine is the centre. It starts at 10
  // + 8 = 18 and 20 + 8 = 28 and ends at 10 + 100 - 8 = 102 and 20 + 40 - 8 = 52.
  const auto* centre = dynamic_cast<const GUI::ImageRenderContext*>(Queued()[4].Get());
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->corners[0], Math::Vector3D(18, 28, 0));
  EXPECT_EQ(centre->corners[2], Math::Vector3D(102, 52, 0));
  EXPECT_EQ(centre->texCoords[0], Vector2D(0.25f, 0.25f));
  EXPECT_EQ(centre->texCoords[2], Vector2D(0.75f, 0.75f));
  EXPECT_EQ(centre->GetDepth(), 7.0f);
  EXPECT_EQ(centre->GetColor().a, 0.5f);
  EXPECT_EQ(centre->GetEffect().Get(), G().GetImageEffect().Get());

  queue->ClearScreenObjects();
  // Two borders of 8 need 16, more than the 10 available, so the middle row and column shrink to
  // nothing and their five parts are not queued.
  image->SetWidth(10);
  image->SetHeight(10);
  image->Draw(NRectangle(0, 0, 1024, 768));
  EXPECT_EQ(Queued().size(), 4u) << "at 10 x 10 only the four overlapping corners are drawn";
  for (unsigned k : {0u, 2u, 6u, 8u}) {
    EXPECT_EQ(image->GetPart(k).width, 8.0f);
    EXPECT_EQ(image->GetPart(k).height, 8.0f);
  }
}

TEST_F(DrawTest, SetFrameOutOfRangeOrEqualChangesNothing) {
  Core::SmartPtr<GuiImage> image = FixtureImage(100, 40);
  // Drawing clears the dirty flag, which the setters below must then leave alone.
  image->Draw(NRectangle(0, 0, 1024, 768));
  ASSERT_FALSE(image->IsDirty());
  // The skin has one frame, so 1 is out of range, while 0 is already the current frame. Neither
  // may mark the image dirty.
  image->SetFrame(1);
  image->SetFrame(0);
  image->SetWidth(100);
  image->SetPosition(image->GetPosition());
  EXPECT_FALSE(image->IsDirty());
  EXPECT_EQ(image->GetCurrentFrame(), 0u);
  // A real change must still set the flag, otherwise the checks above would pass with setters that
  // never mark anything.
  image->SetOpacity(0.3f);
  EXPECT_TRUE(image->IsDirty());
}

TEST_F(DrawTest, AHalfClipHidesPartsAndCutsTheirTexture) {
  Core::SmartPtr<GuiImage> image = FixtureImage(100, 40);
  // The right column begins at 100 - 8 = 92, beyond the clip edge at 50. The centre spans 8 to 92
  // and keeps 42 of its 84 units, so its right texture edge moves to 0.25 + 0.5 * 0.5 = 0.5.
  image->Draw(NRectangle(0, 0, 50, 40));
  ASSERT_EQ(Queued().size(), 6u) << "the right column is hidden";
  EXPECT_FALSE(image->GetContext(2)->IsVisible());
  const auto& centre = *image->GetContext(4);
  EXPECT_EQ(centre.corners[1].x, 50.0f);
  EXPECT_FLOAT_EQ(centre.texCoords[1].x, 0.5f);
  EXPECT_FLOAT_EQ(centre.texCoords[0].x, 0.25f);
}

TEST_F(DrawTest, BadSkinsLoadNoFramesAndDrawNothing) {
  const std::string huge = TempBase("huge");
  GuiTest::WriteSkin(huge, {});
  {
    // The scope closes the file before the image reads it. The count claims far more frames than
    // the single record that follows.
    Core::DiskFile file(Core::ToCoreString(huge + ".gui"), Core::DiskFile::kWrite);
    Core::WriteU32(file, 0xFFFFFFFFu);
    GUI::WriteSkinRecord(file, kDrawSkin);
  }
  const std::string noPicture = TempBase("nopicture");
  // A picture left by an earlier run under the same process id would make this case load.
  std::remove((noPicture + ".png").c_str());
  GuiTest::WriteSkin(noPicture, {kDrawSkin}, false);
  struct Case {
    std::string base;
    std::uint32_t frames;
  };
  // Frames and picture count separately: with a skin file but no picture the frame is still read,
  // yet the image does not report itself as loaded.
  const Case cases[] = {{TempBase("missing"), 0}, {huge, 0}, {noPicture, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    queue->ClearScreenObjects();
    GuiImage image(Core::ToCoreString(c.base), 20, 20);
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_EQ(image.GetFrameCount(), c.frames);
    // Frame 3 is out of range in every case, including those with no frames at all, and must not
    // upset the draw that follows.
    image.SetFrame(3);
    image.Draw(NRectangle(0, 0, 1024, 768));
    if (c.frames == 0) {
      EXPECT_TRUE(Queued().empty());
    }
  }
  // An image made for loading has nothing to draw.
  queue->ClearScreenObjects();
  GuiImage empty;
  empty.Draw(NRectangle(0, 0, 1024, 768));
  EXPECT_TRUE(Queued().empty());
}

TEST_F(DrawTest, ImageAndCursorRecordsRoundTrip) {
  Core::SmartPtr<GuiImage> image = FixtureImage(100, 40);
  image->SetPosition(Vector2D(3, 4));
  // Drawing before saving gives the record laid-out parts and a last clip that the copy can be
  // compared with.
  image->Draw(NRectangle(1, 2, 300, 400));
  Core::SmartPtr<GUI::Cursor> cursor(HVX_NEW GUI::Cursor("Cursors\\Hand.png"));
  cursor->SetHotSpot(Vector2D(5, 27));
  Core::MemoryFile file;
  file.WriteObject(image.Get());
  file.WriteObject(cursor.Get());
  // Objects must be read in the order they were written. The memory file needs no rewind between
  // writing and reading.
  Core::SmartPtr<GuiImage> image2 = file.ReadObjectAs<GuiImage>();
  Core::SmartPtr<GUI::Cursor> cursor2 = file.ReadObjectAs<GUI::Cursor>();
  ASSERT_FALSE(file.Failed());
  ASSERT_TRUE(image2 && cursor2);
  for (unsigned k = 0; k < GUI::kSkinPartCount; ++k) {
    EXPECT_EQ(image2->GetPart(k), image->GetPart(k));
    for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(image2->GetPart(k).GetTexCoord(c), image->GetPart(k).GetTexCoord(c));
  }
  EXPECT_EQ(image2->GetFrameCount(), 1u);
  EXPECT_EQ(image2->GetPosition(), Vector2D(3, 4));
  EXPECT_EQ(image2->GetLastClip(), NRectangle(1, 2, 300, 400));
  EXPECT_EQ(image2->GetSkinPath(), image->GetSkinPath());
  EXPECT_TRUE(image2->GetTexture());
  EXPECT_EQ(cursor2->GetHotSpot(), Vector2D(5, 27));
  EXPECT_EQ(cursor2->GetPicturePath(), "Cursors\\Hand.png");
  EXPECT_TRUE(cursor2->GetTexture());
}

// A saved cursor path is cut to start at its resources folder, and a path read back is placed
// under the running program's folder unless its own folder is found here. Paths without a
// resources folder, or with ".." steps leading out of it, pass through unchanged both ways.
TEST_F(DrawTest, CursorRecordsNameTheirPictureFromTheResourcesFolderOn) {
  const std::string program = PAL::GetExecutableFolder();
  // A folder of this machine with resources of its own, as a test's.
  const std::string local = TempBase("local");
  // Only the folders are made and no Arrow.png, so a recorded path is kept even though the picture
  // itself does not exist.
  std::filesystem::create_directories(local + "/Resources/Cursors");
  const struct {
    const char* what;
    std::string read;    // the path a record holds
    std::string loaded;  // the picture's path once it is read
    std::string saved;   // the path its record holds when saved again
  } cases[] = {
      {"as this build saves it", "\\Resources\\Cursors\\Arrow.png", program + "\\Resources\\Cursors\\Arrow.png",
       "\\Resources\\Cursors\\Arrow.png"},
      {"made in a folder that is gone", "/gone/bin\\Resources\\Cursors\\Arrow.png",
       program + "\\Resources\\Cursors\\Arrow.png", "\\Resources\\Cursors\\Arrow.png"},
      {"made in a folder that is here", local + "/Resources/Cursors/Arrow.png", local + "/Resources/Cursors/Arrow.png",
       "/Resources/Cursors/Arrow.png"},
      {"outside any resources folder", "Cursors\\Hand.png", "Cursors\\Hand.png", "Cursors\\Hand.png"},
      {"climbing out of the resources folder", "/gone/Resources/../../etc/x.png", "/gone/Resources/../../etc/x.png",
       "/gone/Resources/../../etc/x.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Core::MemoryFile record;
    // Builds the record by hand in the order Cursor::Load reads it: hot spot first, then path. The
    // saved record is taken apart below in the same order.
    Math::WriteVector2D(record, Vector2D(5, 27));
    record << Core::ToCoreString(c.read);
    GUI::Cursor cursor;
    cursor.Load(record);
    ASSERT_FALSE(record.Failed());
    EXPECT_EQ(Core::ToStdString(cursor.GetPicturePath()), c.loaded);
    Core::MemoryFile again;
    cursor.Save(again);
    // Copies the saved bytes into a fresh file so that the record is read from its first byte.
    Core::MemoryFile in(again.Bytes().data(), static_cast<std::uint32_t>(again.Bytes().size()));
    EXPECT_EQ(Math::ReadVector2D(in), Vector2D(5, 27));
    Core::String saved;
    in >> saved;
    EXPECT_EQ(Core::ToStdString(saved), c.saved);
  }
  std::filesystem::remove_all(local);
}

TEST_F(DrawTest, TruncatedImageRecordFailsTheStream) {
  Core::SmartPtr<GuiImage> image = FixtureImage(100, 40);
  Core::MemoryFile full;
  full.WriteObject(image.Get());
  // Tries prefixes of 1, 8, 15 and so on bytes, so cuts land in many different fields without
  // testing each length. Every such prefix must leave the stream marked as failed.
  for (std::uint32_t cut = 1; cut < full.Bytes().size(); cut += 7) {
    Core::MemoryFile file(full.Bytes().data(), cut);
    Core::SmartPtr<Core::Object> read = file.ReadObjectAs<GuiImage>();
    EXPECT_TRUE(file.Failed()) << cut;
  }
}

TEST_F(DrawTest, CursorDrawsA32QuadAtTheHotSpotOnTopClippedToTheScreen) {
  // A picture of 16 x 16 shows that the quad's size does not come from the texture.
  GuiTest::FakeTextureSizes()["Small.png"] = {16, 16};
  Core::SmartPtr<GUI::Cursor> cursor(HVX_NEW GUI::Cursor("Small.png"));
  // The hot spot is measured from the quad's bottom left corner, so (0, 32) is its top left.
  // Drawing at (100, 200) therefore puts the bottom at 200 - 32 = 168.
  cursor->SetHotSpot(Vector2D(0, 32));
  cursor->Draw(Vector2D(100, 200), 0.0f);
  ASSERT_EQ(Queued().size(), 1u);
  const auto& quad = *cursor->GetContext();
  EXPECT_EQ(quad.corners[0], Math::Vector3D(100, 168, 0));
  EXPECT_EQ(quad.corners[2], Math::Vector3D(132, 200, 0)) << "32 x 32 whatever the picture's size";
  EXPECT_EQ(quad.GetDepth(), std::numeric_limits<float>::max());
  // Unclipped, the quad would span 1010 to 1042 and 738 to 770. The 1024 x 768 screen leaves 14 of
  // 32 across and 30 of 32 up. The reference taken above sees this second draw because the cursor
  // reuses its context.
  cursor->Draw(Vector2D(1010, 770), 0.0f);
  EXPECT_EQ(quad.corners[2], Math::Vector3D(1024, 768, 0));
  EXPECT_FLOAT_EQ(quad.texCoords[2].x, 14.0f / 32.0f);
  EXPECT_FLOAT_EQ(quad.texCoords[2].y, 30.0f / 32.0f);
  // Takes the entry out of the table again so that it does not reach other tests.
  GuiTest::FakeTextureSizes().erase("Small.png");
}

TEST_F(DrawTest, HudShowsTheDefaultCursorOnlyWithItsFlag) {
  Frame(600, 400);
  EXPECT_EQ(GUI::CursorManager::GetInstance()->GetCursor(), hud->GetDefaultCursor());
  hud->ShowCursor(false);
  Frame(600, 400);
  EXPECT_FALSE(GUI::CursorManager::GetInstance()->GetCursor());
  Frame(600, 400);
  // The cursor is drawn at the largest float depth, so finding no object there shows that no
  // cursor was queued.
  for (const auto& object : Queued()) EXPECT_NE(object->GetDepth(), std::numeric_limits<float>::max());
}

// The system cursor is switched only when the mouse crosses the window edge, not on each frame.
// The test sets the flag by hand between frames, so a value that survives a frame proves that no
// call was made.
TEST_F(DrawTest, SystemCursorIsShownOnceOutsideAndHiddenOnceInside) {
  source.cursorVisible = false;
  Frame(-50, 100);
  EXPECT_TRUE(source.cursorVisible);
  source.cursorVisible = false;  // a second call would show it again
  Frame(-60, 100);
  EXPECT_FALSE(source.cursorVisible);
  source.cursorVisible = true;
  Frame(50, 100);
  EXPECT_FALSE(source.cursorVisible);
}

// Adds a font with metrics for the space, A and B only, so that expected positions can be worked
// out by hand.
class TextTest : public DrawTest {
protected:
  void SetUp() override {
    DrawTest::SetUp();
    Engine::FontMetrics metrics;
    metrics.header[3] = 16;   // cell size
    metrics.header[6] = 20;   // line height
    metrics.glyphs[0].g2 = 5;  // space advance
    metrics.glyphs['A' - 32].g1 = 10;
    metrics.glyphs['A' - 32].g2 = 10;
    metrics.glyphs['A' - 32].g3 = 12;
    metrics.glyphs['A' - 32].g6 = 1.5f;
    metrics.glyphs['A' - 32].g7 = 2;
    metrics.glyphs['B' - 32].g1 = 8;
    metrics.glyphs['B' - 32].g2 = 8;
    metrics.glyphs['B' - 32].g3 = 12;
    metrics.glyphs['B' - 32].g6 = 0.4f;
    metrics.glyphs['B' - 32].g7 = 1;
    font = HVX_NEW Engine::BitmapFont("TestFont", metrics, GuiTest::FakeTextureLoader("TestFont.png", false));
    context = HVX_NEW Engine::StringRenderContext();
    // A clip far larger than the texts keeps clipping out of the layout results, even for a glyph
    // that starts left of zero. The state round trip further down also expects exactly this
    // rectangle.
    G().SetClipRectangle(NRectangle(-1000, -1000, 4000, 4000));
  }
  // Each glyph has four vertices, the first at its bottom left, so every fourth position gives a
  // left edge.
  std::vector<float> Lefts() {
    std::vector<float> lefts;
    for (std::size_t i = 0; i < context->positions.size(); i += 4) lefts.push_back(context->positions[i].x);
    return lefts;
  }

  Core::SmartPtr<Engine::BitmapFont> font;
  Core::SmartPtr<Engine::StringRenderContext> context;
};

TEST_F(TextTest, LayoutFollowsTabLineFeedAndThePenAtZero) {
  struct Case {
    const char* text;
    float x, y;
    std::vector<float> lefts;
    std::vector<float> bottoms;
  };
  // Away from zero, the A starts exactly at the pen. In the last text the carriage return takes no
  // room, so the B lands at 50 + 10 + 5 = 65. A line feed returns to the starting x and goes down
  // by the line height, 100 - 20 = 80.
  const Case cases[] = {
      // At x = 0 the first glyph keeps its unrounded offset and no extra
      // spacing; the pen then ends at 10 - 2 = 8; a tab adds four spaces.
      {"A\tB", 0, 100, {-1.5f, 28}, {100, 100}},
      {"A\nB", 50, 100, {50, 50}, {100, 80}},
      {"A\r B", 50, 100, {50, 65}, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    G().PrepareText(context, c.x, c.y, c.text, font);
    ASSERT_TRUE(context->IsVisible());
    EXPECT_EQ(Lefts(), c.lefts);
    for (std::size_t q = 0; q < c.bottoms.size(); ++q) EXPECT_EQ(context->positions[4 * q].y, c.bottoms[q]);
    // Vertices 0 and 2 are opposite corners, so their distance in x is the quad's width, which is
    // the cell size and not the glyph's advance.
    EXPECT_EQ(context->positions[2].x - context->positions[0].x, 16.0f);
  }
  // Two triangles per glyph share the diagonal from vertex 0 to 2, and the second glyph repeats
  // the pattern from vertex 4. Twelve indices after three texts show that each preparation
  // replaces the previous one.
  const std::vector<std::uint16_t> expected{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  EXPECT_EQ(std::vector<std::uint16_t>(context->indices.begin(), context->indices.end()), expected);
  EXPECT_EQ(context->GetIndexCount(), 12u);
  EXPECT_TRUE(context->IsReady());
}

TEST_F(TextTest, ABoxOutsideTheClipPreparesNothing) {
  G().SetClipRectangle(NRectangle(0, 0, 100, 100));
  G().PrepareText(context, 500, 500, "AB", font);
  EXPECT_FALSE(context->IsVisible());
  EXPECT_EQ(context->GetVertices(), nullptr);
  EXPECT_EQ(context->GetIndices(), nullptr);
  EXPECT_EQ(context->GetIndexCount(), 0u);
  // Drawing a context that was prepared as invisible must be harmless and queue nothing.
  G().DrawText(context);
  EXPECT_TRUE(Queued().empty());
  // This position is inside the clip, so here it is the empty text alone that leaves no arrays.
  G().PrepareText(context, 10, 10, "", font);
  EXPECT_EQ(context->GetTexCoords(), nullptr);
}

TEST_F(TextTest, BytesOutsideTheGlyphTableAreDrawnAsQuestionMarks) {
  // Where char is signed these bytes are negative, so using them directly as an index would reach
  // before the start of the glyph table.
  const char text[] = {'A', static_cast<char>(0xC8), static_cast<char>(0x80), static_cast<char>(0xFF), 0};
  G().PrepareText(context, 10, 10, text, font);
  ASSERT_EQ(context->positions.size(), 16u);
  // The coordinates are stored as x, y pairs by corner, so entries 0 and 1 belong to corner 0 and
  // entries 4 and 5 to corner 2.
  const float* question = font->GetGlyphTexCoords('?');
  for (std::size_t q = 1; q < 4; ++q) {
    EXPECT_EQ(context->texCoords[4 * q], Vector2D(question[0], question[1]));
    EXPECT_EQ(context->texCoords[4 * q + 2], Vector2D(question[4], question[5]));
  }
}

TEST_F(TextTest, GraphicsStateRoundTripsAndResetKeepsTheFont) {
  G().SetFont(font);
  G().SetModulationColor(Math::Color(0.1f, 0.2f, 0.3f, 0.4f));
  G().SetDepth(3);
  G().SetOpacity(0.7f);
  Core::MemoryFile file;
  G().Save(file);
  // Resetting between save and load makes sure that the values checked afterwards come from the
  // record and not from the earlier setters.
  G().Reset();
  EXPECT_EQ(G().GetFont(), font);
  EXPECT_EQ(G().GetOpacity(), 1.0f);
  G().Load(file);
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(G().GetModulationColor(), Math::Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(G().GetDepth(), 3.0f);
  EXPECT_EQ(G().GetOpacity(), 0.7f);
  EXPECT_EQ(G().GetClipRectangle(), NRectangle(-1000, -1000, 4000, 4000));
}

}  // namespace
