#pragma once
// The one builder behind every stage's generated layer builders and rule
// function: the stage's data files, compiled into the program as text by
// the generator (tools/stages), parsed once on first use, then built layer
// by layer with the object recipes and evaluated with the rule set.

#include <array>
#include <cstdint>
#include <string>

#include "game/brenlow_CollisionRules.h"
#include "game/brenlow_StageData.h"

namespace Brenlow {

class MyLevelFactory;

class StageContent {
public:
  // The generator checked the text already; should it still not parse,
  // the stage says so once on stderr and builds nothing but empty layers.
  StageContent(const char* name, const std::array<StageSource, 4>& layers, const StageSource& rules);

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

}  // namespace Brenlow
