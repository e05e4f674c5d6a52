#pragma once
// The one builder behind every stage's layer builders and rule function:
// the stage's data files, compiled into the program as text by the
// generator (tools/stages), parsed once on first use, then built layer by
// layer with the object recipes and evaluated with the rule set.

#include <array>
#include <cstdint>

#include "game/brenlow_CollisionRules.h"
#include "game/brenlow_StageData.h"

namespace Brenlow {

class MyLevelFactory;

class StageContent {
public:
  // The generator checked the text already; should it still not parse,
  // the stage says so once on stderr and builds nothing but empty layers.
  StageContent(const char* name, const std::array<StageSource, 4>& layers, const StageSource& rules);
  explicit StageContent(const StageFiles& files) : StageContent(files.name, files.layers, files.rules) {}

  bool IsValid() const { return valid_; }
  const StageData& Data() const { return data_; }
  const CollisionRuleSet& Rules() const { return rules_; }

  // Every object of layer k in order, then the layer's collision file.
  void BuildLayer(MyLevelFactory& factory, std::uint32_t k) const;

private:
  StageData data_;
  CollisionRuleSet rules_;
  bool valid_ = false;
};

// BRENLOW_STAGE_CONTENT(Name), at namespace Brenlow's scope, defines what
// the game and its tests reach the stage with (StageContent<Name>,
// CollisionRules<Name>, Build<Name>Layer0..3, FilterCollision<Name>) over
// the files StageFiles<Name>() of the stage's generated library.
#define BRENLOW_STAGE_CONTENT(Name)                                                                           \
  const StageFiles& StageFiles##Name();                                                                       \
  const StageContent& StageContent##Name();                                                                   \
  const StageContent& StageContent##Name() {                                                                  \
    static const StageContent content(StageFiles##Name());                                                    \
    return content;                                                                                           \
  }                                                                                                           \
  const CollisionRuleSet& CollisionRules##Name();                                                             \
  const CollisionRuleSet& CollisionRules##Name() { return StageContent##Name().Rules(); }                      \
  void Build##Name##Layer0(MyLevelFactory& factory);                                                          \
  void Build##Name##Layer0(MyLevelFactory& factory) { StageContent##Name().BuildLayer(factory, 0); }           \
  void Build##Name##Layer1(MyLevelFactory& factory);                                                          \
  void Build##Name##Layer1(MyLevelFactory& factory) { StageContent##Name().BuildLayer(factory, 1); }           \
  void Build##Name##Layer2(MyLevelFactory& factory);                                                          \
  void Build##Name##Layer2(MyLevelFactory& factory) { StageContent##Name().BuildLayer(factory, 2); }           \
  void Build##Name##Layer3(MyLevelFactory& factory);                                                          \
  void Build##Name##Layer3(MyLevelFactory& factory) { StageContent##Name().BuildLayer(factory, 3); }           \
  bool FilterCollision##Name(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction); \
  bool FilterCollision##Name(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) { \
    return StageContent##Name().Rules().FilterCollision(a, b, restitution, friction);                         \
  }

}  // namespace Brenlow
