/*
 * Parses a stage's texts once, on construction, and builds its layers from the stored result on
 * request.
 */
#include "game/brenlow_StageBuilder.h"

#include <cstdio>

#include "game/brenlow_ObjectBuilders.h"
#include "game/brenlow_Stages.h"

namespace Brenlow {

StageContent::StageContent(const char* name, const std::array<StageSource, 4>& layers, const StageSource& rules) {
  StageError error;
  valid_ = ParseStage(layers, rules, nullptr, data_, error);
  if (!valid_) {
    std::fprintf(stderr, "brenlow: stage %s: %s\n", name, error.ToString().c_str());
    // Drops whatever the failed parse stored, so Data() shows an empty stage; rules_ stays
    // default-built and BuildLayer returns at once.
    data_ = StageData{};
    return;
  }
  rules_ = CollisionRuleSet(data_.rules);
}

void StageContent::BuildLayer(MyLevelFactory& factory, std::uint32_t k) const {
  if (!valid_ || k >= data_.layers.size()) return;
  BuildLayerOnFactory(factory, data_.layers[k]);
}

BRENLOW_STAGES(BRENLOW_STAGE_CONTENT)

}  // namespace Brenlow
