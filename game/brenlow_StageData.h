#pragma once
// The stage data files (game/stages/README.md describes their rows) in
// parsed form, and the bounded parser and check that turn their text into
// it. Nothing here touches the engine, so the build-time generator links
// the same code the game does.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Brenlow {

struct AnimationRow {
  std::string picture;  // under \Resources\Animations\ (the name is its stem)
  std::int32_t columns = 1, rows = 1;
  std::vector<float> delays;  // one per frame
};

struct CollisionRow {
  std::uint8_t type = 0;
  float thickness = 4.0f;
  std::uint8_t tileMapFlag = 1;
  std::uint8_t z = 0;
  std::vector<std::uint8_t> canCollide{0};  // SetCanCollid calls, in call order
  std::uint8_t updateOnIdle = 0;
};

struct SoundRow {
  std::string name;
  std::string file;  // under \Resources\Sounds\ (mode, distance, pitch fixed by the recipe)
  bool loop = false;
  float x = 0, y = 0;
  float volume = 1.0f;
  bool plays = false;
};

struct TextRow {
  std::string name;
  std::string className = "Halvex::Text";  // Halvex::Text, Framerate or HelpClass
  std::string font;                        // \Resources\Fonts\<font>\<font>
  std::string text;
  float x = 0, y = 0;
  float z = 0;
};

struct SpriteRow {
  std::string name;
  std::string className = "Halvex::Sprite";
  std::vector<AnimationRow> animations;
  std::int32_t actor = 0;
  bool hasCollision = false;
  CollisionRow collision;
  float x = 0, y = 0;
  float rotation = 0;
  float scaleX = 1, scaleY = 1;
  float z = 0;
  float opacity = 1;
  bool play = true;
  std::uint32_t animationIndex = 0;
  std::uint32_t frameIndex = 0;
  bool loop = true;
  float speed = 1;
  bool flipH = false, flipV = false;
  bool physics = false;
};

// Every default is the missiles' smoke.
struct ParticleRow {
  std::string name;
  std::string className = "SmokeClass";
  std::string picture;  // in the particle-systems folder
  std::uint32_t maxParticles = 100;
  float size = 256;
  float gravityX = 0, gravityY = 0;
  float emitX = 0, emitY = 0;
  float minAngle = 0, maxAngle = 360;
  float lifeTime = 0;
  float z = 0;
  float x = 0, y = 0;
  float rotation = 0;
  float scaleX = 1, scaleY = 1;
  bool visible = true;
  bool recycle = true;
  float rateMin = 20, rateMax = 20;
  std::uint32_t srcBlend = 6, dstBlend = 7;
  std::array<float, 8> startColor{1, 1, 1, 1, 1, 1, 1, 1};  // two colours r,g,b,a
  std::array<float, 8> endColor{1, 1, 1, 0, 1, 1, 1, 0};
  float particleLifeMin = 0.4f, particleLifeMax = 0.4f;
  float speedMin = 16, speedMax = 16;
  std::uint32_t direction = 0;
  std::array<float, 4> startScale{1, 1, 1, 1};  // two scales x,y
  std::array<float, 4> endScale{1, 1, 1, 1};
  bool localCoordinates = false;
  float warmUp = 0;
};

enum class ObjectKind : std::uint8_t { Sound, Text, Sprite, Particles };

// One object of a layer: the kind selects the row that holds its values.
struct ObjectRow {
  ObjectKind kind = ObjectKind::Sprite;
  std::uint32_t line = 0;  // where it stands in its file
  SoundRow sound;
  TextRow text;
  SpriteRow sprite;
  ParticleRow particles;
};

struct LayerData {
  std::uint32_t index = 0;
  bool hud = false;
  std::vector<ObjectRow> objects;  // in build order
  std::string collisionFile;       // in the layers' collision folder
};

enum class ContactOutcome : std::uint8_t { Veto, OneWay };

struct PairValueRule {
  std::string first, second;
  float value = 0;
};
struct ContactRule {
  std::string first, second;
  ContactOutcome outcome = ContactOutcome::Veto;
};
struct NameValueRule {
  std::string name;
  float value = 0;
};

// The six ordered tables of one stage.
struct RuleTables {
  std::vector<PairValueRule> friction;
  std::vector<PairValueRule> restitution;
  std::vector<ContactRule> contacts;
  std::vector<NameValueRule> geometryFriction;
  std::vector<NameValueRule> geometryRestitution;
  std::vector<std::string> geometryVeto;
  // Geometry without contact that leaves the one-way flag as it is.
  std::vector<std::string> geometryNoContact;
};

// How many animations an actor has and the frames of each, for the check
// of a sprite against its actor. Index = actor index.
using ActorFrameCounts = std::vector<std::vector<std::uint32_t>>;

// Bounds that keep a hostile file from costing more than a stage ever needs.
inline constexpr std::size_t kStageFileMaxBytes = 1u << 20;
inline constexpr std::size_t kStageLineMaxBytes = 8192;
inline constexpr std::size_t kStageMaxRows = 20000;
inline constexpr std::size_t kMaxAnimationsPerSprite = 8;
inline constexpr std::size_t kMaxDelaysPerAnimation = 256;
inline constexpr std::int32_t kMaxGridSide = 256;
inline constexpr std::int32_t kStageActorCount = 52;

struct StageError {
  std::string file;
  std::uint32_t line = 0;  // 0: the file as a whole
  std::string message;
  std::string ToString() const;  // "file:line: message"
};

// Parses one layer file. fileName is used for the messages and must be
// "layer<K>.txt" (any folder before it), K being the header's index. actors
// may be null to skip the comparison with the actors. False, with the first
// fault in error, when anything is wrong; layer is then left as it was.
bool ParseLayerFile(std::string_view text, std::string_view fileName, const ActorFrameCounts* actors,
                    LayerData& layer, StageError& error);

// Parses a rules file; the same contract.
bool ParseRulesFile(std::string_view text, std::string_view fileName, RuleTables& rules, StageError& error);

// A whole stage: its four layers and its rules.
struct StageData {
  std::array<LayerData, 4> layers;
  RuleTables rules;
};

struct StageSource {
  std::string fileName;  // "game/stages/level11/layer0.txt", for messages
  std::string_view text;
};

// A stage's five files as the generator (tools/stages) compiled them into
// the program: the stage's name, its four layer files in index order and
// its rules file. Each stage's library holds one (StageFiles<Name>()).
struct StageFiles {
  const char* name;
  std::array<StageSource, 4> layers;
  StageSource rules;
};

// layerSources: the four layer files in index order; rulesSource: rules.txt.
bool ParseStage(const std::array<StageSource, 4>& layerSources, const StageSource& rulesSource,
                const ActorFrameCounts* actors, StageData& stage, StageError& error);

// The classes a layer file may name, by kind (the game's class list and the
// engine's own Halvex::Sprite and Halvex::Text).
bool IsKnownSpriteClass(std::string_view name);
const std::vector<std::string_view>& KnownSpriteClasses();
bool IsKnownTextClass(std::string_view name);
const std::vector<std::string_view>& KnownTextClasses();
bool IsKnownParticleClass(std::string_view name);
const std::vector<std::string_view>& KnownParticleClasses();

// The stem an animation is named after: the picture without folder and
// extension ("WALL" for "WALL.png").
std::string PictureStem(std::string_view picture);

}  // namespace Brenlow
