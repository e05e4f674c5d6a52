/*
 * Checks how the Math helpers turn the generator's numbers into integers, floats, vectors and
 * colours. The generator is shared state: seeding it with 1 before each test makes the results
 * repeatable, and the order of calls decides which number a helper gets.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "core/Core_Random.h"
#include "math/Math_Random.h"
#include "tests/math/MathTestSupport.h"

namespace {

class RandomTest : public ::testing::Test {
protected:
  void SetUp() override { Core::SeedRand(1); }
};

TEST_F(RandomTest, FirstValuesOfTheSequence) {
  // RandomInt(32767) hands back the generator's own numbers.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724};
  for (int value : expected) EXPECT_EQ(Math::RandomInt(32767), value);

  // Seeding again restarts the sequence, so the two floats use 41 and 18467 as fractions of 32767.
  // The second range runs down from 10 to 0, hence the factor -10.
  Core::SeedRand(1);
  EXPECT_EQ(Math::RandomFloat(0.0f, 32767.0f), static_cast<float>(41.0 / 32767.0) * 32767.0f);
  EXPECT_EQ(Math::RandomFloat(10.0f, 0.0f), 10.0f + static_cast<float>(18467.0 / 32767.0) * -10.0f);
}

TEST_F(RandomTest, IntegerRangesIncludeBothEnds) {
  struct Case {
    int n;
    int lo;
    int hi;
  };
  const Case cases[] = {{0, 0, 0}, {-3, -3, 0}, {3, 0, 3}, {1, 0, 1}};
  for (const Case& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
      const int v = Math::RandomInt(c.n);
      ASSERT_GE(v, c.lo) << c.n;
      ASSERT_LE(v, c.hi) << c.n;
      seen.insert(v);
    }
    // The whole range has to turn up within the 400 draws: for -3 that is 0 - (-3) + 1 = 4
    // different values.
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1) << c.n;
  }
}

TEST_F(RandomTest, ExtremeBoundsStayInRange) {
  for (int i = 0; i < 200; ++i) {
    const int low = Math::RandomInt(INT_MIN);
    EXPECT_LE(low, 0);
    const int high = Math::RandomInt(INT_MAX);
    EXPECT_GE(high, 0);
  }
}

TEST_F(RandomTest, OneFractionForEveryComponent) {
  for (int i = 0; i < 50; ++i) {
    // A single fraction f gives 10f and 20f, and doubling a float does not round, so the
    // comparison can be exact.
    const Math::Vector2D v = Math::RandomVector2D(Math::Vector2D(0, 0), Math::Vector2D(10, 20));
    EXPECT_EQ(v.y, 2.0f * v.x);  // on the segment
    EXPECT_GE(v.x, 0.0f);
    EXPECT_LE(v.x, 10.0f);
    const Math::Color c = Math::RandomColor(Math::Color(0, 0, 0, 0), Math::Color(1, 2, 4, 8));
    EXPECT_EQ(c.g, 2.0f * c.r);
    EXPECT_EQ(c.b, 4.0f * c.r);
    EXPECT_EQ(c.a, 8.0f * c.r);
    const float f = Math::RandomFloat(-1.0f, -3.0f);
    EXPECT_LE(f, -1.0f);
    EXPECT_GE(f, -3.0f);
  }
}

}  // namespace
