/*
 * Answers whether two named objects, or one object and unnamed geometry, make contact, and with
 * what friction and restitution. The constructor turns names into small ids and fills lookup
 * tables under them. FilterCollision fetches the objects' names, lets Evaluate apply the tables,
 * and passes a one-way result on to the engine.
 */
#include "game/brenlow_CollisionRules.h"

#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"

namespace Brenlow {

CollisionRuleSet::CollisionRuleSet(RuleTables tables) : tables_(std::move(tables)) {
  for (const auto& r : tables_.friction) friction_[Unordered(Intern(r.first), Intern(r.second))] = r.value;
  for (const auto& r : tables_.restitution) restitution_[Unordered(Intern(r.first), Intern(r.second))] = r.value;
  // The first row for a pair wins here, while in friction and restitution a later row replaces an
  // earlier one.
  for (const auto& r : tables_.contacts) contacts_.try_emplace(Ordered(Intern(r.first), Intern(r.second)), r.outcome);
  for (const auto& r : tables_.geometryFriction) {
    // Intern may grow geometry_, so this reference must not be kept past the row.
    NameRules& g = geometry_[Intern(r.name)];
    g.hasFriction = true;
    g.friction = r.value;
  }
  for (const auto& r : tables_.geometryRestitution) {
    NameRules& g = geometry_[Intern(r.name)];
    g.hasRestitution = true;
    g.restitution = r.value;
  }
  for (const auto& name : tables_.geometryVeto) geometry_[Intern(name)].veto = true;
  for (const auto& name : tables_.geometryNoContact) geometry_[Intern(name)].noContact = true;
}

std::uint32_t CollisionRuleSet::Intern(const std::string& name) {
  const auto [it, added] = ids_.try_emplace(name, static_cast<std::uint32_t>(ids_.size()));
  // One slot is added per new name, which keeps an id valid as an index into geometry_: the first
  // name gets id 0 and slot 0.
  if (added) geometry_.emplace_back();
  return it->second;
}

std::uint32_t CollisionRuleSet::Find(std::string_view name) const {
  const auto it = ids_.find(name);
  return it == ids_.end() ? kNone : it->second;
}

bool CollisionRuleSet::Evaluate(std::string_view first, const std::string_view* second, float* restitution,
                                float* friction, bool& oneWay) const {
  const std::uint32_t a = Find(first);
  if (!second) {
    if (a == kNone) return true;
    const NameRules& g = geometry_[a];
    // Values without a rule are left as the caller proposed them. Friction and restitution are
    // written even if the contact is then refused.
    if (g.hasFriction) *friction = g.friction;
    if (g.hasRestitution) *restitution = g.restitution;
    if (g.veto) {
      oneWay = true;
      return false;
    }
    return !g.noContact;
  }
  const std::uint32_t b = Find(*second);
  // A name that was never interned occurs in no rule, so the contact stands unchanged.
  if (a == kNone || b == kNone) return true;
  if (const auto it = friction_.find(Unordered(a, b)); it != friction_.end()) *friction = it->second;
  if (const auto it = restitution_.find(Unordered(a, b)); it != restitution_.end()) *restitution = it->second;
  const auto it = contacts_.find(Ordered(a, b));
  if (it == contacts_.end()) return true;
  // A pair veto refuses without the one-way mark, unlike the geometry veto above, which sets it.
  if (it->second == ContactOutcome::Veto) return false;
  oneWay = true;
  return true;
}

bool CollisionRuleSet::FilterCollision(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution,
                                       float* friction) const {
  // The physics side never asks without a first object; should anything
  // else, the contact is made as proposed rather than the program ending.
  if (!a) return true;
  const Core::String& an = a->GetName();
  const std::string_view first(an.data(), an.size());
  std::string_view second;
  if (b) {
    const Core::String& bn = b->GetName();
    second = std::string_view(bn.data(), bn.size());
  }
  bool oneWay = false;
  const bool answer = Evaluate(first, b ? &second : nullptr, restitution, friction, oneWay);
  if (oneWay) Halvex::SetOneWayCollision(true);
  return answer;
}

}  // namespace Brenlow
