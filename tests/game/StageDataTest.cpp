// The stage data reader: what the fixture's rows become, and the check
// that rejects malformed rows with their file and line (a table of faults,
// each the smallest file that shows it).

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/brenlow_CollisionActorTable.h"
#include "game/brenlow_StageBuilder.h"
#include "game/brenlow_StageData.h"

namespace Brenlow {
BRENLOW_STAGE_CONTENT(Fixture)
}

namespace {

// The position in the outer list is the actor number a sprite row gives as actor=, so the specs
// must be walked in their own order. Each inner list holds one frame count per animation. The
// reader checks sprite rows against these counts, which is where messages such as "1 animations,
// but actor 4 has 2" get their second number.
Brenlow::ActorFrameCounts Actors() {
  Brenlow::ActorFrameCounts actors;
  for (const auto& spec : Brenlow::GetCollisionActorSpecs()) {
    std::vector<std::uint32_t> frames;
    for (const auto& animation : spec.animations) frames.push_back(static_cast<std::uint32_t>(animation.size()));
    actors.push_back(frames);
  }
  return actors;
}

// Objects are indexed from 0 while rows number themselves from n=1, so hud[2] is the row n=3 of
// layer 0 and play[4] is the row n=5 of layer 1. Inserting a fixture row shifts the indices after
// it.
TEST(StageDataTest, FixtureRowsAsWritten) {
  const Brenlow::StageData& data = Brenlow::StageContentFixture().Data();
  const auto& hud = data.layers[0].objects;
  EXPECT_EQ(hud[2].text.text, "-|||||+");
  EXPECT_EQ(hud[4].sound.file, "30 - Real Deal.wav");
  EXPECT_TRUE(hud[4].sound.loop);
  EXPECT_TRUE(hud[4].sound.plays);
  EXPECT_EQ(hud[5].sound.file, "Explosion CTE01_56.2_6.wav");

  const auto& play = data.layers[1].objects;
  EXPECT_EQ(play[1].text.text, "== GAME PAUSED ==\n\n      Help");
  EXPECT_EQ(play[1].text.z, 11.0f);
  const Brenlow::SpriteRow& ice = play[4].sprite;
  EXPECT_EQ(ice.className, "IceClass");
  // Fatal on purpose, because the next checks index animations[1], which would run past the end of
  // a shorter list.
  ASSERT_EQ(ice.animations.size(), 2u);
  EXPECT_EQ(ice.animations[1].picture, "ICEMELT.png");
  EXPECT_EQ(ice.animations[1].columns, 3);
  EXPECT_EQ(ice.animations[1].rows, 2);
  // The delay list sets the frame count, not the grid: 3 columns by 2 rows give 6 cells, yet 5
  // delays mean 5 frames and the last cell stays unused. The opposite case, more delays than
  // cells, is among the faults below.
  EXPECT_EQ(ice.animations[1].delays.size(), 5u);
  EXPECT_EQ(ice.collision.canCollide, (std::vector<std::uint8_t>{0, 3, 4, 5, 6, 11}));
  EXPECT_EQ(ice.collision.thickness, 8.0f);
  EXPECT_TRUE(ice.physics);
  // Vectors compare element by element in order, so this unsorted list also shows that the groups
  // keep the order in which the row writes them.
  EXPECT_EQ(play[5].sprite.collision.canCollide, (std::vector<std::uint8_t>{1, 0, 2, 5, 6, 22}));
  const Brenlow::SpriteRow& skeleton = play[6].sprite;
  EXPECT_EQ(skeleton.animationIndex, 1u);
  EXPECT_TRUE(skeleton.flipH);
  EXPECT_TRUE(skeleton.flipV);
  EXPECT_FALSE(play[3].sprite.play);
  EXPECT_EQ(play[3].sprite.frameIndex, 1u);
  EXPECT_FALSE(play[3].sprite.loop);
  EXPECT_EQ(play[7].sprite.opacity, 0.5f);
  EXPECT_EQ(play[7].sprite.scaleX, 40.0f);
  EXPECT_EQ(play[8].kind, Brenlow::ObjectKind::Particles);
  EXPECT_EQ(play[8].particles.picture, "smoke.png");
  // -0.1 has no exact float form. The equality holds when the reader yields the same nearest float
  // as the literal, so a parser that rounds differently fails here.
  EXPECT_EQ(play[8].particles.z, -0.1f);
  EXPECT_FALSE(data.layers[2].objects[0].sprite.hasCollision);

  // Sets expand first name outer, second inner, in place.
  const auto& friction = data.rules.friction;
  // Fatal because friction[4] is read below. Entries 1 and 2 share "ice" while the second name
  // moves from "player" to "erase", which pins the inner loop to the second set.
  ASSERT_EQ(friction.size(), 5u);
  EXPECT_EQ(friction[1].first + "/" + friction[1].second, "ice/player");
  EXPECT_EQ(friction[2].first + "/" + friction[2].second, "ice/erase");
  EXPECT_EQ(friction[4].first + "/" + friction[4].second, "fall/erase");
  EXPECT_EQ(data.rules.contacts.size(), 6u);
  // The space survives inside the entry, so a rule name is not cut at white space once it has been
  // read.
  EXPECT_EQ(data.rules.geometryVeto.back(), "odd name");
}

// Shared by the layer and rules tables. The members point at string literals, so nothing needs
// freeing, but a text ends at its first null byte and a fault containing one cannot be written
// here.
struct Fault {
  const char* file;
  const char* text;
  const char* expected;  // the whole "file:line: message"
};

constexpr const char* kHead = "layer index=1 hud=no\n";

TEST(StageDataTest, MalformedRowsAreRejectedWithFileAndLine) {
  const auto actors = Actors();
  const std::string head = kHead;
  // Has no line break at its end; the final check adds one together with the collisionfile row
  // that closes a layer file.
  const std::string wall =
      "sprite n=1 name=w class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 collision=none pos=0,0 physics=no";
  const Fault faults[] = {
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=w class=WallClass anim=WALL.png:1x1:1.0 actor=5 "
                     "collision=none pos=0,0 physics=no\n",
       "layer1.txt:2: unknown sprite class 'WallClass'"},
      {"layer1.txt", "layer index=1 hud=no\n\n# a comment\nsprite n=1 name=w class=Halvex::Sprite "
                     "anim=WALL.png:1x1:1.0 actor=52 collision=none pos=0,0 physics=no\n",
       "layer1.txt:4: actor: '52' is not a whole number from 0 to 51"},
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=ice class=IceClass anim=ICE.png:1x1:1.0 actor=4 "
                     "collision=none pos=0,0 physics=no\n",
       "layer1.txt:2: 1 animations, but actor 4 has 2"},
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=ice class=IceClass anim=ICE.png:1x1:1.0 "
                     "anim=ICEMELT.png:3x2:0.1,0.1,0.1,0.1 actor=4 collision=none pos=0,0 physics=no\n",
       "layer1.txt:2: animation 1 (ICEMELT.png) has 4 frames, but actor 4 has 5"},
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=w class=Halvex::Sprite anim=WALL.png:1x1:1.0,1.0 "
                     "actor=5 collision=none pos=0,0 physics=no\n",
       "layer1.txt:2: anim: 2 delays for a grid of 1 cells"},
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=w class=Halvex::Sprite anim=:1x1:1.0 "
                     "actor=5 collision=none pos=0,0 physics=no\n",
       "layer1.txt:2: anim: the picture name is missing"},
      {"layer0.txt", "layer index=0 hud=yes\nsound n=1 name=s file=\"\" loop=no pos=0,0 volume=1 plays=no\n",
       "layer0.txt:2: file is empty"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=1 name=t class=Halvex::Text text=hi pos=0,0\n",
       "layer0.txt:2: text without 'font'"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=1 name=t class=Halvex::Text font=F text=hi pos=0,0 colour=red\n",
       "layer0.txt:2: unknown key 'colour' for text"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=1 name=t class=Halvex::Text font=F font=G text=hi pos=0,0\n",
       "layer0.txt:2: key 'font' given twice"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=2 name=t class=Halvex::Text font=F text=hi pos=0,0\n",
       "layer0.txt:2: n=2 where 1 comes next"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=1 name=t class=Halvex::Text font=F text=\"hi pos=0,0\n",
       "layer0.txt:2: a quote is not closed"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=1 name=t class=Halvex::Text font=F text=\"a\\qb\" pos=0,0\n",
       "layer0.txt:2: text: unknown escape \\q"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=1 name=t class=Halvex::Text font=F text=hi pos=0;0\n",
       "layer0.txt:2: pos: '0;0' is not 2 numbers separated by commas"},
      {"layer0.txt", "layer index=0 hud=yes\ntext n=1 name=t class=Halvex::Text font=F text=hi pos=nan,0\n",
       "layer0.txt:2: pos: 'nan,0' is not 2 numbers separated by commas"},
      {"layer1.txt", "layer index=1 hud=no\ncollisionfile file=a.txt\ncollisionfile file=b.txt\n",
       "layer1.txt:3: a row after the collisionfile row, which must be the last"},
      {"layer1.txt", "layer index=1 hud=no\n", "layer1.txt: no collisionfile row at the end"},
      {"layer1.txt", "layer index=2 hud=no\n", "layer1.txt:1: index 2 in the file of layer 1"},
      {"layer1.txt", "sprite n=1\n", "layer1.txt:1: the first row must be the layer header"},
      {"layer1.txt", "layer index=1 hud=no\nwall n=1\n", "layer1.txt:2: unknown row kind 'wall'"},
      {"layer1.txt", "layer index=1 hud=maybe\n", "layer1.txt:1: hud: 'maybe' is neither yes nor no"},
      {"layer1.txt", "layer index=1 hud=no\ncollisionfile file=a\x01.txt\n",
       "layer1.txt:2: a control character (write a line break in a text as \\n)"},
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=w class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 "
                     "collision=0/4.0/1/0/{0,255}/0 pos=0,0 physics=no\n",
       "layer1.txt:2: collision: the group '255' is not from 0 to 254"},
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=w class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 "
                     "collision=2/4.0/1/0/{0}/0 pos=0,0 physics=no\n",
       "layer1.txt:2: collision: the type '2' is not from 0 to 1"},
      {"layer1.txt", "layer index=1 hud=no\nsprite n=1 name=w class=Halvex::Sprite anim=WALL.png:1x1:1.0 actor=5 "
                     "collision=none pos=0,0 physics=no frame=1\n",
       "layer1.txt:2: frame: '1' is not a whole number from 0 to 0"},
      {"layer1.txt", "layer index=1 hud=no\nparticles n=1 name=smoke class=SmokeClass picture=s.png pos=0,0\n",
       "layer1.txt:2: particles without 'z'"},
      {"stage/layer9.txt", "layer index=1 hud=no\ncollisionfile file=a.txt\n",
       "stage/layer9.txt: a layer file must be named layer0.txt to layer3.txt"},
  };
  for (const Fault& f : faults) {
    // Layer and error are made anew for each fault, so a message or a half-filled layer from one
    // entry cannot satisfy the next.
    Brenlow::LayerData layer;
    layer.collisionFile = "untouched";
    Brenlow::StageError error;
    // Many of these texts also lack the closing collisionfile row, yet the expected message names
    // the faulty row. The table therefore pins the order of reporting too: a bad row comes before
    // the missing end.
    EXPECT_FALSE(Brenlow::ParseLayerFile(f.text, f.file, &actors, layer, error)) << f.expected;
    EXPECT_EQ(error.ToString(), f.expected);
    EXPECT_EQ(layer.collisionFile, "untouched") << "a failed read leaves the layer as it was";
  }
  // The good row the faults were cut from reads.
  Brenlow::LayerData layer;
  Brenlow::StageError error;
  // Guards the table itself. If this base row were refused, the entries built from it could be
  // rejected for a reason other than the one they are meant to show.
  EXPECT_TRUE(Brenlow::ParseLayerFile(head + wall + "\ncollisionfile file=a.txt\n", "layer1.txt", &actors, layer,
                                      error))
      << error.ToString();
}

TEST(StageDataTest, MalformedRulesAreRejectedWithFileAndLine) {
  const Fault faults[] = {
      {"rules.txt", "friction a b 0\nbounce a b 1\n", "rules.txt:2: unknown rule kind 'bounce'"},
      {"rules.txt", "veto a\n", "rules.txt:1: veto takes 2 names"},
      {"rules.txt", "geofriction a\n", "rules.txt:1: geofriction takes 1 name and a value"},
      {"rules.txt", "friction a b zero\n", "rules.txt:1: the value 'zero' is not a number"},
      {"rules.txt", "friction {a,b c 0\n", "rules.txt:1: a name set is not closed"},
      {"rules.txt", "veto {a,,b} c\n", "rules.txt:1: an empty entry in a name set (write the empty name as \"\")"},
  };
  // Only the refusal and its message are checked here; unlike the layer loop, this one makes no
  // demand on what a failed read leaves in the tables.
  for (const Fault& f : faults) {
    Brenlow::RuleTables rules;
    Brenlow::StageError error;
    EXPECT_FALSE(Brenlow::ParseRulesFile(f.text, f.file, rules, error)) << f.expected;
    EXPECT_EQ(error.ToString(), f.expected);
  }
}

TEST(StageDataTest, SizeBoundsHoldBeforeAnythingIsKept) {
  Brenlow::LayerData layer;
  Brenlow::StageError error;
  // One byte over the bound, and all of it a single comment line that also breaks the line bound.
  // The message expected is the file's, without a line number, so the total size has to be checked
  // before the lines are.
  const std::string huge(Brenlow::kStageFileMaxBytes + 1, '#');
  EXPECT_FALSE(Brenlow::ParseLayerFile(huge, "layer1.txt", nullptr, layer, error));
  EXPECT_EQ(error.ToString(), "layer1.txt: the file is larger than 1048576 bytes");
  std::string longLine = kHead;
  // The two bytes of "# " plus 8192 of 'x' make a line of 8194 bytes. Being a comment does not
  // exempt it from the bound.
  longLine.append("# ").append(Brenlow::kStageLineMaxBytes, 'x').append("\n");
  EXPECT_FALSE(Brenlow::ParseLayerFile(longLine, "layer1.txt", nullptr, layer, error));
  EXPECT_EQ(error.ToString(), "layer1.txt:2: the line is longer than 8192 bytes");
  // A set row that would expand past the row limit.
  std::string set = "{";
  // Builds {n0,n1,...,n199}, with the comma left off before the first name because an empty entry
  // is a fault of its own.
  for (int i = 0; i < 200; ++i) {
    set += i ? ",n" : "n";
    set += std::to_string(i);
  }
  set += "}";
  // Two sets of 200 names ask for 200 x 200 = 40000 rules, twice the limit. The row itself is
  // about 1800 bytes, well under the line bound, so the rule limit is what refuses it.
  const std::string rulesText = "friction " + set + " " + set + " 0\n";
  Brenlow::RuleTables rules;
  EXPECT_FALSE(Brenlow::ParseRulesFile(rulesText, "rules.txt", rules, error));
  EXPECT_EQ(error.ToString(), "rules.txt:1: more than 20000 rules");
}

// The stage files' README names the classes a row may name; the reader
// takes them from the game's class list. The two must not drift apart.
std::vector<std::string> BacktickedNames(const std::string& text) {
  std::vector<std::string> names;
  // The group leaves the backticks out of the result. A dot is not in the accepted characters, so
  // a quoted file name is passed over while a qualified class such as Halvex::Sprite matches
  // whole.
  static const std::regex name("`([A-Za-z0-9_:]+)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1].str());
  }
  return names;
}

// Copies the views into strings so that both sides of the comparisons below have the same type.
std::vector<std::string> AsStrings(const std::vector<std::string_view>& names) {
  return std::vector<std::string>(names.begin(), names.end());
}

// The lists are compared as vectors, so the README must name the classes in the reader's order as
// well as completely.
TEST(StageDataTest, TheReadmeListsTheClassesTheReaderKnows) {
  std::ifstream in(BRENLOW_TEST_DATA "/../../../game/stages/README.md");
  ASSERT_TRUE(in) << "game/stages/README.md is missing";
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string readme = whole.str();
  // The sprite list is the paragraph after "Sprite classes:", up to its full stop.
  const std::size_t sprites = readme.find("Sprite classes:");
  ASSERT_NE(sprites, std::string::npos);
  // A full stop counts only when a line break follows it, so one inside a line does not cut the
  // list short, but a sentence ending at a line's end within the list would.
  const std::size_t end = readme.find(".\n", sprites);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(BacktickedNames(readme.substr(sprites, end - sprites)), AsStrings(Brenlow::KnownSpriteClasses()));
  // The text and particle rows' class lines, each in its own section.
  const auto classLine = [&readme](const char* section) {
    const std::size_t at = readme.find(section);
    const std::size_t line = readme.find("| `class` | yes |", at);
    // The searched cell text is 17 characters long. Skipping it matters because `class` is itself
    // in backticks and would otherwise be collected as a class name; what remains runs up to the
    // line break.
    return readme.substr(line + 17, readme.find('\n', line) - line - 17);
  };
  EXPECT_EQ(BacktickedNames(classLine("### `text`")), AsStrings(Brenlow::KnownTextClasses()));
  EXPECT_EQ(BacktickedNames(classLine("### `particles`")), AsStrings(Brenlow::KnownParticleClasses()));
}

}  // namespace
