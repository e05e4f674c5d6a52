// Draws that only hand on the texel go out through a fragment shader of
// one texture fetch, and read back the pixels of fixed-function texturing:
// replacing, or modulating white under the white shortcut, with q 1 at
// every vertex, under a flat or a perspective projection, quads turned out
// of the screen's plane included. Any other texture environment, colour,
// fog, lighting, lines or a texture matrix that makes q other than 1 keeps
// the fixed function.
#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/renderer/FillShortcutSupport.h"

namespace RendererTextureProgramTest {

using namespace FillShortcutSupport;

class RendererTextureProgram : public RendererFillShortcut {};

// A turn of degrees about the x axis: the quad's top leans away.
Math::Matrix4x4 Tilt(float degrees) {
  const float radians = degrees * 3.14159265f / 180.0f;
  Math::Matrix4x4 tilt = Math::IdentityMatrix();
  tilt.m[5] = std::cos(radians);
  tilt.m[6] = std::sin(radians);
  tilt.m[9] = -std::sin(radians);
  tilt.m[10] = std::cos(radians);
  return tilt;
}

struct ProgramCase {
  std::string what;
  std::uint32_t environment;
  Math::Color color;
  bool perspective;
  Math::Matrix4x4 texture;
  // Set before the draws and put back after.
  std::function<void(OGLRenderer&)> set;
  std::function<void(OGLRenderer&)> unset;
  bool taken;
};

TEST_F(RendererTextureProgram, DrawsThatOnlyHandOnTheTexelReadBackTheSamePixelsThroughTheProgram) {
  renderer_->SetAlphaBlendingState(Blending(true));
  const Core::SmartPtr<ITexture> seeThrough = RandomPicture(
      "see-through.png", 31, [](std::size_t, std::uint32_t random) { return static_cast<std::uint8_t>(random >> 24); });
  const auto nothing = [](OGLRenderer&) {};
  Math::Matrix4x4 shifted = Math::TranslationMatrix(0.25f, -0.125f, 0) * Math::ScaleMatrix(1.5f, 0.75f, 1);
  Math::Matrix4x4 projective = Math::IdentityMatrix();
  projective.m[3] = 0.5f;  // q = 0.5 s + 1
  const Math::Color white(1, 1, 1, 1);
  const Math::Matrix4x4 same = Math::IdentityMatrix();
  const std::vector<ProgramCase> cases = {
      {"replacing", kTextureReplace, white, false, same, nothing, nothing, true},
      {"replacing under a colour", kTextureReplace, Math::Color(0.3f, 0.6f, 0.9f, 0.5f), false, same, nothing, nothing,
       true},
      {"modulating white", kTextureModulate, white, false, same, nothing, nothing, true},
      {"replacing under perspective", kTextureReplace, white, true, same, nothing, nothing, true},
      {"modulating white under perspective", kTextureModulate, white, true, same, nothing, nothing, true},
      {"replacing through a texture matrix", kTextureReplace, white, true,
       shifted, nothing, nothing, true},
      {"modulating white, white shortcut off", kTextureModulate, white, false, same,
       [](OGLRenderer& gl) { gl.SetShortcut(Shortcut::kWhiteModulate, false); },
       [](OGLRenderer& gl) { gl.SetShortcut(Shortcut::kWhiteModulate, true); }, false},
      {"modulating a colour", kTextureModulate, Math::Color(0.5f, 0.8f, 1, 1), false, same, nothing, nothing, false},
      {"decal", kTextureDecal, white, false, same, nothing, nothing, false},
      {"replacing through a projective texture matrix", kTextureReplace, white, true,
       projective, nothing, nothing, false},
      {"replacing, drawn as lines", kTextureReplace, white, false, same,
       [](OGLRenderer& gl) {
         FillingState lines;
         lines.mode = kFillLines;
         gl.SetFillingState(lines);
       },
       [](OGLRenderer& gl) { gl.SetFillingState(FillingState()); }, false},
      {"replacing in fog", kTextureReplace, white, true, same,
       [](OGLRenderer& gl) {
         FogState fog;
         fog.enabled = true;
         fog.mode = kFogLinear;
         fog.start = 0;
         fog.end = 300;
         fog.color = Math::Color(1, 0, 0, 1);
         gl.SetFogState(fog);
       },
       [](OGLRenderer& gl) { gl.SetFogState(FogState()); }, false},
  };
  const std::vector<Math::Matrix4x4> flat = OverlappingPlaces();
  std::vector<Math::Matrix4x4> deep;
  for (float tilt : {0.0f, 35.0f, -60.0f}) {
    for (float depth : {-90.0f, -151.3f, -233.0f}) {
      deep.push_back(Math::TranslationMatrix(depth / 5, depth / 9 + 20, depth) * Tilt(tilt) * Math::RotationMatrixZ(depth) *
                     Math::ScaleMatrix(kSide * 1.7f, kSide * 2.1f, 1));
    }
  }
  Math::Matrix4x4 pixels;
  Math::OrthographicMatrix(pixels, 0.0f, static_cast<float>(kWidth), 0.0f, static_cast<float>(kHeight));
  for (const ProgramCase& c : cases) {
    const std::vector<Math::Matrix4x4>& places = c.perspective ? deep : flat;
    renderer_->SetProjectionMatrix(c.perspective ? Math::PerspectiveMatrix(45, float(kWidth) / kHeight, 1, 1000)
                                                 : pixels);
    c.set(*gl_);
    {
      // The quads show, or the comparison says nothing.
      SCOPED_TRACE(c.what);
      const std::vector<std::uint8_t> picture = Draw(places, true, seeThrough, c.environment, c.color, c.texture);
      std::size_t drawn = 0;
      for (std::size_t i = 0; i + 2 < picture.size(); i += 3) {
        drawn += picture[i] != 51 || picture[i + 1] != 102 || picture[i + 2] != 153;
      }
      EXPECT_GT(drawn, 500u);
    }
    for (bool batched : {false, true}) {
      SCOPED_TRACE(c.what + (batched ? ", batched" : ", one by one"));
      ExpectSameBytesWithShortcut(gl_, Shortcut::kTextureProgram,
                                  c.taken ? (batched ? 1u : places.size()) : 0u,
                                  [&] { return Draw(places, batched, seeThrough, c.environment, c.color, c.texture); });
      // The fixed function is back after the draws.
      GLint inUse = -1;
      glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
      EXPECT_EQ(inUse, 0);
      EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    }
    c.unset(*gl_);
  }
}

}  // namespace RendererTextureProgramTest
