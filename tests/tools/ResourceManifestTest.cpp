// The manifest reader and the small format helpers of the resource generator.
#include <gtest/gtest.h>

#include <map>

#include "tools/resources/Tools_Collision.h"
#include "tools/resources/Tools_Manifest.h"
#include "tools/resources/Tools_Sounds.h"

namespace {

// Twelve columns separated by tabs. The tests below put it in front of their rows and also cut it
// at a fixed position, so a change to the first two names affects them.
constexpr const char* kHeader = "path\tkind\twidth\theight\tcols\trows\tframes\tframe_w\tframe_h\tloop\tused_by\tnote\n";

// A valid picture line of twelve fields. A test changes the path, the width or the loop field and
// leaves the rest correct, so that a refusal can be traced to that one field.
std::string Row(const std::string& path, const std::string& width = "16", const std::string& loop = "") {
  return path + "\tpicture\t" + width + "\t16\t1\t1\t1\t16\t16\t" + loop + "\tmenu\ta note\n";
}

TEST(ResourceManifest, TheProjectManifestListsEveryFileByKind) {
  Tools::Manifest manifest;
  std::string error;
  ASSERT_TRUE(Tools::LoadManifest(HALVEX_RESOURCE_MANIFEST, manifest, error)) << error;
  std::map<std::string, int> kinds;
  // A kind seen for the first time starts at 0. Comparing whole maps also catches a kind that is
  // not expected at all, and the counts add up to the 222 entries checked below.
  for (const Tools::ManifestEntry& e : manifest.entries) ++kinds[e.kind];
  const std::map<std::string, int> expected = {
      {"picture", 70},      {"particle", 5},     {"font-metrics", 5}, {"font-picture", 5},
      {"sound", 66},        {"music", 9},        {"cursor", 1},       {"skin", 3},
      {"skin-picture", 7},  {"icon", 1},         {"collision", 42},   {"collision-stage", 8}};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(manifest.entries.size(), 222u);
}

TEST(ResourceManifest, ReadsFieldsAndCommentsAndCrLf) {
  Tools::Manifest manifest;
  std::string error;
  // Mixes both line endings and puts a comment before the header. The second file name has spaces,
  // dots and underscores, so the stem must be cut at the last dot.
  const std::string text = std::string("# comment\r\n") + kHeader +
                           "Sounds/Explosion CTE01_56.2_3.wav\tsound\t\t\t\t\t\t\t\tno\tlevel21\tboom\r\n" +
                           "Animations/ICEMELT.png\tpicture\t354\t328\t3\t2\t5\t118\t164\tyes\tlevel11\tmelt\n";
  ASSERT_TRUE(Tools::ParseManifest(text, manifest, error)) << error;
  ASSERT_EQ(manifest.entries.size(), 2u);
  const Tools::ManifestEntry& sound = manifest.entries[0];
  EXPECT_EQ(sound.FileName(), "Explosion CTE01_56.2_3.wav");
  EXPECT_EQ(sound.Stem(), "Explosion CTE01_56.2_3");
  // An empty number field reads as 0.
  EXPECT_EQ(sound.width, 0u);
  EXPECT_FALSE(sound.loop);
  // Would end in a carriage return if the reader removed just the newline.
  EXPECT_EQ(sound.note, "boom");
  const Tools::ManifestEntry& melt = manifest.entries[1];
  EXPECT_EQ(melt.line, 4);
  EXPECT_EQ(melt.width, 354u);
  EXPECT_EQ(melt.frames, 5u);
  EXPECT_EQ(melt.frameHeight, 164u);
  EXPECT_TRUE(melt.loop);
}

TEST(ResourceManifest, RefusesMalformedManifestsAndNamesTheLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"no header", Row("Animations/A.png"), "header"},
      {"renamed column", std::string("path\tsort") + (kHeader + 9), "header column 2"},
      {"empty manifest", "", "no header"},
      {"short line", std::string(kHeader) + "Animations/A.png\tpicture\n", "line 2: expected 12"},
      {"width not a number", kHeader + Row("Animations/A.png", "1x"), "\"width\""},
      {"negative width", kHeader + Row("Animations/A.png", "-1"), "\"width\""},
      {"loop neither yes nor no", kHeader + Row("Animations/A.png", "16", "maybe"), "\"loop\""},
      {"parent folder", kHeader + Row("../A.png"), "unsafe"},
      {"absolute path", kHeader + Row("/tmp/A.png"), "unsafe"},
      {"empty component", kHeader + Row("Animations//A.png"), "unsafe"},
      {"backslash", kHeader + Row("Animations\\A.png"), "unsafe"},
      {"duplicate", kHeader + Row("Animations/A.png") + Row("Animations/A.png"), "line 3: duplicate"},
  };
  for (const Case& c : cases) {
    Tools::Manifest manifest;
    std::string error;
    EXPECT_FALSE(Tools::ParseManifest(c.text, manifest, error)) << c.what;
    // Looks for a fragment, so the rest of the message can be reworded freely.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ResourceNames, SoundStemsLoseOnlyAStageSuffix) {
  // An empty base means that the name is not known. A known name may itself end in an underscore
  // and digits, as "Explosion CTE01_56.2" nearly does, so that part must not be cut blindly. A
  // bare underscore, a letter as suffix or another case gives no match.
  const std::pair<const char*, const char*> cases[] = {
      {"Menu_Click04", "Menu_Click04"},
      {"Menu_Click04_6", "Menu_Click04"},
      {"Explosion CTE01_56.2", "Explosion CTE01_56.2"},
      {"Explosion CTE01_56.2_3", "Explosion CTE01_56.2"},
      {"30 - Real Deal_0", "30 - Real Deal"},
      {"Zombie01_Growl4_0", "Zombie01_Growl4"},
      {"Menu_Click04_", ""},
      {"Menu_Click04_x", ""},
      {"menu_click04", ""},
      {"Thunder_1", ""},
  };
  for (const auto& [stem, base] : cases) EXPECT_EQ(Tools::SoundBaseName(stem), base) << stem;
}

TEST(ResourceNames, CollisionFileNamesGiveLevelAndLayer) {
  struct Case {
    const char* name;
    bool ok;
    int level;
    int layer;
  };
  // Level 0 is valid. Missing digits, a minus sign, a wrong separator and a difference in case are
  // refused.
  const Case cases[] = {
      {"level10_layer1.txt", true, 10, 1}, {"level0_layer2.txt", true, 0, 2}, {"level1_layer1.TXT", false, 0, 0},
      {"level_layer1.txt", false, 0, 0},   {"level1_layer.txt", false, 0, 0}, {"level-1_layer1.txt", false, 0, 0},
      {"Level1_layer1.txt", false, 0, 0},  {"level1-layer1.txt", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that the parser wrote the values, which a start at 0 would hide for
    // level 0. After a refusal they are not looked at.
    int level = -1, layer = -1;
    EXPECT_EQ(Tools::ParseCollisionFileName(c.name, level, layer), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(level, c.level) << c.name;
      EXPECT_EQ(layer, c.layer) << c.name;
    }
  }
}

TEST(StaticCollisionText, WritesOneRecordPerLineWithCommasAndNoExponents) {
  // Both headings appear even when there is nothing to list.
  EXPECT_EQ(Tools::FormatStaticCollision({}, {}), "Segments 0\nCircles 0\n");
  // The values are picked for their text form: 1e9 must come out as 1000000000, whole numbers
  // without a decimal point, and 4294967295, the largest unsigned 32-bit value, would turn into -1
  // if written as signed.
  const std::string text = Tools::FormatStaticCollision(
      {{-8000, -244, -1182, -244, 0, 1}, {3968, 404, 3968, -244, 0, 0}, {0.5f, -0.25f, 1e9f, 0, 0, 4294967295u}},
      {{10, 20, 7.5f, 3, 2}});
  EXPECT_EQ(text,
            "Segments 3\n"
            "-8000,-244,-1182,-244,0,1\n"
            "3968,404,3968,-244,0,0\n"
            "0.5,-0.25,1000000000,0,0,4294967295\n"
            "Circles 1\n"
            "10,20,7.5,3,2\n");
}

}  // namespace
