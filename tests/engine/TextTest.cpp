/*
 * Checks text layout and rendering by building a Text over a small bitmap font and reading back
 * the mesh, effect and queue items it produces. The layout tests call BuildMesh directly and
 * compare vertices, while the rendering tests go through RenderSelf and count what reaches a
 * RenderQueue that is alive at that moment. A font has to be set before either path is taken, and
 * each test makes its own. The remaining tests cover how stored font names are turned into paths
 * and what a clone shares with its source.
 */
#include <gtest/gtest.h>

#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_Text.h"
#include "pal/PAL_System.h"
#include "tests/engine/LeavesTestSupport.h"

namespace {

using Core::SmartPtr;
using Engine::BitmapFont;
using Engine::Text;

SmartPtr<BitmapFont> FontWith(Engine::FontMetrics metrics) {
  return new BitmapFont("t", metrics, new LeavesTest::SizedTexture(256, 256));
}

TEST(Text, EveryCharacterOwnsSixVertices) {
  SmartPtr<BitmapFont> font = FontWith(LeavesTest::SampleMetrics());
  // Control characters and bytes above 0x7F are included because they too must take six vertices,
  // so that a character's index times six finds its quad. In the last string the z ends the hex
  // escape, which makes it four characters and 24 vertices.
  const char* strings[] = {"A", "Hello", "a\nb\tc\rd e", "\n\n\n", "\x80\xff\x01z"};
  for (const char* s : strings) {
    SmartPtr<Text> text = new Text(s, false);
    text->SetFont(font);
    float left, bottom, right, top;
    text->BuildMesh(left, bottom, right, top);
    const std::size_t n = Core::String(s).size();
    EXPECT_EQ(text->GetMesh()->Positions().size(), 6 * n) << s;
    EXPECT_EQ(text->GetMesh()->TexCoords().size(), 6 * n) << s;
    ASSERT_EQ(text->GetMesh()->GetGroupCount(), 1u);
    // The group's last is an inclusive vertex index: "Hello" has 5 characters and 30 vertices, so
    // last is 29.
    EXPECT_EQ(text->GetMesh()->GetGroup(0)->last, 6 * n - 1) << s;
  }
}

TEST(Text, GlyphOffsetsPlaceTheQuads) {
  Engine::FontMetrics metrics = LeavesTest::SampleMetrics();
  // Every glyph gets the same numbers, so the expected positions follow from the pen alone. A
  // starts at 0 - 1.5 = -1.5 and leaves the pen at 10 - 2 = 8; B starts at 8 + 2 - 2 = 8, as the
  // ceiling of 1.5 is 2.
  for (Engine::Glyph& glyph : metrics.glyphs) {
    glyph.g2 = 10;
    glyph.g6 = 1.5f;
    glyph.g7 = 2;
  }
  SmartPtr<BitmapFont> font = FontWith(metrics);
  SmartPtr<Text> text = new Text("AB\nC", false);
  text->SetFont(font);
  float left, bottom, right, top;
  ASSERT_TRUE(text->BuildMesh(left, bottom, right, top));
  const auto& p = text->GetMesh()->Positions();
  // First quad at pen 0 takes g6 itself; the pen then stands at 10 - 2.
  EXPECT_FLOAT_EQ(p[0].x, -1.5f);
  // Second: pen 8 + g7, minus the ceiling of g6.
  EXPECT_FLOAT_EQ(p[6].x, 8.0f);
  EXPECT_FLOAT_EQ(p[6 + 1].x, 8.0f + 25.0f);  // a cell wide
  EXPECT_FLOAT_EQ(p[6 + 2].y, 25.0f);          // and a cell high
  // The line feed is an empty quad; C starts the next line at x = 0 - g6.
  for (int i = 12; i < 18; ++i) EXPECT_EQ(p[i], Math::Vector3D(0, 0, 0));
  // C is the fourth character, counting the line feed, so its quad begins at vertex 3 * 6 = 18.
  // One line down is y = -30.
  EXPECT_FLOAT_EQ(p[18].x, -1.5f);
  EXPECT_FLOAT_EQ(p[18].y, -30.0f);
  // The bounds span both lines: left comes from A and C, right from B's far edge at 33, bottom
  // from C's line and top from the first line's cell height.
  EXPECT_FLOAT_EQ(left, -1.5f);
  EXPECT_FLOAT_EQ(right, 8.0f + 25.0f);
  EXPECT_FLOAT_EQ(bottom, -30.0f);
  EXPECT_FLOAT_EQ(top, 25.0f);
  // Texture coordinates are the glyph's cell, corners 0 1 2 2 3 0.
  const float* t = font->GetGlyphTexCoords('A');
  const auto& uv = text->GetMesh()->TexCoords();
  // The coordinates are x, y pairs per corner, so corner n lies at t[2n] and t[2n + 1]. Vertex 2
  // is corner 2, whose y is t[5]; vertex 4 is corner 3, whose x is t[6].
  EXPECT_FLOAT_EQ(uv[0].x, t[0]);
  EXPECT_FLOAT_EQ(uv[2].y, t[5]);
  EXPECT_FLOAT_EQ(uv[4].x, t[6]);
}

TEST(Text, SubmitsOneItemUnlessEmptyHiddenOrSharp) {
  SmartPtr<BitmapFont> font = FontWith(LeavesTest::SampleMetrics());
  struct Case {
    const char* text;
    bool sharp;
    bool visible;
    std::size_t items;
  };
  // Only the first case submits. Each of the others changes one condition, so a failure points to
  // the condition that was ignored.
  const Case cases[] = {{"Hi", false, true, 1}, {"", false, true, 0}, {"Hi", true, true, 0}, {"Hi", false, false, 0}};
  for (const Case& c : cases) {
    Engine::RenderQueue queue;
    SmartPtr<Text> text = new Text(c.text, c.sharp);
    text->SetFont(font);
    text->visible = c.visible;
    text->SetColor(Math::Color(0.1f, 0.2f, 0.3f, 0.9f));
    text->SetOpacity(0.5f);
    text->RenderSelf();
    // Both lists are added up because the test doesn't care whether the text is queued as opaque
    // or sorted, only that it is queued once.
    const std::size_t items = queue.GetOpaqueItems().size() + queue.GetSortedItems().size();
    EXPECT_EQ(items, c.items) << c.text << c.sharp << c.visible;
    if (items != 1) continue;
    const Engine::RenderItem& item =
        queue.GetOpaqueItems().empty() ? queue.GetSortedItems()[0] : queue.GetOpaqueItems()[0];
    EXPECT_EQ(item.mesh.Get(), text->GetMesh().Get());
    EXPECT_EQ(item.effect.Get(), text->GetEffect().Get());
    // SetOpacity replaces the alpha given by SetColor instead of scaling it: 0.9 followed by 0.5
    // gives 0.5, not 0.45.
    EXPECT_EQ(item.color, Math::Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(text->GetEffect()->GetTexture(1).Get(), font->GetTexture().Get());
  }
}

// A render reuses the mesh while the text and its font stay, and lays it
// out again once either changed: the mesh always shows the text as it is.
TEST(Text, RendersReuseTheMeshUntilTheTextOrFontChanges) {
  Engine::FontMetrics wideMetrics = LeavesTest::SampleMetrics();
  // A different g2 moves the pen by another amount, so a mesh left over from the other font would
  // have visibly wrong positions.
  for (Engine::Glyph& glyph : wideMetrics.glyphs) glyph.g2 = 40;
  SmartPtr<BitmapFont> narrow = FontWith(LeavesTest::SampleMetrics());
  SmartPtr<BitmapFont> wide = FontWith(wideMetrics);
  struct Step {
    const char* what;
    const char* text;
    BitmapFont* font;
    bool laidOutBefore;
  };
  // The order matters, since each expectation is relative to the step before. "ba" after "ab"
  // catches a comparison by length alone, and the return to the first font catches a layout
  // remembered per font.
  const Step steps[] = {
      {"the first render", "ab", narrow.Get(), false},
      {"nothing changed", "ab", narrow.Get(), true},
      {"other characters, same length", "ba", narrow.Get(), false},
      {"a longer string", "ba c", narrow.Get(), false},
      {"the same string set again", "ba c", narrow.Get(), true},
      {"another font", "ba c", wide.Get(), false},
      {"the first font again", "ba c", narrow.Get(), false},
  };
  Engine::RenderQueue queue;
  SmartPtr<Text> text = new Text("", false);
  for (const Step& step : steps) {
    // Both setters run on every step, even with unchanged values, so setting an equal string or
    // the same font must not discard the layout.
    text->SetText(step.text);
    text->SetFont(SmartPtr<BitmapFont>(step.font));
    EXPECT_EQ(text->IsLaidOut(), step.laidOutBefore) << step.what;
    text->RenderSelf();
    EXPECT_TRUE(text->IsLaidOut()) << step.what;
    EXPECT_EQ(text->GetEffect()->GetTexture(1).Get(), step.font->GetTexture().Get()) << step.what;

    // A new text laid out from scratch is the reference; the reused one must match it vertex for
    // vertex, with nothing left from earlier strings.
    SmartPtr<Text> fresh = new Text(step.text, false);
    fresh->SetFont(SmartPtr<BitmapFont>(step.font));
    float left, bottom, right, top;
    fresh->BuildMesh(left, bottom, right, top);
    EXPECT_EQ(text->GetMesh()->Positions(), fresh->GetMesh()->Positions()) << step.what;
    EXPECT_EQ(text->GetMesh()->TexCoords(), fresh->GetMesh()->TexCoords()) << step.what;
    ASSERT_EQ(text->GetMesh()->GetGroupCount(), 1u) << step.what;
    EXPECT_EQ(text->GetMesh()->GetGroup(0)->last, fresh->GetMesh()->GetGroup(0)->last) << step.what;
  }
  const std::size_t submitted = queue.GetOpaqueItems().size() + queue.GetSortedItems().size();
  // Reusing the mesh must not skip the submission: seven steps leave seven items in the one queue.
  EXPECT_EQ(submitted, std::size(steps));
}

TEST(Text, StoredFontNamesAreFoundAgainUnderTheFontsFolder) {
  const std::string fonts = PAL::GetExecutableFolder() + "\\Resources\\Fonts\\";
  const struct {
    const char* stored;
    std::string found;
  } cases[] = {
      {"C:\\Games\\Old\\Resources\\Fonts\\Arial\\Arial", fonts + "Arial\\Arial"},
      {"/home/someone/Resources/Fonts/Big/Big", fonts + "Big\\Big"},
      {"Arial\\Arial", fonts + "Arial\\Arial"},
      {"Arial", ""},  // the default font
      {"", ""},
      {"x\\..\\..", ""},
      {"..\\..\\etc", ""},
  };
  for (const auto& c : cases) {
    // In the cases that are found, the last two path parts are kept, with either kind of slash,
    // and put under the fonts folder with backslashes. A single part or a ".." among those two
    // gives an empty name.
    EXPECT_EQ(Core::ToStdString(Text::RelocateFontName(c.stored)), c.found) << c.stored;
  }
}

TEST(Text, CopiesShareFontAndEffectButNotTheMesh) {
  SmartPtr<BitmapFont> font = FontWith(LeavesTest::SampleMetrics());
  SmartPtr<Text> text = new Text("abc", false);
  text->SetFont(font);
  SmartPtr<Text> copy = static_cast<Text*>(text->Clone());
  EXPECT_EQ(copy->GetFont().Get(), font.Get());
  EXPECT_EQ(copy->GetEffect().Get(), text->GetEffect().Get());
  // The layout is written into a text's own mesh, so a shared one would let a change to the copy's
  // string alter what the source draws.
  EXPECT_NE(copy->GetMesh().Get(), text->GetMesh().Get());
  EXPECT_EQ(copy->GetText(), "abc");
}

}  // namespace
