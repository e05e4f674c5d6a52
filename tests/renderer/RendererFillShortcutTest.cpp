// The renderer's fill shortcuts, drawn one by one and batched, must read
// back the pixels of the plain way: a mipmapped texture drawn no smaller
// than it is goes out without its mipmaps (and any draw that shrinks it
// anywhere keeps them); a texture of one colour is drawn as that colour
// where the texture environment would hand on nothing else; a blended
// draw whose every fragment is opaque goes out with blending off; a texture
// modulated by white goes out replacing; a draw that every fragment would
// pass the depth test goes out with the test off, and one whose alpha test
// drops only fragments blending hides goes out without it; a clear's depth
// and stencil part waits for a draw that could see them. None of them asks
// OpenGL for the state the renderer set.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/renderer/FillShortcutSupport.h"
#include "tests/renderer/GlQueryCountSupport.h"

namespace RendererFillShortcutTest {

using namespace FillShortcutSupport;

TEST_F(RendererFillShortcut, DrawsThatNeverShrinkTheTextureReadBackTheSamePixelsWithoutMipmaps) {
  struct Case {
    const char* what;
    std::vector<Math::Matrix4x4> places;
    std::uint64_t oneByOne;  // draws that go without mipmaps
    std::uint64_t batched;
  };
  const Case cases[] = {
      {"at its own size on pixel centres", {Place(40, 40, 0, 1, 1)}, 1, 1},
      {"at its own size between pixels", {Place(40.37f, 39.81f, 0, 1, 1), Place(90.5f, 60.5f, 0, 1, 1)}, 2, 1},
      {"at its own size, turned", {Place(40, 40, 30, 1, 1), Place(90.2f, 50.7f, 127, 1, 1)}, 2, 1},
      {"drawn larger, stretched and turned", {Place(30, 40, 0, 2.5f, 1.3f), Place(90, 50, 71, 1.7f, 3.0f)}, 2, 1},
      {"one of several shrunk a little", {Place(30, 40, 0, 2, 2), Place(90, 50, 0, 0.9f, 1)}, 1, 0},
      {"shrunk along one axis only", {Place(60, 50, 0, 3, 0.7f)}, 0, 0},
      {"shrunk along a turned axis", {Place(60, 50, 45, 1.0f, 0.8f)}, 0, 0},
  };
  for (const Case& c : cases) {
    for (bool batched : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one by one"));
      gl_->SetShortcut(Shortcut::kMipmap, false);
      const std::vector<std::uint8_t> mipmapped = Draw(c.places, batched);
      gl_->SetShortcut(Shortcut::kMipmap, true);
      const std::uint64_t before = gl_->GetShortcutCount(Shortcut::kMipmap);
      const std::vector<std::uint8_t> shortcut = Draw(c.places, batched);
      const std::uint64_t taken = gl_->GetShortcutCount(Shortcut::kMipmap) - before;
      EXPECT_EQ(taken, batched ? c.batched : c.oneByOne);
      EXPECT_EQ(BytesThatDiffer(mipmapped, shortcut), 0u);
      EXPECT_EQ(MinificationFilter(), GL_LINEAR_MIPMAP_LINEAR);  // the texture has its own back
    }
  }
}

TEST_F(RendererFillShortcut, TheFixtureShowsAShrunkDrawWithoutMipmapsAsDifferent) {
  // What the shortcut must never do: the shrunk quad drawn from the full
  // picture alone differs from the mipmapped one.
  const std::vector<Math::Matrix4x4> shrunk = {Place(60, 50, 0, 0.6f, 0.6f)};
  gl_->SetShortcut(Shortcut::kMipmap, false);
  const std::vector<std::uint8_t> mipmapped = Draw(shrunk, false);
  renderer_->SetTexture(0, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  renderer_->ClearBuffers(Math::Color(0, 0, 0, 1), 1.0f, 0);
  renderer_->SetWorldMatrix(shrunk[0]);
  renderer_->SetTextureMatrix(0, Math::IdentityMatrix());
  renderer_->SetPrimitiveType(kTriangles);
  renderer_->SetVertexArray(corners_);
  renderer_->SetTexCoordArray(0, coordinates_);
  renderer_->SetShortIndexArray(indices_);
  renderer_->DrawRange(0, 5);
  const std::vector<std::uint8_t> fullPicture = ReadBack();
  gl_->SetShortcut(Shortcut::kMipmap, true);
  EXPECT_GT(BytesThatDiffer(mipmapped, fullPicture), 0u);
}

TEST_F(RendererFillShortcut, TexturesOfOneColourDrawAsThatColourWhereNothingElseWouldShow) {
  const std::uint8_t solid[4] = {201, 37, 90, 255};
  const std::uint8_t seeThrough[4] = {12, 219, 131, 127};
  renderer_->SetAlphaBlendingState([] {
    AlphaBlendingState blending;
    blending.enabled = true;
    return blending;
  }());
  struct Case {
    const char* what;
    const std::uint8_t* texel;
    bool mipmaps;
    std::uint32_t environment;
    Math::Color color;
    bool shortcut;
  };
  const Math::Color white(1, 1, 1, 1);
  const Math::Color tinted(0.5f, 0.8f, 1.0f, 0.75f);
  const Case cases[] = {
      {"opaque, modulating white", solid, true, kTextureModulate, white, true},
      {"see-through, modulating white, blended", seeThrough, false, kTextureModulate, white, true},
      {"opaque, replacing a tint", solid, false, kTextureReplace, tinted, true},
      {"see-through, replacing a tint, blended", seeThrough, true, kTextureReplace, tinted, true},
      {"modulating a tint: the tint shows", solid, true, kTextureModulate, tinted, false},
      {"decal: the colour shows", seeThrough, false, kTextureDecal, white, false},
  };
  // Larger, smaller and turned: no place samples anything but the texel.
  const std::vector<Math::Matrix4x4> places = {Place(30.3f, 40.6f, 0, 2.5f, 1.0f), Place(90, 50, 33, 0.3f, 1.7f),
                                               Place(64, 20, 0, 20, 0.5f)};
  for (const Case& c : cases) {
    const Core::SmartPtr<ITexture> texture = OneColour("one colour.png", c.texel, c.mipmaps);
    for (bool batched : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one by one"));
      gl_->SetShortcut(Shortcut::kFlatTexture, false);
      const std::vector<std::uint8_t> sampled = Draw(places, batched, texture, c.environment, c.color);
      gl_->SetShortcut(Shortcut::kFlatTexture, true);
      const std::uint64_t before = gl_->GetShortcutCount(Shortcut::kFlatTexture);
      const std::vector<std::uint8_t> flat = Draw(places, batched, texture, c.environment, c.color);
      const std::uint64_t taken = gl_->GetShortcutCount(Shortcut::kFlatTexture) - before;
      EXPECT_EQ(taken, c.shortcut ? (batched ? 1u : places.size()) : 0u);
      EXPECT_EQ(BytesThatDiffer(sampled, flat), 0u);
    }
  }
  // A picture of more than one colour is always sampled.
  const std::uint64_t before = gl_->GetShortcutCount(Shortcut::kFlatTexture);
  Draw(places, true, texture_, kTextureReplace, white);
  EXPECT_EQ(gl_->GetShortcutCount(Shortcut::kFlatTexture), before);
}

TEST_F(RendererFillShortcut, FlatDrawsAskOpenGlNothingAndSeeATextureThatBoundItselfSince) {
  const std::uint8_t solid[4] = {201, 37, 90, 255};
  const std::uint8_t other[4] = {10, 220, 40, 255};
  const Core::SmartPtr<ITexture> texture = OneColour("one colour.png", solid, false);
  const std::vector<Math::Matrix4x4> places = {Place(30.3f, 40.6f, 0, 2.5f, 1.0f), Place(90, 50, 33, 0.3f, 1.7f),
                                               Place(64, 20, 0, 20, 0.5f)};
  // The texture as Draw binds it, and a second one of another colour loaded
  // after the bind when asked: loading binds it in the renderer's place, so
  // that is what the draws show.
  const auto drawAll = [&](bool loadBetween) {
    renderer_->ClearBuffers(Math::Color(0.2f, 0.4f, 0.6f, 1), 1.0f, 0);
    renderer_->SetTexture(0, texture);
    TextureUnit0State unit;
    unit.enabled = true;
    unit.environmentMode = kTextureModulate;
    renderer_->SetTextureUnit0State(unit);
    Core::SmartPtr<ITexture> loaded;
    if (loadBetween) loaded = OneColour("other colour.png", other, false);
    renderer_->SetPrimitiveType(kTriangles);
    renderer_->SetVertexArray(corners_);
    renderer_->SetTexCoordArray(0, coordinates_);
    renderer_->SetShortIndexArray(indices_);
    renderer_->SetTextureMatrix(0, Math::IdentityMatrix());
    renderer_->SetCurrentColor(Math::Color(1, 1, 1, 1));
    const std::uint64_t queriesBefore = RendererTest::GlStateQueries();
    for (const Math::Matrix4x4& place : places) {
      renderer_->SetWorldMatrix(place);
      renderer_->DrawRange(0, 5);
    }
    const std::uint64_t queries = RendererTest::GlStateQueries() - queriesBefore;
    renderer_->SetVertexArray(nullptr);
    renderer_->SetTexCoordArray(0, nullptr);
    renderer_->SetTexture(0, nullptr);
    return std::make_pair(ReadBack(), queries);
  };
  struct Case {
    const char* what;
    bool loadBetween;
    std::uint64_t shortcuts;
    std::uint64_t mostQueries;
  };
  const Case cases[] = {
      {"bound by the renderer", false, places.size(), 0},
      // The load bound it through the renderer's record: nothing to ask.
      {"another texture loaded since", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gl_->SetShortcut(Shortcut::kFlatTexture, false);
    const auto sampled = drawAll(c.loadBetween);
    gl_->SetShortcut(Shortcut::kFlatTexture, true);
    const std::uint64_t before = gl_->GetShortcutCount(Shortcut::kFlatTexture);
    const auto flat = drawAll(c.loadBetween);
    EXPECT_EQ(gl_->GetShortcutCount(Shortcut::kFlatTexture) - before, c.shortcuts);
    EXPECT_LE(flat.second, c.mostQueries);
    EXPECT_EQ(BytesThatDiffer(sampled.first, flat.first), 0u);
  }
}

TEST_F(RendererFillShortcut, BlendedDrawsOfOpaqueFragmentsGoOutUnblendedAskingNothing) {
  renderer_->SetAlphaBlendingState(Blending(true));
  // The random picture with one texel of alpha 200 in a corner.
  const Core::SmartPtr<ITexture> seeThrough =
      RandomPicture("one texel see-through.png", 11,
                    [](std::size_t texel, std::uint32_t) -> std::uint8_t { return texel == 0 ? 200 : 255; });
  const std::uint8_t solid[4] = {201, 37, 90, 255};
  const Core::SmartPtr<ITexture> flat = OneColour("one colour.png", solid, false);

  struct Case {
    const char* what;
    Core::SmartPtr<ITexture> texture;
    std::uint32_t environment;
    Math::Color color;
    bool shortcut;
  };
  const Case cases[] = {
      {"opaque, modulating a colour of alpha 1", texture_, kTextureModulate, Math::Color(0.5f, 0.8f, 1, 1), true},
      {"opaque, replacing", texture_, kTextureReplace, Math::Color(1, 1, 1, 1), true},
      {"one colour, drawn flat", flat, kTextureModulate, Math::Color(1, 1, 1, 1), true},
      {"opaque, modulating a colour of alpha 0.75", texture_, kTextureModulate, Math::Color(1, 1, 1, 0.75f), false},
      {"one texel see-through", seeThrough, kTextureModulate, Math::Color(1, 1, 1, 1), false},
      {"decal: the colour's alpha", texture_, kTextureDecal, Math::Color(1, 1, 1, 1), false},
  };
  const std::vector<Math::Matrix4x4> places = OverlappingPlaces();
  for (const Case& c : cases) {
    for (bool batched : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one by one"));
      ExpectSameBytesWithShortcut(gl_, Shortcut::kOpaqueBlend,
                                  c.shortcut ? (batched ? 1u : places.size()) : 0u,
                                  [&] { return Draw(places, batched, c.texture, c.environment, c.color); });
    }
  }
  // Blending is back on after the draws.
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
}

TEST_F(RendererFillShortcut, TexturesModulatedByWhiteGoOutReplacingAskingNothing) {
  renderer_->SetAlphaBlendingState(Blending(true));
  // Alpha random too: the blending shows any change of it.
  const Core::SmartPtr<ITexture> seeThrough = RandomPicture(
      "see-through.png", 23, [](std::size_t, std::uint32_t random) { return static_cast<std::uint8_t>(random >> 24); });

  struct Case {
    const char* what;
    std::uint32_t environment;
    Math::Color color;
    bool shortcut;
  };
  const Case cases[] = {
      {"modulating white", kTextureModulate, Math::Color(1, 1, 1, 1), true},
      {"modulating a colour", kTextureModulate, Math::Color(0.5f, 0.8f, 1, 1), false},
      {"modulating white of alpha 0.75", kTextureModulate, Math::Color(1, 1, 1, 0.75f), false},
      {"replacing already", kTextureReplace, Math::Color(1, 1, 1, 1), false},
      {"decal", kTextureDecal, Math::Color(1, 1, 1, 1), false},
  };
  const std::vector<Math::Matrix4x4> places = OverlappingPlaces();
  for (const Case& c : cases) {
    for (bool batched : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one by one"));
      ExpectSameBytesWithShortcut(gl_, Shortcut::kWhiteModulate,
                                  c.shortcut ? (batched ? 1u : places.size()) : 0u,
                                  [&] { return Draw(places, batched, seeThrough, c.environment, c.color); });
      if (c.environment == kTextureModulate) {
        // Modulate is back in place after the draws.
        GLint environment = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
        EXPECT_EQ(environment, GL_MODULATE);
      }
    }
  }
}

// The quads drawn with the depth test on and depth writes off, after
// clears and a draw that each case sets up; the depth buffer starts at 0
// (every fragment would fail a less test) wherever the case's clear does
// not reach.
struct DepthCase {
  const char* what;
  float clearDepth;
  bool clearBox;    // the clear only within the box below
  bool drawInBox;   // the quads drawn under the same scissor box
  bool writeFirst;  // a quad nearer than the others writes depth first
  std::uint32_t function;
  float z;  // the quads' depth: 0.5 - z / 2 in the window
  bool shortcut;
  // z grows by these times the quad's own x and y (its corners at +-0.5).
  float tiltX = 0.0f;
  float tiltY = 0.0f;
};

TEST_F(RendererFillShortcut, DepthTestsThatCannotFailGoOutOffAndReadBackTheSame) {
  auto scissor = [](bool on) {
    ScissorState state;
    state.enabled = on;
    // The left half of the picture, which the quads reach across.
    state.x = 0;
    state.y = 0;
    state.width = 48;
    state.height = static_cast<std::int32_t>(kHeight);
    return state;
  };
  auto depth = [](std::uint32_t function, bool writes) {
    DepthBufferState state;
    state.function = function;
    state.testEnabled = true;
    state.writeEnabled = writes;
    return state;
  };
  const DepthCase cases[] = {
      {"less, in front of the cleared depth", 1.0f, false, false, false, kCompareLess, 0.0f, true},
      {"less or equal", 1.0f, false, false, false, kCompareLessEqual, 0.0f, true},
      {"not equal", 1.0f, false, false, false, kCompareNotEqual, 0.0f, true},
      {"always, on the far plane", 1.0f, false, false, false, kCompareAlways, -1.0f, true},
      {"less, on the far plane", 1.0f, false, false, false, kCompareLess, -1.0f, false},
      {"less, a hair in front of the far plane", 1.0f, false, false, false, kCompareLess, -0.99999f, false},
      {"less, behind a cleared depth of 0.4", 0.4f, false, false, false, kCompareLess, 0.0f, false},
      {"greater", 1.0f, false, false, false, kCompareGreater, 0.0f, false},
      {"less, after a draw that wrote depth", 1.0f, false, false, true, kCompareLess, 0.0f, false},
      {"less, the clear kept to a box the viewport overhangs", 1.0f, true, false, false, kCompareLess, 0.0f, false},
      {"less, cleared and drawn in the same box", 1.0f, true, true, false, kCompareLess, 0.0f, true},
      // Only the second corner of each quad lies behind the far plane.
      {"less, one corner of each quad on the far side", 1.0f, false, false, false, kCompareLess, 0.0f, false, -1.5f,
       1.0f},
  };
  const std::vector<Math::Matrix4x4> places = OverlappingPlaces();
  renderer_->SetAlphaBlendingState(Blending(false));
  renderer_->SetTexture(0, texture_);
  TextureUnit0State unit;
  unit.enabled = true;
  unit.filter = kFilterLinear;
  unit.environmentMode = kTextureReplace;
  renderer_->SetTextureUnit0State(unit);
  renderer_->SetPrimitiveType(kTriangles);
  renderer_->SetVertexArray(corners_);
  renderer_->SetTexCoordArray(0, coordinates_);
  renderer_->SetShortIndexArray(indices_);
  const Math::Matrix4x4 sameTexture = Math::IdentityMatrix();
  renderer_->SetTextureMatrix(0, sameTexture);
  renderer_->SetCurrentColor(Math::Color(1, 1, 1, 1));
  auto drawAll = [&](const DepthCase& c, bool batched) {
    renderer_->SetScissorState(scissor(false));
    renderer_->SetDepthBufferState(depth(kCompareLess, true));
    renderer_->ClearBuffers(Math::Color(0.2f, 0.4f, 0.6f, 1), 0.0f, 0);
    if (c.clearBox) renderer_->SetScissorState(scissor(true));
    renderer_->ClearBuffers(Math::Color(0.2f, 0.4f, 0.6f, 1), c.clearDepth, 0);
    renderer_->SetScissorState(scissor(c.drawInBox));
    if (c.writeFirst) {
      renderer_->SetDepthBufferState(depth(kCompareLess, true));
      renderer_->SetWorldMatrix(Math::TranslationMatrix(0, 0, 0.5f) * Place(40, 40, 0, 1.5f, 1.5f));
      renderer_->DrawRange(0, 5);
    }
    renderer_->SetDepthBufferState(depth(c.function, false));
    std::vector<Math::Matrix4x4> moved;
    Math::Matrix4x4 tilt = Math::IdentityMatrix();
    tilt.m[2] = c.tiltX;
    tilt.m[6] = c.tiltY;
    for (const Math::Matrix4x4& place : places) moved.push_back(Math::TranslationMatrix(0, 0, c.z) * place * tilt);
    if (batched) {
      std::vector<BatchDraw> draws;
      for (const Math::Matrix4x4& place : moved) {
        draws.push_back(BatchDraw{&place, &sameTexture, Math::Color(1, 1, 1, 1)});
      }
      renderer_->DrawBatch(draws.data(), static_cast<std::uint32_t>(draws.size()), 0, 5);
    } else {
      for (const Math::Matrix4x4& place : moved) {
        renderer_->SetWorldMatrix(place);
        renderer_->DrawRange(0, 5);
      }
    }
    renderer_->SetScissorState(scissor(false));
    return ReadBack();
  };
  for (const DepthCase& c : cases) {
    for (bool batched : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one by one"));
      ExpectSameBytesWithShortcut(gl_, Shortcut::kDepthPass,
                                  c.shortcut ? (batched ? 1u : places.size()) : 0u,
                                  [&] { return drawAll(c, batched); });
      // The test is back on after the draws.
      EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    }
  }
  renderer_->SetVertexArray(nullptr);
  renderer_->SetTexCoordArray(0, nullptr);
  renderer_->SetTexture(0, nullptr);
}

TEST_F(RendererFillShortcut, AlphaTestsThatDropOnlyWhatBlendingHidesGoOutOff) {
  // A third of the texels of alpha 0, the rest random.
  const Core::SmartPtr<ITexture> holes = RandomPicture("holes.png", 31, [](std::size_t, std::uint32_t random) {
    return static_cast<std::uint8_t>(random % 3 == 0 ? 0 : random >> 24);
  });

  struct Case {
    const char* what;
    std::uint32_t function;
    float reference;
    bool blending;
    bool depthWrites;
    bool shortcut;
  };
  const Case cases[] = {
      {"not equal to 0, blended", kCompareNotEqual, 0.0f, true, false, true},
      {"greater than 0, blended", kCompareGreater, 0.0f, true, false, true},
      {"greater than 0.5, blended", kCompareGreater, 0.5f, true, false, false},
      {"not equal to 0, unblended", kCompareNotEqual, 0.0f, false, false, false},
      {"not equal to 0, blended, writing depth", kCompareNotEqual, 0.0f, true, true, false},
  };
  const std::vector<Math::Matrix4x4> places = OverlappingPlaces();
  for (const Case& c : cases) {
    renderer_->SetAlphaBlendingState(Blending(c.blending));
    AlphaTestingState test;
    test.enabled = true;
    test.function = c.function;
    test.reference = c.reference;
    renderer_->SetAlphaTestingState(test);
    DepthBufferState depth;
    depth.writeEnabled = c.depthWrites;
    renderer_->SetDepthBufferState(depth);
    for (bool batched : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one by one"));
      ExpectSameBytesWithShortcut(gl_, Shortcut::kAlphaTest,
                                  c.shortcut ? (batched ? 1u : places.size()) : 0u, [&] {
                                    return Draw(places, batched, holes, kTextureModulate, Math::Color(1, 1, 1, 1));
                                  });
      // The test is back on after the draws.
      EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), GL_TRUE);
    }
  }
  renderer_->SetAlphaTestingState(AlphaTestingState());
}

// The steps of a held clear's cases. A near clear leaves depth 0.3 and
// stencil 1, a far one depth 1 and stencil 0.
enum class HeldStep {
  kClearNear,
  kClearFar,
  kClearFarInBox,               // under the left half's scissor box
  kClearFarUnderDepthMaskOff,   // depth writes off: only the clear can leave depth as it is
  kClearDepthFar,               // the depth buffer alone
  kClearStencilZero,            // the stencil buffer alone
  kDrawPlain,                   // the quads with the depth and stencil tests off
  kDrawDepthPassing,            // tested less, writes off, all in front of a far clear
  kDrawDepthWriting,            // a quad of depth 0.25
  kDrawStencilWriting,          // a quad of stencil 1
  kDrawTestedUnderMasksOff,     // both tests on, neither buffer written
  kPresent,                     // then the window painted grey, tests off
};

struct HeldClearCase {
  const char* what;
  std::vector<HeldStep> steps;
  std::uint64_t held;        // clears held back
  std::uint64_t sentBefore;  // of those, sent before the buffers are shown
};

TEST_F(RendererFillShortcut, HeldDepthAndStencilClearsLeaveWhatEveryDrawSees) {
  const HeldClearCase cases[] = {
      {"drawn with both tests off", {HeldStep::kClearNear, HeldStep::kDrawPlain}, 1, 0},
      {"drawn with a depth test that cannot fail", {HeldStep::kClearFar, HeldStep::kDrawDepthPassing}, 1, 0},
      {"drawn writing depth", {HeldStep::kClearFar, HeldStep::kDrawDepthWriting}, 1, 1},
      {"drawn writing stencil", {HeldStep::kClearFar, HeldStep::kDrawStencilWriting}, 1, 1},
      {"cleared again over it", {HeldStep::kClearNear, HeldStep::kClearFar}, 2, 0},
      {"cleared again in a box", {HeldStep::kClearNear, HeldStep::kClearFarInBox}, 2, 1},
      {"cleared in a box, then drawn in another",
       {HeldStep::kClearNear, HeldStep::kClearFarInBox, HeldStep::kDrawDepthWriting},
       2,
       2},
      {"a box cleared, then the whole",
       {HeldStep::kClearNear, HeldStep::kClearFarInBox, HeldStep::kClearNear},
       3,
       1},
      {"cleared under a depth mask that is off", {HeldStep::kClearNear, HeldStep::kClearFarUnderDepthMaskOff}, 1, 1},
      {"the depth buffer cleared alone", {HeldStep::kClearNear, HeldStep::kClearDepthFar}, 1, 1},
      {"the stencil buffer cleared alone", {HeldStep::kClearNear, HeldStep::kClearStencilZero}, 1, 1},
      {"sent under write masks that are off",
       {HeldStep::kClearFar, HeldStep::kDrawDepthWriting, HeldStep::kDrawStencilWriting, HeldStep::kClearNear,
        HeldStep::kDrawTestedUnderMasksOff},
       2,
       2},
      {"kept over the present", {HeldStep::kClearNear, HeldStep::kPresent}, 1, 0},
  };
  // The left half of the picture, or a box of the whole: a held clear sent
  // later needs its own box, and the renderer's after it.
  auto scissor = [](bool on, bool half) {
    ScissorState state;
    state.enabled = on;
    state.width = half ? 48 : static_cast<std::int32_t>(kWidth);
    state.height = static_cast<std::int32_t>(kHeight);
    return state;
  };
  auto depth = [](bool test, bool writes) {
    DepthBufferState state;
    state.testEnabled = test;
    state.writeEnabled = writes;
    return state;
  };
  auto stencil = [](bool test, std::uint32_t function, std::uint32_t writeMask) {
    StencilBufferState state;
    state.enabled = test;
    state.function = function;
    state.reference = 1;
    state.passOperation = kStencilReplace;
    state.writeMask = writeMask;
    return state;
  };
  const Math::Matrix4x4 sameTexture = Math::IdentityMatrix();
  auto texturing = [&](bool on) {
    renderer_->SetTexture(0, on ? texture_ : nullptr);
    TextureUnit0State unit;
    unit.enabled = on;
    unit.environmentMode = kTextureReplace;
    renderer_->SetTextureUnit0State(unit);
  };
  auto quad = [&](const Math::Matrix4x4& place, const Math::Color& color) {
    renderer_->SetCurrentColor(color);
    renderer_->SetWorldMatrix(place);
    renderer_->DrawRange(0, 5);
  };
  const Math::Matrix4x4 whole = Place(kWidth / 2.0f, kHeight / 2.0f, 0, 2.0f * kWidth / kSide, 2.0f * kHeight / kSide);
  auto plainQuads = [&](float z) {
    texturing(true);
    for (const Math::Matrix4x4& place : OverlappingPlaces()) {
      quad(Math::TranslationMatrix(0, 0, z) * place, Math::Color(1, 1, 1, 1));
    }
    texturing(false);
  };
  auto clear = [&](float depthValue, std::int32_t stencilValue) {
    renderer_->ClearBuffers(Math::Color(0.2f, 0.4f, 0.6f, 1), depthValue, stencilValue);
  };
  auto run = [&](const HeldClearCase& c) {
    renderer_->SetAlphaBlendingState(Blending(false));
    renderer_->SetPrimitiveType(kTriangles);
    renderer_->SetVertexArray(corners_);
    renderer_->SetTexCoordArray(0, coordinates_);
    renderer_->SetShortIndexArray(indices_);
    renderer_->SetTextureMatrix(0, sameTexture);
    texturing(false);
    const std::uint64_t sent = gl_->GetHeldClearsSent();
    const std::uint64_t held = gl_->GetShortcutCount(Shortcut::kHeldClear);
    for (HeldStep step : c.steps) {
      renderer_->SetScissorState(scissor(false, false));
      renderer_->SetDepthBufferState(depth(false, true));
      renderer_->SetStencilBufferState(stencil(false, kCompareAlways, 0xFFFFFFFFu));
      switch (step) {
        case HeldStep::kClearNear: clear(0.3f, 1); break;
        case HeldStep::kClearFar: clear(1.0f, 0); break;
        case HeldStep::kClearFarInBox:
          renderer_->SetScissorState(scissor(true, true));
          clear(1.0f, 0);
          break;
        case HeldStep::kClearFarUnderDepthMaskOff:
          renderer_->SetDepthBufferState(depth(false, false));
          clear(1.0f, 0);
          break;
        case HeldStep::kClearDepthFar: renderer_->ClearDepthBuffer(1.0f); break;
        case HeldStep::kClearStencilZero: renderer_->ClearStencilBuffer(0); break;
        case HeldStep::kDrawPlain: plainQuads(0.0f); break;
        case HeldStep::kDrawDepthPassing:
          renderer_->SetDepthBufferState(depth(true, false));
          plainQuads(0.0f);
          break;
        case HeldStep::kDrawDepthWriting:
          renderer_->SetScissorState(scissor(true, false));
          renderer_->SetDepthBufferState(depth(true, true));
          quad(Math::TranslationMatrix(0, 0, 0.5f) * Place(40, 40, 0, 1.5f, 1.5f), Math::Color(1, 1, 0, 1));
          break;
        case HeldStep::kDrawStencilWriting:
          renderer_->SetStencilBufferState(stencil(true, kCompareAlways, 0xFFFFFFFFu));
          quad(Place(70, 50, 20, 2, 2), Math::Color(0, 1, 1, 1));
          break;
        case HeldStep::kDrawTestedUnderMasksOff:
          renderer_->SetDepthBufferState(depth(true, false));
          renderer_->SetStencilBufferState(stencil(true, kCompareAlways, 0));
          plainQuads(0.0f);
          break;
        case HeldStep::kPresent:
          renderer_->Present();
          quad(whole, Math::Color(0.5f, 0.5f, 0.5f, 1));
          break;
      }
    }
    // Off, nothing is held, so nothing is sent later either.
    const bool holding = gl_->GetShortcutCount(Shortcut::kHeldClear) != held;
    EXPECT_EQ(gl_->GetHeldClearsSent() - sent, holding ? c.sentBefore : 0u);
    // Red full where the depth lies behind 0.5, green full where the
    // stencil is 1; blue as drawn.
    auto channel = [&](bool red, bool green) {
      ColorMaskState mask;
      mask.red = red;
      mask.green = green;
      mask.blue = mask.alpha = red == green;
      renderer_->SetColorMaskState(mask);
    };
    renderer_->SetScissorState(scissor(false, false));
    renderer_->SetDepthBufferState(depth(true, false));
    renderer_->SetStencilBufferState(stencil(false, kCompareAlways, 0xFFFFFFFFu));
    channel(true, false);
    quad(whole, Math::Color(1, 1, 1, 1));
    renderer_->SetDepthBufferState(depth(false, true));
    renderer_->SetStencilBufferState(stencil(true, kCompareEqual, 0xFFFFFFFFu));
    channel(false, true);
    quad(Math::TranslationMatrix(0, 0, 0.2f) * whole, Math::Color(1, 1, 1, 1));
    channel(true, true);
    renderer_->SetStencilBufferState(stencil(false, kCompareAlways, 0xFFFFFFFFu));
    return ReadBack();
  };
  for (const HeldClearCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameBytesWithShortcut(gl_, Shortcut::kHeldClear, c.held,
                                [&] { return run(c); });
    // The state is back as the renderer set it.
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    GLint stencilMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    EXPECT_EQ(static_cast<GLuint>(stencilMask) & 0xFFu, 0xFFu);
  }
  renderer_->SetDepthBufferState(DepthBufferState());
  renderer_->SetVertexArray(nullptr);
  renderer_->SetTexCoordArray(0, nullptr);
}

TEST(RendererFillShortcutList, TriesEveryDrawShortcutOnceInTheOrderOfTheEnumeration) {
  // A shortcut's bit in a draw's facts and its switch are its enumerator:
  // a row out of place or missing would take another's or none.
  std::size_t next = 0;
  for (const FillShortcutRow& row : FillShortcuts::DrawRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<std::size_t>(row.shortcut), next++);
    EXPECT_TRUE(row.applies && row.begin && row.end);
  }
  EXPECT_EQ(next, static_cast<std::size_t>(Shortcut::kHeldClear));
}

}  // namespace RendererFillShortcutTest
