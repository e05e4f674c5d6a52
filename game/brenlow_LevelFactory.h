#pragma once
// The game's level factory: the table of its 14 levels (the menu, eight
// stages, three win screens, the credits and the intro), the builder that
// lays out any of them from the table and lets the generated layer builders
// fill it, and the 52 collision actors rebuilt before every level.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "halvex/Halvex_LevelFactory.h"
#include "game/brenlow_CollisionActorTable.h"

namespace Collision2D {
class CollisionActor;
}
namespace Halvex {
class Camera;
class GameObject;
class Layer;
class Level;
class Viewport;
}  // namespace Halvex

namespace Brenlow {

inline constexpr std::uint32_t kLevelCount = 14;

// Which class a level object is made of.
enum class LevelKind : std::uint8_t { Plain, Win, Credits, Intro };
// The layer layouts: screens have a HUD layer and two more, stages four.
enum class LayerSet : std::uint8_t { ScreenA, ScreenB, StageA, StageB };

struct CollisionExtents {
  float x = 0, y = 0;
  std::int32_t width = 0, height = 0;
};

struct LevelEntry {
  const char* name;
  LevelKind kind;
  LayerSet layerSet;
  bool stageCamera;  // the game camera that follows the player, else the plain one
  // Layer 0, the screens' other layers and the stages' camera layer.
  CollisionExtents screen;
  CollisionExtents play;        // stages only
  CollisionExtents background;  // stages only
};

// Row i is level index i.
const std::array<LevelEntry, kLevelCount>& GetLevelTable();
// The layer count, names (layer 0 is "<level>_HUD") and z orders of a set.
std::uint32_t GetLayerCount(LayerSet set);
const char* GetLayerName(LayerSet set, std::uint32_t layer);  // null for layer 0
float GetLayerZOrder(LayerSet set, std::uint32_t layer);

class MyLevelFactory : public Halvex::LevelFactory {
public:
  MyLevelFactory();
  ~MyLevelFactory() override;

  std::uint32_t GetLevelsCount() override { return kLevelCount; }
  // Rebuilds the 52 collision actors, then builds level index (null past
  // the table, after the actors).
  Halvex::Level* CreateLevel(std::uint32_t index) override;
  void OnLevelCreated(std::uint32_t index) override { (void)index; }
  // Forgets everything kept from the last build except the collision actors.
  void Reset() override;
  bool GetLevelIndex(const Core::String& name, std::uint32_t& index) override;

  // Builds actors 0 to 51 in order; the game's collision assets own them.
  void BuildCollisionActors();

  // The static-collision file of one layer of the level just laid out, as
  // every layer builder reads it last.
  void ReadLayerCollision(std::uint32_t levelIndex, std::uint32_t layerIndex);
  // What the object builders keep of the objects they make, until Reset.
  void Keep(Halvex::GameObject* object) { kept_.push_back(object); }
  const std::vector<Halvex::GameObject*>& GetKept() const { return kept_; }

  // The actors by index (not owned); stale between a release and the next
  // build, as only the object builders read them.
  std::array<Collision2D::CollisionActor*, kCollisionActorCount> collisionActors{};
  std::array<Halvex::Camera*, kLevelCount> cameras{};
  Halvex::Viewport* viewport = nullptr;
  std::array<Halvex::Layer*, 4> layers{};
  std::array<Halvex::Level*, kLevelCount> levels{};

protected:
  // Fills layer k of the level index just laid out: its generated layer
  // builder (objects, then the layer's static collision file). Tests that
  // bring their own objects into a stage lay it out empty by overriding it.
  virtual void FillLayer(std::uint32_t index, std::uint32_t layer);

private:
  Halvex::Level* BuildLevel(std::uint32_t index);
  void ReleaseUnownedActors();

  std::vector<Halvex::GameObject*> kept_;
  // Actors built while no game exists to own them (benchmarks, tools).
  std::vector<Collision2D::CollisionActor*> unowned_;
};

}  // namespace Brenlow
