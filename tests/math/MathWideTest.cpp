#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "math/Math_Wide.h"

namespace {

using Limits = std::numeric_limits<float>;

// Values a lane meets at its edges, read through a volatile so that no
// compiler folds an operation on them at build time (a folded NaN need not
// carry the sign and payload the processor gives).
std::vector<float> EdgeValues() {
  static const std::uint32_t kNegativeNaN = 0xFFC00000u, kPayloadNaN = 0x7FC12345u;
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          1.5f,
                          -2.25f,
                          3.0e-39f,  // below the least normal float
                          -1.0e-45f,
                          0.1f,
                          1.0e20f,
                          Limits::max(),
                          Limits::lowest(),
                          Limits::infinity(),
                          -Limits::infinity(),
                          Limits::quiet_NaN(),
                          std::bit_cast<float>(kNegativeNaN),
                          std::bit_cast<float>(kPayloadNaN)};
  std::vector<float> out;
  for (const float v : values) {
    volatile float read = v;
    out.push_back(static_cast<float>(read));
  }
  return out;
}

// Four lanes from the values, starting at first and stepping by step, so
// that lane 0 over every (first, step) meets every value.
std::vector<float> Lanes(const std::vector<float>& values, std::size_t first, std::size_t step) {
  std::vector<float> lanes;
  for (std::size_t k = 0; k < 4; ++k) lanes.push_back(values[(first + k * step) % values.size()]);
  return lanes;
}

// Every result one form gives over the edge values, as bits, each named by
// the operation that gave it: two forms that agree here agree on every
// value a caller meets at an edge.
struct Trace {
  std::vector<std::uint64_t> bits;
  std::vector<std::string> names;

  void Add(const char* name, std::uint64_t value) {
    bits.push_back(value);
    names.emplace_back(name);
  }
  template <class F4>
  void AddFloats(const char* name, const F4& v) {
    alignas(16) float out[4];
    v.StoreAligned(out);
    for (const float f : out) Add(name, std::bit_cast<std::uint32_t>(f));
  }
  template <class D2>
  void AddDoubles(const char* name, const D2& v) {
    Add(name, std::bit_cast<std::uint64_t>(v.template Lane<0>()));
    Add(name, std::bit_cast<std::uint64_t>(v.template Lane<1>()));
  }
};

template <class F4, class D2>
Trace Exercise() {
  Trace t;
  const std::vector<float> values = EdgeValues();
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const std::vector<float> first = Lanes(values, i, 1);
      const std::vector<float> second = Lanes(values, j, 5);
      const F4 a = F4::Load(first.data());
      const F4 b = F4::Set(second[0], second[1], second[2], second[3]);
      t.AddFloats("+", a + b);
      t.AddFloats("-", a - b);
      t.AddFloats("*", a * b);
      t.AddFloats("/", a / b);
      t.AddFloats("Min", Min(a, b));
      t.AddFloats("Max", Max(a, b));
      t.AddFloats("Less", Less(a, b));
      t.AddFloats("Greater", Greater(a, b));
      t.AddFloats("LessEqual", LessEqual(a, b));
      t.AddFloats("Ordered", Ordered(a, b));
      t.AddFloats("And", And(a, b));
      t.AddFloats("Or", Or(a, b));
      t.AddFloats("Xor", Xor(a, b));
      t.AddFloats("AndNot", AndNot(a, b));
      t.AddFloats("Select", Select(Less(a, b), a, b));
      t.Add("SignBits", static_cast<std::uint64_t>(SignBits(a)));
      t.Add("SameBits", static_cast<std::uint64_t>(SameBits(a, b)));
      t.Add("LeastLane", std::bit_cast<std::uint32_t>(LeastLane(b)));
      t.Add("GreatestLane", std::bit_cast<std::uint32_t>(GreatestLane(b)));

      const D2 wideA = Lows(D2::WidenPair(first.data()), D2::WidenPair(second.data()));
      const D2 wideB = Highs(D2::WidenPair(first.data() + 2), D2::Set(second[1], second[3]));
      t.AddDoubles("double +", wideA + wideB);
      t.AddDoubles("double -", wideA - wideB);
      t.AddDoubles("double *", wideA * wideB);
      t.AddDoubles("double /", wideA / wideB);
      t.AddDoubles("double Less", Less(wideA, wideB));
      t.AddDoubles("double Greater", Greater(wideA, wideB));
      t.AddDoubles("double LessEqual", LessEqual(wideA, wideB));
      t.AddDoubles("double And", And(wideA, wideB));
      t.Add("double SignBits", static_cast<std::uint64_t>(SignBits(wideA)));
    }
    const std::vector<float> lanes = Lanes(values, i, 3);
    const F4 a = F4::Load(lanes.data());
    t.AddFloats("Sqrt", Sqrt(a));
    t.AddFloats("Splat", F4::Splat(lanes[0]));
    t.AddFloats("LoadPair", F4::LoadPair(lanes.data() + 1));
    t.Add("Lane", std::bit_cast<std::uint32_t>(a.template Lane<0>()));
    t.Add("Lane", std::bit_cast<std::uint32_t>(a.template Lane<3>()));
  }
  return t;
}

void ExpectSameTrace(const Trace& expected, const Trace& actual) {
  ASSERT_EQ(expected.bits.size(), actual.bits.size());
  int shown = 0;
  for (std::size_t k = 0; k < expected.bits.size() && shown < 10; ++k) {
    if (expected.bits[k] == actual.bits[k]) continue;
    ADD_FAILURE() << expected.names[k] << " (result " << k << "): " << std::hex << expected.bits[k] << " against "
                  << actual.bits[k];
    ++shown;
  }
}

#if HALVEX_WIDE_SSE2_AVAILABLE
TEST(Wide, ThePlainFormGivesTheSseBitsAtEveryEdge) {
  ExpectSameTrace(Exercise<Math::WideSse::Float4, Math::WideSse::Double2>(),
                  Exercise<Math::WidePlain::Float4, Math::WidePlain::Double2>());
}

TEST(Wide, ThePlainFormMovesLanesAsTheSseFormDoes) {
  const auto run = [](auto tag) {
    using F4 = decltype(tag);
    Trace t;
    alignas(16) float block[16];
    for (int i = 0; i < 16; ++i) block[i] = static_cast<float>(i) - 7.5f;
    F4 r0 = F4::LoadAligned(block), r1 = F4::Load(block + 4), r2 = F4::Load(block + 8), r3 = F4::Load(block + 12);
    Transpose(r0, r1, r2, r3);
    for (const F4& r : {r0, r1, r2, r3}) t.AddFloats("Transpose", r);
    // Four (x, y) pairs spread over the block, read and written back crossed.
    float* pairs[4] = {block + 6, block, block + 12, block + 2};
    F4 x, y;
    F4::LoadXY(pairs, x, y);
    t.AddFloats("LoadXY x", x);
    t.AddFloats("LoadXY y", y);
    F4::StoreXY(pairs, y, x);
    F4::SplatBits(0x80000000u).StoreLowPair(block + 9);
    for (const float f : block) t.Add("StoreXY, StoreLowPair", std::bit_cast<std::uint32_t>(f));
    return t;
  };
  ExpectSameTrace(run(Math::WideSse::Float4()), run(Math::WidePlain::Float4()));
}
#endif

// The forms' lanes against the scalar operations the callers replaced, in
// the plain form and in the one this build uses.
template <class F4>
void ExpectLanesAsScalars() {
  const std::vector<float> values = EdgeValues();
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  const auto mask = [](bool on) { return on ? 0xFFFFFFFFu : 0u; };
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      const std::vector<float> first = Lanes(values, i, 1);
      const std::vector<float> second = Lanes(values, j, 7);
      const F4 a = F4::Load(first.data());
      const F4 b = F4::Load(second.data());
      struct Row {
        const char* name;
        F4 lanes;
        std::uint32_t (*scalar)(float, float);
        bool arithmetic = true;
      };
      const Row rows[] = {
          {"+", a + b, [](float x, float y) { return std::bit_cast<std::uint32_t>(x + y); }},
          {"*", a * b, [](float x, float y) { return std::bit_cast<std::uint32_t>(x * y); }},
          {"/", a / b, [](float x, float y) { return std::bit_cast<std::uint32_t>(x / y); }},
          // What the box merge relies on: the lanes keep std::min's and
          // std::max's choice with the running bound first.
          {"Min", Min(a, b), [](float x, float y) { return std::bit_cast<std::uint32_t>(std::min(y, x)); }, false},
          {"Max", Max(a, b), [](float x, float y) { return std::bit_cast<std::uint32_t>(std::max(y, x)); }, false},
      };
      alignas(16) float out[4];
      for (const Row& row : rows) {
        row.lanes.StoreAligned(out);
        for (int k = 0; k < 4; ++k) {
          // Of two NaNs a scalar operation gives either (the compiler may
          // swap the operands); the lanes give the first, as SSE does.
          if (row.arithmetic && std::isnan(first[k]) && std::isnan(second[k])) {
            ASSERT_EQ(bits(out[k]), bits(first[k]) | 0x00400000u) << row.name;
            continue;
          }
          ASSERT_EQ(bits(out[k]), row.scalar(first[k], second[k]))
              << row.name << " of " << first[k] << " and " << second[k];
        }
      }
      Less(a, b).StoreAligned(out);
      for (int k = 0; k < 4; ++k) ASSERT_EQ(bits(out[k]), mask(first[k] < second[k])) << first[k] << " < " << second[k];
      Ordered(a, b).StoreAligned(out);
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(bits(out[k]), mask(!std::isnan(first[k]) && !std::isnan(second[k]))) << first[k] << ", " << second[k];
      }
    }
  }
}

TEST(Wide, LanesRoundAndChooseAsTheScalarOperations) {
  ExpectLanesAsScalars<Math::WidePlain::Float4>();
  ExpectLanesAsScalars<Math::Float4>();
}

TEST(Wide, TheLeastAndGreatestLaneTakeTheLanesInPairs) {
  const float nan = Limits::quiet_NaN();
  struct Case {
    float lanes[4];
    float least, greatest;
  };
  // Lanes 0 and 2 meet first, then 1 and 3, then the two results: a NaN
  // gives way to the lane it meets, a zero keeps the sign of the later one.
  const Case cases[] = {
      {{4.0f, -1.0f, 2.0f, 8.0f}, -1.0f, 8.0f},
      {{nan, 3.0f, 1.0f, 2.0f}, 1.0f, 3.0f},
      {{1.0f, nan, 2.0f, nan}, nan, nan},
      {{0.0f, -0.0f, -0.0f, 0.0f}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    for (const auto& [least, greatest] :
         {std::pair{LeastLane(Math::Float4::Load(c.lanes)), GreatestLane(Math::Float4::Load(c.lanes))},
          std::pair{LeastLane(Math::WidePlain::Float4::Load(c.lanes)),
                    GreatestLane(Math::WidePlain::Float4::Load(c.lanes))}}) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(least), std::bit_cast<std::uint32_t>(c.least)) << c.lanes[0];
      EXPECT_EQ(std::bit_cast<std::uint32_t>(greatest), std::bit_cast<std::uint32_t>(c.greatest)) << c.lanes[0];
    }
  }
}

}  // namespace
