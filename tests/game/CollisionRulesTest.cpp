// The one collision-rule evaluator: a table of cases over rules written in
// the stage data format (last value wins in either order, the first contact
// row in its own order decides, no match answers true, the geometry tables
// alone for a null second object, names byte for byte), the game's form
// with real objects and the one-way flag, and the indexed lookup against a
// plain ordered scan of random tables.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "game/brenlow_CollisionRules.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"

namespace {
namespace collision_rules_test {

Brenlow::RuleTables Parse(const char* text) {
  Brenlow::RuleTables tables;
  Brenlow::StageError error;
  EXPECT_TRUE(Brenlow::ParseRulesFile(text, "rules.txt", tables, error)) << error.ToString();
  return tables;
}

constexpr const char* kRules = R"(
friction player ice 0
friction ice player 0.25
restitution player ice 1
restitution {spike} {player,erase} 0
veto player switch1
oneway ice player
veto player ice
veto player ice
oneway fall player
veto fall player
veto spike spike
geofriction erase 0
georestitution erase 1
geofriction erase 0.1
geoveto erase
geoveto erase
georestitution ball 1
geonocontact ball
geonocontact fall
geoveto fall
)";

struct Case {
  const char* a;
  std::optional<const char*> b;  // nullopt: the level's geometry
  bool answer;
  float restitution, friction;
  bool oneWay;
};

TEST(CollisionRulesTest, CasesOfTheEvaluator) {
  const Brenlow::CollisionRuleSet rules(Parse(kRules));
  const Case cases[] = {
      {"skeleton", "skeleton", true, 0.3f, 0.5f, false},  // no row: the proposals stand
      {"player", "ice", false, 1.0f, 0.25f, false},       // values written, then vetoed; last friction wins
      {"ice", "player", true, 1.0f, 0.25f, true},         // one-way: flag set, values kept
      {"player", "switch1", false, 0.3f, 0.5f, false},
      {"switch1", "player", true, 0.3f, 0.5f, false},     // a contact row holds in its own order only
      {"fall", "player", true, 0.3f, 0.5f, true},         // the first contact row decides
      {"spike", "player", true, 0.0f, 0.5f, false},       // pair values in either order
      {"player", "spike", true, 0.0f, 0.5f, false},
      {"erase", "spike", true, 0.0f, 0.5f, false},
      {"spike", "spike", false, 0.3f, 0.5f, false},       // two objects of one name
      {"erase", "player", true, 0.3f, 0.5f, false},       // geometry rows never with a second object
      {"erase", std::nullopt, false, 1.0f, 0.1f, true},   // geometry veto sets the flag; values still written
      {"ball", std::nullopt, false, 1.0f, 0.5f, false},   // no contact, and the flag left alone
      {"fall", std::nullopt, false, 0.3f, 0.5f, true},    // a veto row of the name sets it
      {"player", std::nullopt, true, 0.3f, 0.5f, false},  // pair and contact rows never with geometry
      {"Player", "ice", true, 0.3f, 0.5f, false},         // case counts
      {"ice ", "player", true, 0.3f, 0.5f, false},        // no trimming
      {"", "", true, 0.3f, 0.5f, false},
      {"", std::nullopt, true, 0.3f, 0.5f, false},
  };
  for (const Case& c : cases) {
    float restitution = 0.3f, friction = 0.5f;
    bool oneWay = false;
    const std::string_view b = c.b ? *c.b : "";
    const bool answer = rules.Evaluate(c.a, c.b ? &b : nullptr, &restitution, &friction, oneWay);
    const std::string what = std::string(c.a) + " / " + (c.b ? *c.b : "(geometry)");
    EXPECT_EQ(answer, c.answer) << what;
    EXPECT_EQ(restitution, c.restitution) << what;
    EXPECT_EQ(friction, c.friction) << what;
    EXPECT_EQ(oneWay, c.oneWay) << what;
  }
}

TEST(CollisionRulesTest, GameObjectsAndTheOneWayFlag) {
  const Brenlow::CollisionRuleSet rules(Parse(kRules));
  Core::SmartPtr<Halvex::Camera> ice = new Halvex::Camera(45.0f);
  Core::SmartPtr<Halvex::Camera> player = new Halvex::Camera(45.0f);
  Core::SmartPtr<Halvex::Camera> erase = new Halvex::Camera(45.0f);
  ice->SetName("ice");
  player->SetName("player");
  erase->SetName("erase");

  float restitution = 0.3f, friction = 0.5f;
  Halvex::SetOneWayCollision(false);
  EXPECT_TRUE(rules.FilterCollision(ice.Get(), player.Get(), &restitution, &friction));
  EXPECT_TRUE(Halvex::GetOneWayCollision());

  Halvex::SetOneWayCollision(false);
  EXPECT_FALSE(rules.FilterCollision(player.Get(), ice.Get(), &restitution, &friction));
  EXPECT_FALSE(Halvex::GetOneWayCollision());

  // The evaluator only ever sets the flag; clearing it is the caller's.
  Halvex::SetOneWayCollision(true);
  EXPECT_TRUE(rules.FilterCollision(player.Get(), erase.Get(), &restitution, &friction));
  EXPECT_TRUE(Halvex::GetOneWayCollision());

  Halvex::SetOneWayCollision(false);
  EXPECT_FALSE(rules.FilterCollision(erase.Get(), nullptr, &restitution, &friction));
  EXPECT_TRUE(Halvex::GetOneWayCollision());
  Halvex::SetOneWayCollision(false);

  // No first object: made as proposed, nothing touched.
  restitution = 0.3f;
  friction = 0.5f;
  EXPECT_TRUE(rules.FilterCollision(nullptr, ice.Get(), &restitution, &friction));
  EXPECT_EQ(restitution, 0.3f);
  EXPECT_EQ(friction, 0.5f);
  EXPECT_FALSE(Halvex::GetOneWayCollision());
}

// The evaluation as the tables read: every row tested in order.
bool Scan(const Brenlow::RuleTables& t, const std::string& a, const std::string* b, float* r, float* f, bool& oneWay) {
  if (!b) {
    for (const auto& row : t.geometryFriction)
      if (row.name == a) *f = row.value;
    for (const auto& row : t.geometryRestitution)
      if (row.name == a) *r = row.value;
    for (const auto& name : t.geometryVeto) {
      if (name == a) {
        oneWay = true;
        return false;
      }
    }
    return true;
  }
  auto matches = [&](const Brenlow::PairValueRule& row) {
    return (row.first == a && row.second == *b) || (row.first == *b && row.second == a);
  };
  for (const auto& row : t.friction)
    if (matches(row)) *f = row.value;
  for (const auto& row : t.restitution)
    if (matches(row)) *r = row.value;
  for (const auto& row : t.contacts) {
    if (row.first == a && row.second == *b) {
      if (row.outcome == Brenlow::ContactOutcome::Veto) return false;
      oneWay = true;
      return true;
    }
  }
  return true;
}

TEST(CollisionRulesTest, IndexedLookupAnswersAsTheOrderedScan) {
  const std::vector<std::string> names = {"player", "ice", "fall", "erase", "redball", "door4", "nobody"};
  std::mt19937 random(1234);
  auto pick = [&] { return names[random() % (names.size() - 1)]; };  // "nobody" is in no row
  for (int round = 0; round < 20; ++round) {
    Brenlow::RuleTables t;
    for (int i = 0; i < 40; ++i) {
      const float value = static_cast<float>(random() % 3) * 0.5f;
      switch (random() % 7) {
        case 0: t.friction.push_back({pick(), pick(), value}); break;
        case 1: t.restitution.push_back({pick(), pick(), value}); break;
        case 2: t.contacts.push_back({pick(), pick(), Brenlow::ContactOutcome::Veto}); break;
        case 3: t.contacts.push_back({pick(), pick(), Brenlow::ContactOutcome::OneWay}); break;
        case 4: t.geometryFriction.push_back({pick(), value}); break;
        case 5: t.geometryRestitution.push_back({pick(), value}); break;
        default: t.geometryVeto.push_back(pick()); break;
      }
    }
    const Brenlow::CollisionRuleSet rules(t);
    for (const auto& a : names) {
      for (int k = -1; k < static_cast<int>(names.size()); ++k) {
        const std::string* b = k < 0 ? nullptr : &names[static_cast<std::size_t>(k)];
        float r1 = 0.3f, f1 = 0.5f, r2 = 0.3f, f2 = 0.5f;
        bool w1 = false, w2 = false;
        const std::string_view bv = b ? std::string_view(*b) : std::string_view();
        const bool x1 = rules.Evaluate(a, b ? &bv : nullptr, &r1, &f1, w1);
        const bool x2 = Scan(t, a, b, &r2, &f2, w2);
        ASSERT_EQ(x1, x2) << round << " " << a << " / " << (b ? *b : "(geometry)");
        ASSERT_EQ(r1, r2);
        ASSERT_EQ(f1, f2);
        ASSERT_EQ(w1, w2);
      }
    }
  }
}

}  // namespace collision_rules_test
}  // namespace
