// The stage data reader on arbitrary bytes. The first byte picks the file:
// 0..3 a layer file of that index (checked against the real collision
// actors), anything else the rules file; a rules file that reads is then
// put to the evaluator with every pair of its names.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/brenlow_CollisionActorTable.h"
#include "game/brenlow_CollisionRules.h"
#include "game/brenlow_StageData.h"

namespace {

const Brenlow::ActorFrameCounts& Actors() {
  static const Brenlow::ActorFrameCounts actors = [] {
    Brenlow::ActorFrameCounts counts;
    for (const auto& spec : Brenlow::GetCollisionActorSpecs()) {
      std::vector<std::uint32_t> frames;
      for (const auto& animation : spec.animations) frames.push_back(static_cast<std::uint32_t>(animation.size()));
      counts.push_back(frames);
    }
    return counts;
  }();
  return actors;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Brenlow::StageError error;
  if (selector < 4) {
    const std::string name = "layer" + std::to_string(selector) + ".txt";
    Brenlow::LayerData layer;
    if (Brenlow::ParseLayerFile(text, name, &Actors(), layer, error)) {
      for (const auto& row : layer.objects) {
        if (row.kind != Brenlow::ObjectKind::Sprite) continue;
        const auto& s = row.sprite;
        if (s.animationIndex >= s.animations.size() ||
            s.frameIndex >= s.animations[s.animationIndex].delays.size()) {
          __builtin_trap();  // the check let through a start the sprite does not have
        }
      }
    }
    return 0;
  }
  Brenlow::RuleTables tables;
  if (!Brenlow::ParseRulesFile(text, "rules.txt", tables, error)) return 0;
  std::vector<std::string> names;
  for (const auto& r : tables.contacts) names.push_back(r.first);
  for (const auto& r : tables.friction) names.push_back(r.second);
  if (names.size() > 32) names.resize(32);
  const Brenlow::CollisionRuleSet rules(tables);
  for (const auto& a : names) {
    float restitution = 0.3f, friction = 0.5f;
    bool oneWay = false;
    rules.Evaluate(a, nullptr, &restitution, &friction, oneWay);
    for (const auto& b : names) {
      const std::string_view bv = b;
      rules.Evaluate(a, &bv, &restitution, &friction, oneWay);
    }
  }
  return 0;
}
