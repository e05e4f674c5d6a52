// The content of the menu, the win screens, the credits and the intro: the
// objects of each layer in build order, made by the same object recipes as
// the stages, then each layer's static-collision file.

#include <string>
#include <vector>

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_ObjectBuilders.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

namespace {

// Text falls back to this font when none is given, so only the menu's description line and the two
// credits columns name another.
constexpr const char* kMenuFont = "MenuFont";
constexpr const char* kDefaultFont = "DefaultFont";
constexpr const char* kCreditsFont = "BallChosenFont";

// Screens never look at static collision, but every layer reads its file.
std::string CollisionFileName(std::uint32_t levelIndex, std::uint32_t layerIndex) {
  // Level 4, layer 1 gives "level4_layer1.txt". This name is the one place where a layer's level
  // index ends up.
  return "level" + std::to_string(levelIndex) + "_layer" + std::to_string(layerIndex) + ".txt";
}

// Describes a text and creates nothing itself; the row takes effect when its layer goes to
// BuildLayerOnFactory. The kind has to agree with the part that is filled in, here row.text.
ObjectRow Text(const char* name, const char* className, const std::string& text, float x, float y,
               const char* font = kMenuFont) {
  ObjectRow row;
  row.kind = ObjectKind::Text;
  row.text.name = name;
  row.text.className = className;
  row.text.font = font;
  row.text.text = text;
  row.text.x = x;
  row.text.y = y;
  return row;
}

// A screen sprite: one single-frame picture per animation, collision by
// bounding rectangle against group 0, every other value the recipe's
// default unless given.
ObjectRow Sprite(const char* name, const char* className, std::vector<const char*> pictures, std::int32_t actor,
                 float z, float scale = 1.0f) {
  ObjectRow row;
  row.kind = ObjectKind::Sprite;
  SpriteRow& s = row.sprite;
  s.name = name;
  s.className = className;
  // The order of the pictures fixes the animation indices. The speaker relies on it: SoundClass
  // shows index 0 for sound on and index 1 for sound off, so SOUNDON has to come before SOUNDOFF.
  for (const char* picture : pictures) {
    AnimationRow animation;
    animation.picture = std::string(picture) + ".png";
    animation.columns = 1;
    animation.rows = 1;
    // One delay for the one frame of the 1 by 1 picture.
    animation.delays = {1.0f};
    s.animations.push_back(animation);
  }
  s.actor = actor;
  s.hasCollision = true;
  s.collision = CollisionRow{};
  s.z = z;
  s.scaleX = scale;
  s.scaleY = scale;
  return row;
}

// Wraps the objects of a layer with its index and collision file. The list is taken by value and
// moved into the layer, so its order, which is the build order, stays as the caller wrote it.
LayerData Layer(std::uint32_t levelIndex, std::uint32_t layerIndex, std::vector<ObjectRow> objects) {
  LayerData layer;
  layer.index = layerIndex;
  // Layer 0 alone is marked as HUD, so the menu texts, the credits and the intro pictures are on a
  // HUD layer, while the win pictures on layer 1 are not.
  layer.hud = layerIndex == 0;
  layer.objects = std::move(objects);
  layer.collisionFile = CollisionFileName(levelIndex, layerIndex);
  return layer;
}

// A layer without objects is still handed to the factory, with its index, HUD flag and collision
// file name set like those of a filled one.
void BuildEmpty(MyLevelFactory& factory, std::uint32_t levelIndex, std::uint32_t layerIndex) {
  BuildLayerOnFactory(factory, Layer(levelIndex, layerIndex, {}));
}

// The credits: two columns in the same font side by side, line n of one
// beside line n of the other. The left column ends with a line break, the
// right one does not.
const char* const kCreditsRoles =
    "                                 -- Credits --\n"
    "\n"
    "President\n"
    "\n"
    "Instructors\n"
    "\n"
    "\n"
    "Producer / \n"
    "Lead Programmer /\n"
    "Artist\n"
    "\n"
    "Lead Designer /\n"
    "Programmer\n"
    "\n"
    "Artist\n"
    "\n"
    "\n"
    "Special thanks to:\n"
    "\n"
    "\"The Quiet Engine\"\n"
    "\n"
    "\n"
    "\"Lanterns Over Stone\"\n";

const char* const kCreditsNames =
    "\n"
    "\n"
    "Marta Olsen\n"
    "\n"
    "Ivo Pranger\n"
    "Lucia Benn\n"
    "\n"
    "\n"
    "Tomas Vell\n"
    "\n"
    "\n"
    "Ada Korrin\n"
    "\n"
    "\n"
    "Sefa Lind\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "Rhun Adair \n"
    "Mira Castel\n"
    "\n"
    "Jon Tallow";

// Level indices of the screens; the numbers between them are not built here. They have to agree
// with the order of the levels in the game: the credits return to level 0 by index, and SoundClass
// treats index 0 as the menu.
constexpr std::uint32_t kMenu = 0, kWin1 = 4, kWin2 = 8, kWin3 = 11, kCredits = 12, kIntro = 13;

// The win screens share this one recipe, so they differ only in the level index and with it the
// collision file.
void BuildWinPicture(MyLevelFactory& factory, std::uint32_t levelIndex) {
  BuildLayerOnFactory(factory, Layer(levelIndex, 1, {Sprite("sprite0", "Halvex::Sprite", {"Animation1"}, 39, 0.0f)}));
}

}  // namespace

// Each menu row is a label at x -50 with a ">" marker 25 to its left, and the rows go down in
// steps of 50 from y -20 to y -220. A marker "textN" belongs to the label "textN1", so text2
// stands beside text21. Moving a row means moving both.
void BuildMenuLayer0(MyLevelFactory& factory) {
  ObjectRow music;
  music.kind = ObjectKind::Sound;
  music.sound.name = "menubgm";
  music.sound.file = "14 - Distinction.wav";
  music.sound.loop = true;
  music.sound.volume = 0.0f;
  music.sound.plays = true;

  ObjectRow backdrop = Sprite("sprite0", "Halvex::Sprite", {"Animation0"}, 0, -0.1f);
  // The name "sound" is the object's, while "SoundClass" selects the class registered under that
  // name, which works the icon.
  ObjectRow speaker = Sprite("sound", "SoundClass", {"SOUNDON", "SOUNDOFF"}, 1, 0.0f);
  // This position lasts only until SoundClass::OnStart, which moves the icon to 350, -325 and the
  // text "soundtext" to 370, -337. From then on SoundClass also rewrites that text, so the bar
  // given below is just its first content.
  speaker.sprite.x = 564.0f;
  speaker.sprite.y = -186.0f;

  BuildLayerOnFactory(factory, Layer(kMenu, 0,
                                     {
                                         Text("text01", "Menu", "Play", -50, -20),
                                         Text("text11", "Halvex::Text", "Levels", -50, -70),
                                         Text("text21", "Halvex::Text", "Exit", -50, -120),
                                         Text("text0", "Halvex::Text", ">", -75, -20),
                                         Text("text1", "Halvex::Text", ">", -75, -70),
                                         Text("text2", "Halvex::Text", ">", -75, -120),
                                         Text("text3", "Halvex::Text", ">", -75, -170),
                                         Text("text31", "Halvex::Text", "Sometext", -50, -170),
                                         Text("text41", "Halvex::Text", "Sometext", -50, -220),
                                         Text("text4", "Halvex::Text", ">", -75, -220),
                                         Text("text_desc", "Halvex::Text", "Play", -75, 30, kDefaultFont),
                                         Text("soundtext", "Halvex::Text", "-|||||+", 540, -251),
                                         music,
                                         backdrop,
                                         speaker,
                                     }));
}
// Every screen in this file has layers 0 to 2, and those with nothing to show are built empty.
void BuildMenuLayer1(MyLevelFactory& factory) { BuildEmpty(factory, kMenu, 1); }
void BuildMenuLayer2(MyLevelFactory& factory) { BuildEmpty(factory, kMenu, 2); }

void BuildWin1Layer0(MyLevelFactory& factory) { BuildEmpty(factory, kWin1, 0); }
void BuildWin1Layer1(MyLevelFactory& factory) { BuildWinPicture(factory, kWin1); }
void BuildWin1Layer2(MyLevelFactory& factory) { BuildEmpty(factory, kWin1, 2); }
void BuildWin2Layer0(MyLevelFactory& factory) { BuildEmpty(factory, kWin2, 0); }
void BuildWin2Layer1(MyLevelFactory& factory) { BuildWinPicture(factory, kWin2); }
void BuildWin2Layer2(MyLevelFactory& factory) { BuildEmpty(factory, kWin2, 2); }
void BuildWin3Layer0(MyLevelFactory& factory) { BuildEmpty(factory, kWin3, 0); }
void BuildWin3Layer1(MyLevelFactory& factory) { BuildWinPicture(factory, kWin3); }
void BuildWin3Layer2(MyLevelFactory& factory) { BuildEmpty(factory, kWin3, 2); }

// The two columns start at the same y and use the same font, which keeps their lines level; the
// names begin 240 to the right of the roles. The backdrop's z of -0.1 is below the 0.0 used for
// other sprites.
void BuildCreditsLayer0(MyLevelFactory& factory) {
  BuildLayerOnFactory(factory, Layer(kCredits, 0,
                                     {
                                         Text("text0", "Halvex::Text", kCreditsRoles, -196, 120, kCreditsFont),
                                         Text("text0", "Halvex::Text", kCreditsNames, 44, 120, kCreditsFont),
                                         Sprite("sprite0", "Halvex::Sprite", {"Animation0"}, 0, -0.1f),
                                     }));
}
void BuildCreditsLayer1(MyLevelFactory& factory) { BuildEmpty(factory, kCredits, 1); }
void BuildCreditsLayer2(MyLevelFactory& factory) { BuildEmpty(factory, kCredits, 2); }

// The z values stack the intro: white ground at 0, engine logo at 1, white cover at 2, maker's
// logo at 3. The cover hides the engine logo while the maker's logo fades above it, and IntroClass
// then hides the cover. IntroClass finds sprite1, sprite2 and sprite3 by name, so renaming one
// here would quietly drop its part of the sequence.
void BuildIntroLayer0(MyLevelFactory& factory) {
  BuildLayerOnFactory(factory, Layer(kIntro, 0,
                                     {
                                         Sprite("sprite0", "Halvex::Sprite", {"WHITE"}, 49, 0.0f, 100.0f),
                                         Sprite("sprite1", "Halvex::Sprite", {"HLVX"}, 50, 1.0f),
                                         Sprite("sprite2", "Halvex::Sprite", {"WHITE"}, 49, 2.0f, 100.0f),
                                         Sprite("sprite3", "Halvex::Sprite", {"WOLMARK"}, 51, 3.0f, 0.5f),
                                     }));
}
void BuildIntroLayer1(MyLevelFactory& factory) { BuildEmpty(factory, kIntro, 1); }
void BuildIntroLayer2(MyLevelFactory& factory) { BuildEmpty(factory, kIntro, 2); }

}  // namespace Brenlow
