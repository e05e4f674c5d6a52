#pragma once
// The one evaluator of the stages' collision rules: six ordered tables of
// names (game/stages/README.md, "Rules file"), asked for every contact point
// the physics side is about to make. Pair values: every matching row is
// applied, the last one wins; contact rules: the first matching row in its
// own order decides; a name no row holds leaves the proposal as it came.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/brenlow_StageData.h"

namespace Halvex {
class GameObject;
}

namespace Brenlow {

class CollisionRuleSet {
public:
  CollisionRuleSet() = default;
  explicit CollisionRuleSet(RuleTables tables);

  // What the rules say about one contact, by names. second null: a hit with
  // the level's static geometry. Writes the values the rules give and sets
  // oneWay where they ask for it (never clears it).
  bool Evaluate(std::string_view first, const std::string_view* second, float* restitution, float* friction,
                bool& oneWay) const;

  // The game's form: names from the objects, the flag as the game's one-way
  // flag. b may be null.
  bool FilterCollision(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) const;

  const RuleTables& Tables() const { return tables_; }

private:
  static constexpr std::uint32_t kNone = 0xffffffffu;

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
  };

  std::uint32_t Intern(const std::string& name);
  std::uint32_t Find(std::string_view name) const;
  static std::uint64_t Ordered(std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; }
  static std::uint64_t Unordered(std::uint32_t a, std::uint32_t b) { return a < b ? Ordered(a, b) : Ordered(b, a); }

  RuleTables tables_;
  std::unordered_map<std::string, std::uint32_t, Hash, Equal> ids_;
  // Built once from the tables, with the same answers as the ordered scans:
  // the last value row of an unordered pair, the first contact row of an
  // ordered pair, the last geometry value and whether any geometry veto
  // (which sets the flag) or geometry no-contact row (which does not).
  std::unordered_map<std::uint64_t, float> friction_, restitution_;
  std::unordered_map<std::uint64_t, ContactOutcome> contacts_;
  struct NameRules {
    bool hasFriction = false, hasRestitution = false, veto = false, noContact = false;
    float friction = 0, restitution = 0;
  };
  std::vector<NameRules> geometry_;  // by name id
};

}  // namespace Brenlow
