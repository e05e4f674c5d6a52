#pragma once
// The renderer's shortcuts: ways of sending a draw or a clear that read
// back the same pixels for less of software GL's work. Each has a switch
// (on unless a test turns it off, to compare the plain way's pixels) and a
// count of the times it was taken. The draw shortcuts are rows of one list,
// tried in its order by the single and the batched draw alike; each lives
// in a file of its own in shortcuts/.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "math/Math_Wide.h"

namespace Renderer {

class DepthLook;
class OGLRenderer;
class TextureOGL;

// The draw shortcuts, one row each: ROW(Name, "its name"). A row makes the
// enumerator Shortcut::kName and the declarations of the shortcut's three
// hooks, FillShortcuts::NameApplies, NameBegin and NameEnd (see
// FillShortcutRow), which shortcuts/Internal_NameShortcut.cpp defines (the
// build takes every file of that folder).
// To add a shortcut: write that file, and add its row here where it is to
// be tried. Nothing else names it.
//
// The order of the rows is the order they are tried in, each seeing which
// of those before it were taken:
// - opaque blend first: it asks that unit 0's texture is on, which the
//   flat texture turns off;
// - flat texture before the others that sample the texture (white
//   modulate, texture program, mipmap), which it makes pointless;
// - white modulate before the texture program, which takes a draw it has
//   turned to replace;
// - alpha test after opaque blend, whose unblended draw it may also take;
// - mipmap and depth pass last, looking at the draw's corners only once
//   the cheaper checks are done.
#define HVX_DRAW_SHORTCUTS(ROW)          \
  ROW(OpaqueBlend, "opaque blend")       \
  ROW(FlatTexture, "flat texture")       \
  ROW(WhiteModulate, "white modulate")   \
  ROW(TextureProgram, "texture program") \
  ROW(AlphaTest, "alpha test")           \
  ROW(Mipmap, "mipmap")                  \
  ROW(DepthPass, "depth pass")

// The draw shortcuts, then the clear schedule's: the held clear and the
// light flush.
enum class Shortcut : std::uint8_t {
#define HVX_SHORTCUT_ENUMERATOR(Name, text) k##Name,
  HVX_DRAW_SHORTCUTS(HVX_SHORTCUT_ENUMERATOR)
#undef HVX_SHORTCUT_ENUMERATOR
  kHeldClear,
  kLightFlush,
};
inline constexpr std::size_t kDrawShortcutCount = static_cast<std::size_t>(Shortcut::kHeldClear);
inline constexpr std::size_t kShortcutCount = static_cast<std::size_t>(Shortcut::kLightFlush) + 1;
static_assert(kDrawShortcutCount <= 32, "a draw's facts keep one bit a draw shortcut");

// Every shortcut, in the order of the enumeration.
template <class Visit>
void ForEachShortcut(Visit visit) {
  for (std::size_t i = 0; i < kShortcutCount; ++i) visit(static_cast<Shortcut>(i));
}

// Every shortcut's switch and count.
class ShortcutSwitches {
public:
  ShortcutSwitches() { on_.fill(true); }
  bool IsOn(Shortcut shortcut) const { return on_[Index(shortcut)]; }
  void Set(Shortcut shortcut, bool on) { on_[Index(shortcut)] = on; }
  std::uint64_t Taken(Shortcut shortcut) const { return taken_[Index(shortcut)]; }
  void NoteTaken(Shortcut shortcut) { ++taken_[Index(shortcut)]; }

private:
  static std::size_t Index(Shortcut shortcut) { return static_cast<std::size_t>(shortcut); }
  std::array<bool, kShortcutCount> on_{};
  std::array<std::uint64_t, kShortcutCount> taken_{};
};

// What a draw about to go out is made of, worked out once by the draw
// path for every shortcut to look at.
struct DrawFacts {
  // The batched path, which carries its own geometry (otherwise the arrays
  // and range in place are drawn).
  bool batch = false;
  // Every colour the draw uses has alpha 1; every one is white; the
  // caller's colour or secondary colour array is in place.
  bool colorsOpaque = false;
  bool colorsWhite = false;
  bool callerColors = false;
  // Every vertex's texture coordinates keep q 1 through the texture matrix.
  bool qOne = false;
  // Filled triangles of any kind; a list of separate triangles.
  bool filledTriangles = false;
  bool triangleList = false;
  // Unit 0 the active unit, and no other unit texturing.
  bool unitZeroActive = false;
  bool unitZeroAlone = false;
  // Unit 0's texture when it is one of the renderer's and the one bound.
  TextureOGL* texture = nullptr;
  bool texturing1D = false, texturing2D = false, generated = false;
  std::int32_t environment = 0;
  bool lighting = false, fog = false, secondaryColors = false;
  // The vertices in clip space (x, y, z, w) and their texture coordinates
  // (s, t, r, q), vertices of each, drawn in the order of indices (or as
  // they come when none): the single path makes them when first asked.
  const float* positions = nullptr;
  const float* texCoords = nullptr;
  const std::uint32_t* indices = nullptr;
  // The depth pass's look at those vertices, when the batch gathered it.
  const DepthLook* depthLook = nullptr;
  std::size_t vertices = 0;
  std::size_t drawn = 0;

  // The shortcuts taken so far, and what they keep for their end.
  std::uint32_t taken = 0;
  std::uint8_t texel[4] = {0, 0, 0, 0};
  std::int32_t keptFilter = 0, droppedFilter = 0;

  bool Took(Shortcut shortcut) const { return (taken >> static_cast<unsigned>(shortcut)) & 1u; }
};

// The depth pass's look at clip-space positions (x, y, z, w) in float,
// four at a time (z and w of each in the lanes): whether every one has w
// above zero and w and z finite, and if so the greatest z / w of them as
// float division rounds it. A batch gathers it as it makes its corners.
class DepthLook {
public:
  void AddFour(Math::Float4 z, Math::Float4 w) {
    using Math::Float4;
    const Float4 infinity = Float4::Splat(std::numeric_limits<float>::infinity());
    fits_ = And(fits_, And(Greater(w, Float4::Zero()), Less(w, infinity)));
    fits_ = And(fits_, Less(And(z, Float4::SplatBits(0x7FFFFFFFu)), infinity));
    most_ = Max(z / w, most_);
  }
  // The count positions, read back.
  void Gather(const float* positions, std::size_t count);
  bool Fits() const { return SignBits(fits_) == 0xF; }
  // Only where every position fits (no NaN among the quotients then).
  float Greatest() const { return GreatestLane(most_); }

private:
  Math::Float4 fits_ = Math::Float4::SplatBits(0xFFFFFFFFu);
  Math::Float4 most_ = Math::Float4::Splat(-std::numeric_limits<float>::infinity());
};

// Whether every clip-space position (x, y, z, w) of count has w above zero,
// w and z finite, and a window depth of
// nearest + (z / w * 0.5 + 0.5) * (farthest - nearest), worked out in
// double, no greater than limit: the depth pass shortcut's test. look, when
// given, is the look gathered from those very positions.
//
// The float look settles most draws: a position failing the conditions
// fails there too, and where the window depth of a bound on every z / w is
// within the limit so is each position's. The float quotient q lies within
// a relative 2^-24 of z / w (or 2^-150 of it, below the least normal
// float), so q + |q| 2^-22 + 2^-140 is above the double quotient of every
// position, and the window depth does not fall as the quotient grows (every
// step rounds monotonically, the range not negative). Only a draw that
// bound leaves unsure is worked out position by position.
bool DepthsWithin(const float* positions, std::size_t count, double nearest, double farthest, double limit,
                  const DepthLook* look = nullptr);

// A row of the draw shortcuts' list: whether the draw can take the
// shortcut (which may keep what begin needs in the facts), the state
// change for the draw, and its undoing after it.
struct FillShortcutRow {
  Shortcut shortcut;
  const char* name;
  bool (*applies)(OGLRenderer& renderer, DrawFacts& facts);
  void (*begin)(OGLRenderer& renderer, DrawFacts& facts);
  void (*end)(OGLRenderer& renderer, const DrawFacts& facts);
};

// The hooks of the draw shortcuts, each shortcut's in its own file; a
// friend of the renderer.
struct FillShortcuts {
#define HVX_SHORTCUT_HOOKS(Name, text)                                  \
  static bool Name##Applies(OGLRenderer& renderer, DrawFacts& facts); \
  static void Name##Begin(OGLRenderer& renderer, DrawFacts& facts);   \
  static void Name##End(OGLRenderer& renderer, const DrawFacts& facts);
  HVX_DRAW_SHORTCUTS(HVX_SHORTCUT_HOOKS)
#undef HVX_SHORTCUT_HOOKS

  // In the order of Shortcut (Internal_FillShortcuts.cpp).
  static const std::array<FillShortcutRow, kDrawShortcutCount>& DrawRows();
};

}  // namespace Renderer
