// Texel runs, the packed form the kept picture levels are held in: every
// row of texels must come back exactly, whatever mix of runs and lone
// texels it holds, and packed bytes that do not make the texels asked for
// are refused, never written past the end of.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/Internal_TexelRuns.h"

namespace {

using Renderer::PackTexelRuns;
using Renderer::UnpackTexelRuns;

// Texels from a pattern of letters, one texel each: the same letter is the
// same texel, so "aaab" is a run of three then a lone texel.
std::vector<std::uint8_t> Texels(const std::string& pattern) {
  std::vector<std::uint8_t> rgba;
  for (const char c : pattern) {
    const auto v = static_cast<std::uint8_t>(c);
    rgba.insert(rgba.end(), {v, static_cast<std::uint8_t>(v * 3), static_cast<std::uint8_t>(255 - v), v});
  }
  return rgba;
}

std::string Repeat(const std::string& part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

std::vector<std::uint8_t> Word(std::uint32_t word) {
  std::vector<std::uint8_t> bytes(4);
  std::memcpy(bytes.data(), &word, 4);
  return bytes;
}

TEST(TexelRuns, EveryMixOfRunsAndLoneTexelsComesBackExactly) {
  const struct {
    const char* what;
    std::string pattern;
  } cases[] = {
      {"nothing", ""},
      {"one texel", "a"},
      {"two alike, too short for a run", "aa"},
      {"the shortest run", "aaa"},
      {"lone texels only", "abcdefg"},
      {"a run between lone texels", "abbbbc"},
      {"runs back to back", "aaaabbbbbcccccc"},
      {"a run at either end", "aaaaxyzbbbb"},
      {"runs of two between runs", "aaabbcccdd"},
      {"a long run longer than the fill's block", Repeat("a", 1000) + "b"},
      {"alternating texels", Repeat("ab", 300)},
      {"a long stretch then a long run", Repeat("abcdefghij", 40) + Repeat("z", 77)},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> rgba = Texels(c.pattern);
    const std::size_t texels = c.pattern.size();
    const std::vector<std::uint8_t> packed = PackTexelRuns(rgba.data(), texels);
    // A run saves a word over its texels as they are, as much as the
    // stretch it splits off costs: never more than one word is added.
    EXPECT_LE(packed.size(), rgba.size() + 4) << c.what;
    std::vector<std::uint8_t> out(rgba.size() + 8, 0xEE);  // 8 bytes that must stay untouched
    ASSERT_TRUE(UnpackTexelRuns(packed, out.data(), texels)) << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(rgba.size())), rgba)
        << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(out.end() - 8, out.end()), std::vector<std::uint8_t>(8, 0xEE)) << c.what;
  }
}

TEST(TexelRuns, FlatPicturesPackToAFewBytes) {
  // A clear picture with a box of one colour in it, as most of the game's
  // pictures are: 64 x 64 texels, three runs a row at most.
  std::string rows;
  for (int y = 0; y < 64; ++y) rows += (y >= 16 && y < 48) ? Repeat(".", 16) + Repeat("#", 32) + Repeat(".", 16) : Repeat(".", 64);
  const std::vector<std::uint8_t> rgba = Texels(rows);
  const std::vector<std::uint8_t> packed = PackTexelRuns(rgba.data(), rows.size());
  EXPECT_LT(packed.size(), rgba.size() / 20);
  std::vector<std::uint8_t> out(rgba.size());
  ASSERT_TRUE(UnpackTexelRuns(packed, out.data(), rows.size()));
  EXPECT_EQ(out, rgba);
}

TEST(TexelRuns, BytesThatDoNotMakeTheTexelsAskedForAreRefused) {
  const std::vector<std::uint8_t> texel = {1, 2, 3, 4};
  const auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const std::vector<std::uint8_t> fiveRun = join({Word(0x80000005u), texel});
  const struct {
    const char* what;
    std::vector<std::uint8_t> packed;
    std::size_t texels;
  } cases[] = {
      {"a run of five for four texels", fiveRun, 4},
      {"a run of five for six texels", fiveRun, 6},
      {"a stretch longer than the texels asked for", join({Word(3), texel, texel, texel}), 2},
      {"a stretch missing its last texel", join({Word(3), texel, texel}), 3},
      {"a run missing its texel", Word(0x80000002u), 2},
      {"a record of no texels", join({Word(0), Word(2), texel, texel}), 2},
      {"a run of no texels", join({Word(0x80000000u), texel, Word(2), texel, texel}), 2},
      {"a word cut short", join({Word(2), texel, texel, {9, 9}}), 2},
      {"nothing for two texels", {}, 2},
      {"a count that would wrap the end", join({Word(0x7fffffffu), texel}), 1},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> out(c.texels * 4 + 8, 0xEE);
    EXPECT_FALSE(UnpackTexelRuns(c.packed, out.data(), c.texels)) << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(out.end() - 8, out.end()), std::vector<std::uint8_t>(8, 0xEE)) << c.what;
  }
  std::vector<std::uint8_t> out(5 * 4);
  EXPECT_TRUE(UnpackTexelRuns(fiveRun, out.data(), 5));
}

}  // namespace
