/*
 * Builds a level from one row of a table: the level object, its layers, a camera and a viewport,
 * and then the objects that the generated builders put in each layer. CreateLevel rebuilds the
 * collision actors first, because the object builders read them. The level table, the layer
 * builders and the collision rules are parallel arrays that share one level index. The public
 * arrays hold the pointers of the last build, and the layer builders reach them through the
 * factory passed to them.
 */
#include "game/brenlow_LevelFactory.h"

#include "game/brenlow_CameraClass.h"
#include "game/brenlow_CursorClass.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Viewport.h"
#include "game/brenlow_Screens.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

namespace {

// The first two values are the lower corner and the last two the size, so this box is centred on
// the origin: -400 + 800 = 400 and -300 + 600 = 300.
constexpr CollisionExtents kSmall{-400, -300, 800, 600};
constexpr CollisionExtents kLarge{-512, -384, 1024, 768};
constexpr CollisionExtents kNone{};
constexpr CollisionExtents kBackgroundWide{-4000, -3000, 10400, 6000};
constexpr CollisionExtents kBackground{-1600, -3000, 8000, 6000};

constexpr float kFieldOfView = 45.0f;
const Math::Color kViewportGrey(64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1.0f);

using Builders = std::array<LayerBuilder, 4>;

// Rows must stay in the order of GetLevelTable. The null fourth entries belong to the three-layer
// screens, and BuildLevel does not reach them because it stops at the layer count.
const std::array<Builders, kLevelCount> kBuilders = {{
    {BuildMenuLayer0, BuildMenuLayer1, BuildMenuLayer2, nullptr},
    {BuildLevel11Layer0, BuildLevel11Layer1, BuildLevel11Layer2, BuildLevel11Layer3},
    {BuildLevel12Layer0, BuildLevel12Layer1, BuildLevel12Layer2, BuildLevel12Layer3},
    {BuildLevel13Layer0, BuildLevel13Layer1, BuildLevel13Layer2, BuildLevel13Layer3},
    {BuildWin1Layer0, BuildWin1Layer1, BuildWin1Layer2, nullptr},
    {BuildLevel21Layer0, BuildLevel21Layer1, BuildLevel21Layer2, BuildLevel21Layer3},
    {BuildLevel22Layer0, BuildLevel22Layer1, BuildLevel22Layer2, BuildLevel22Layer3},
    {BuildLevel23Layer0, BuildLevel23Layer1, BuildLevel23Layer2, BuildLevel23Layer3},
    {BuildWin2Layer0, BuildWin2Layer1, BuildWin2Layer2, nullptr},
    {BuildLevel31Layer0, BuildLevel31Layer1, BuildLevel31Layer2, BuildLevel31Layer3},
    {BuildLevel32Layer0, BuildLevel32Layer1, BuildLevel32Layer2, BuildLevel32Layer3},
    {BuildWin3Layer0, BuildWin3Layer1, BuildWin3Layer2, nullptr},
    {BuildCreditsLayer0, BuildCreditsLayer1, BuildCreditsLayer2, nullptr},
    {BuildIntroLayer0, BuildIntroLayer1, BuildIntroLayer2, nullptr},
}};

// Same row order again; the menu, win, credits and intro screens have no rule.
const std::array<CollisionFilterFunction, kLevelCount> kRules = {
    nullptr,
    FilterCollisionLevel11,
    FilterCollisionLevel12,
    FilterCollisionLevel13,
    nullptr,
    FilterCollisionLevel21,
    FilterCollisionLevel22,
    FilterCollisionLevel23,
    nullptr,
    FilterCollisionLevel31,
    FilterCollisionLevel32,
    nullptr,
    nullptr,
    nullptr,
};

Halvex::Level* NewLevel(LevelKind kind) {
  switch (kind) {
    case LevelKind::Win:
      return new (__FILE__, __LINE__) WinClass();
    case LevelKind::Credits:
      return new (__FILE__, __LINE__) CreditsClass();
    case LevelKind::Intro:
      return new (__FILE__, __LINE__) IntroClass();
    case LevelKind::Plain:
      break;
  }
  return new (__FILE__, __LINE__) Halvex::Level();
}

}  // namespace

const std::array<LevelEntry, kLevelCount>& GetLevelTable() {
  using K = LevelKind;
  using S = LayerSet;
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::array<LevelEntry, kLevelCount> table = {{
      {"menu", K::Plain, S::ScreenA, false, kSmall, kNone, kNone},
      {"level11", K::Plain, S::StageA, true, kSmall, {-8000, -891, 16000, 8890}, kBackgroundWide},
      {"level12", K::Plain, S::StageA, true, kSmall, {-8002, -5880, 25869, 6284}, kBackground},
      {"level13", K::Plain, S::StageB, true, kSmall, {-8000, -5880, 23000, 6465}, kBackground},
      {"win1", K::Win, S::ScreenA, false, kSmall, kNone, kNone},
      {"level21", K::Plain, S::StageB, true, kSmall, {-8000, -5880, 16000, 6465}, kBackground},
      {"level22", K::Plain, S::StageB, true, kLarge, {-8000, -5880, 16018, 6701}, kBackground},
      {"level23", K::Plain, S::StageB, true, kLarge, {-8000, -5880, 16000, 6524}, kBackground},
      {"win2", K::Win, S::ScreenA, false, kLarge, kNone, kNone},
      {"level31", K::Plain, S::StageB, true, kLarge, {-8000, -5880, 16003, 6664}, kBackground},
      {"level32", K::Plain, S::StageB, true, kLarge, {-8000, -5880, 16000, 6524}, kBackground},
      {"win3", K::Win, S::ScreenA, false, kLarge, kNone, kNone},
      {"credits", K::Credits, S::ScreenB, false, kLarge, kNone, kNone},
      {"intro", K::Intro, S::ScreenB, false, kLarge, kNone, kNone},
  }};
  return table;
}

std::uint32_t GetLayerCount(LayerSet set) { return set == LayerSet::StageA || set == LayerSet::StageB ? 4 : 3; }

// Layer 0 gives null because its name depends on the level and is put together in BuildLevel. A
// layer past the set's count also gives null, which keeps the shorter screen array from being
// overrun.
const char* GetLayerName(LayerSet set, std::uint32_t layer) {
  static const char* const screen[] = {nullptr, "layer1", "layer2"};
  static const char* const stage[] = {nullptr, "play_layer", "background_layer", "cam_layer"};
  if (layer >= GetLayerCount(set)) return nullptr;
  return GetLayerCount(set) == 4 ? stage[layer] : screen[layer];
}

float GetLayerZOrder(LayerSet set, std::uint32_t layer) {
  // Rows are picked by the numeric value of LayerSet, so they must follow the enum's order. The
  // large value is the layer that gets the camera: 724.264 is 300 / tan(22.5 degrees) and 927.058
  // is 384 / tan(22.5 degrees), half of a 600 or 768 height over the tangent of half kFieldOfView.
  // Stage B adds 0.1 to both the play layer and the camera layer, which keeps their distance at
  // 927.058.
  static const float zOrders[4][4] = {
      {0.0f, 0.0f, 724.264f, 0.0f},       // screen A
      {0.0f, 0.0f, 927.058f, 0.0f},       // screen B
      {0.0f, 0.0f, -10.0f, 927.058f},     // stage A
      {0.0f, 0.1f, -10.0f, 927.158f},     // stage B
  };
  return layer < 4 ? zOrders[static_cast<int>(set)][layer] : 0.0f;
}

CollisionFilterFunction GetStageCollisionRule(int levelIndex) {
  // The index is signed, so negative values must be turned away before the cast makes them huge.
  if (levelIndex < 0 || levelIndex >= static_cast<int>(kLevelCount)) return nullptr;
  return kRules[static_cast<std::size_t>(levelIndex)];
}

MyLevelFactory::MyLevelFactory() = default;

// Deletes only the actors that no game took over; those handed to a game are left to it.
MyLevelFactory::~MyLevelFactory() { ReleaseUnownedActors(); }

void MyLevelFactory::ReleaseUnownedActors() {
  for (auto* actor : unowned_) DeleteCollisionActor(actor);
  unowned_.clear();
}

void MyLevelFactory::BuildCollisionActors() {
  Halvex::Game* game = Halvex::Game::GetInstance();
  // Frees the actors of an earlier build without a game before their slots in collisionActors are
  // overwritten.
  ReleaseUnownedActors();
  const auto& specs = GetCollisionActorSpecs();
  for (int i = 0; i < kCollisionActorCount; ++i) {
    Collision2D::CollisionActor* actor = BuildCollisionActor(specs[static_cast<std::size_t>(i)]);
    collisionActors[static_cast<std::size_t>(i)] = actor;
    if (game) {
      game->AddCollisionAssets(actor);
    } else {
      unowned_.push_back(actor);
    }
  }
}

Halvex::Level* MyLevelFactory::CreateLevel(std::uint32_t index) {
  BuildCollisionActors();
  if (index >= kLevelCount) return nullptr;
  return BuildLevel(index);
}

// Expects an index below kLevelCount, which CreateLevel checks; nothing here tests it again.
Halvex::Level* MyLevelFactory::BuildLevel(std::uint32_t index) {
  const LevelEntry& entry = GetLevelTable()[index];
  Halvex::Level* level = NewLevel(entry.kind);
  levels[index] = level;
  level->SetName(entry.name);
  level->SetClearBackBuffer(false);

  const std::uint32_t layerCount = GetLayerCount(entry.layerSet);
  const bool stage = layerCount == 4;
  for (std::uint32_t k = 0; k < layerCount; ++k) {
    auto* layer = new (__FILE__, __LINE__) Halvex::Layer(GetLayerZOrder(entry.layerSet, k));
    layers[k] = layer;
    // The HUD layer is named after its level, such as "menu_HUD", while the other layers have the
    // same names in each level of their set.
    if (k == 0) {
      layer->SetName(Core::String(entry.name) + "_HUD");
    } else {
      layer->SetName(GetLayerName(entry.layerSet, k));
      layer->SetScale(1.0f, 1.0f);
      layer->SetRotation(0.0f);
    }
    // A stage uses its own boxes for layers 1 and 2 and the screen box for layers 0 and 3; a
    // screen uses the screen box throughout. In level12, layer 1 therefore runs from x -8002 to
    // -8002 + 25869 = 17867.
    CollisionExtents extents = entry.screen;
    if (stage && k == 1) extents = entry.play;
    if (stage && k == 2) extents = entry.background;
    layer->SetCollisionProperties(Math::Vector2D(extents.x, extents.y), extents.width, extents.height, 100);
  }
  // A screen built after a stage would otherwise keep the stage's fourth layer here, and
  // ReadLayerCollision relies on null to mean that there is no such layer.
  for (std::uint32_t k = layerCount; k < layers.size(); ++k) layers[k] = nullptr;

  Halvex::Camera* camera = entry.stageCamera ? new (__FILE__, __LINE__) CameraClass(kFieldOfView)
                                             : new (__FILE__, __LINE__) Halvex::Camera(kFieldOfView);
  cameras[index] = camera;
  camera->SetName("camera0");
  camera->SetPosition(Math::Vector2D(0.0f, 0.0f));
  // The camera goes into the last layer, 3 for stages and 2 for screens, which is the one with the
  // large z order.
  layers[layerCount - 1]->AddGameObject(camera, false, nullptr);

  viewport = new (__FILE__, __LINE__) Halvex::Viewport(0, 0, 1024, 768);
  viewport->SetClearColor(kViewportGrey);
  viewport->SetCamera(camera);

  // The layers and the viewport are attached before any layer is filled, so the builders work on a
  // level that is already laid out.
  for (std::uint32_t k = 0; k < layerCount; ++k) level->AddLayer(layers[k]);
  level->AddViewport(viewport);

  for (std::uint32_t k = 0; k < layerCount; ++k) FillLayer(index, k);
  if (stage) {
    // This search has to follow the filling, as the HUD layer holds only what its builder added.
    // One cursor object is enough to hide the pointer, so the loop stops at the first.
    std::vector<Halvex::GameObject*> hud;
    layers[0]->GetHeldObjects(hud);
    for (Halvex::GameObject* object : hud) {
      if (dynamic_cast<CursorClass*>(object)) {
        CursorClass::HideGuiPointer();
        break;
      }
    }
  }
  OnLevelCreated(index);
  return level;
}

// The layer must be below the level's layer count, since the fourth builder of a screen is null.
void MyLevelFactory::FillLayer(std::uint32_t index, std::uint32_t layer) { kBuilders[index][layer](*this); }

// Only drops the pointers; nothing is deleted here.
void MyLevelFactory::Reset() {
  kept_.clear();
  cameras.fill(nullptr);
  viewport = nullptr;
  layers.fill(nullptr);
  levels.fill(nullptr);
}

// Looks for an exact name and leaves index untouched when none matches.
bool MyLevelFactory::GetLevelIndex(const Core::String& name, std::uint32_t& index) {
  const auto& table = GetLevelTable();
  for (std::uint32_t i = 0; i < kLevelCount; ++i) {
    if (name == table[i].name) {
      index = i;
      return true;
    }
  }
  return false;
}

// The layer is taken from the last build, while levelIndex only selects the file, so the two must
// belong together. Level 2 with layer 1 reads "level2_layer1.txt".
void MyLevelFactory::ReadLayerCollision(std::uint32_t levelIndex, std::uint32_t layerIndex) {
  if (layerIndex >= layers.size() || !layers[layerIndex]) return;
  const Core::String path = Halvex::Game::GetDirectory() + "\\Resources\\Layers Collisions\\level" +
                            Core::ToString(static_cast<int>(levelIndex)) + "_layer" +
                            Core::ToString(static_cast<int>(layerIndex)) + ".txt";
  layers[layerIndex]->ReadInformation_StaticCollision(path);
}

}  // namespace Brenlow
