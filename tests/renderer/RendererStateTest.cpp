/*
 * Runs the renderer's state classes against a live OpenGL context and compares what they set with
 * what OpenGL answers. A state object is filled in, then applied through the renderer or through
 * the fixture's gl_, and read back from the stored copy, from OpenGL, or from both. Many checks
 * use codes outside the known range, to pin down the OpenGL value they fall back to. State carries
 * over from step to step within a test, so the order of the steps matters. The last test compares
 * the renderer's own record of OpenGL state with OpenGL after a chain of changes.
 */
#include <GL/gl.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/renderer/RendererTestSupport.h"

namespace {

using namespace Renderer;
using RendererTest::GlFixture;

// For queries that answer with one integer only; the viewport, the scissor box and the polygon
// mode write several values and need an array. If OpenGL rejects the name, the value stays 0.
GLint GetInt(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

// Needs no OpenGL context: defaults, Reset and Clone work on the plain values of the objects.
TEST(RendererStates, DefaultsResetAndCloneAreIndependentValues) {
  StencilBufferState stencil;
  EXPECT_EQ(stencil.function, kCompareAlways);
  EXPECT_EQ(stencil.compareMask, 0xFFFFFFFFu);
  stencil.function = 3;
  stencil.reference = 9;
  stencil.enabled = true;
  Core::SmartPtr<Core::Object> clone(stencil.Clone());
  // The cast proves that the clone has the full class of its source and is not just a base object.
  auto* copy = dynamic_cast<StencilBufferState*>(clone.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetReferenceCount(), 1u);  // ours only
  EXPECT_EQ(copy->reference, 9);
  // Changing the copy must leave the source alone, and resetting the source later must work from
  // the defaults, not from the values it was cloned with.
  copy->reference = 1;
  EXPECT_EQ(stencil.reference, 9);
  stencil.Reset();
  EXPECT_EQ(stencil.function, kCompareAlways);
  EXPECT_EQ(stencil.reference, 0);
  EXPECT_FALSE(stencil.enabled);

  TextureUnit3State unit;
  EXPECT_EQ(unit.environmentMode, kTextureDecal);
  unit.spare = 77;
  unit.filter = kFilterLinear;
  unit.Reset();
  EXPECT_EQ(unit.spare, 0u);
  EXPECT_EQ(unit.filter, kFilterNearest);
  Core::SmartPtr<Core::Object> unitClone(unit.Clone());
  EXPECT_NE(dynamic_cast<TextureUnit3State*>(unitClone.Get()), nullptr);
  // The unit classes are separate types although they share their fields, so a clone of unit 3
  // must not pass for unit 2.
  EXPECT_EQ(dynamic_cast<TextureUnit2State*>(unitClone.Get()), nullptr);

  Material material(Math::Color(1, 1, 1, 1), Math::Color(1, 1, 1, 1), Math::Color(1, 1, 1, 1),
                    Math::Color(1, 1, 1, 1), 5.0f);
  // Reset goes to fixed defaults, not back to the constructor's arguments: ambient drops from 1 to
  // 0.2 and shininess from 5 to 0.
  material.Reset();
  EXPECT_FLOAT_EQ(material.ambient.r, 0.2f);
  EXPECT_FLOAT_EQ(material.diffuse.r, 0.0f);
  EXPECT_FLOAT_EQ(material.shininess, 0.0f);

  ScissorState scissor;
  EXPECT_EQ(scissor.width, 640);
  FogState fog;
  EXPECT_FLOAT_EQ(fog.end, 100.0f);
  EXPECT_STREQ(fog.GetClassName(), "Object");
}

TEST_F(GlFixture, ConstructionRecordsDefaultsWithoutSendingThem) {
  DepthBufferState depth;
  // Set to the opposite of the expected default, so the check below passes only if the getter
  // really writes the field.
  depth.testEnabled = false;
  renderer_->GetDepthBufferState(depth);
  EXPECT_TRUE(depth.testEnabled);
  // The stored state says the depth test is on while OpenGL still has it off. The two agree only
  // once a state has been applied.
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  CullingState culling;
  renderer_->GetCullingState(culling);
  EXPECT_TRUE(culling.enabled);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

  // Unlike the states above, these settings have already been sent: each differs from the value a
  // new OpenGL context starts with.
  EXPECT_EQ(GetInt(GL_LIGHT_MODEL_TWO_SIDE), 1);
  EXPECT_EQ(GetInt(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);
  EXPECT_EQ(GetInt(GL_FOG_HINT), GL_NICEST);
  EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
  EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
  // Lower bounds, since a pixel format may offer more bits than were asked for.
  EXPECT_GE(GetInt(GL_DEPTH_BITS), 24);
  EXPECT_GE(GetInt(GL_STENCIL_BITS), 8);
  const GLint expected[4] = {0, 0, RendererTest::kWidth, RendererTest::kHeight};
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_TRUE(std::equal(viewport, viewport + 4, expected));

  std::uint32_t major, minor, revision;
  renderer_->GetVersion(major, minor, revision);
  EXPECT_EQ(minor, 1u);
  EXPECT_TRUE(Renderer::IsExtensionSupported("GL_ARB_multitexture"));
  // A prefix of a name that is supported. Searching the extension string for a substring would
  // find it, so names must be compared whole.
  EXPECT_FALSE(Renderer::IsExtensionSupported("GL_ARB_multi"));
  EXPECT_EQ(Renderer::GetRenderer().Get(), renderer_.Get());

  renderer_->SetVSync(true);
  EXPECT_TRUE(renderer_->GetVSync());
  renderer_->SetVSync(false);
  EXPECT_FALSE(renderer_->GetVSync());
}

// A null list gives no names. Two blanks in a row give an empty name between them, but a blank at
// the very end adds nothing, so the sample has three names and not four.
TEST(RendererExtensionList, SplitsAtBlanksKeepingEmptyNamesAndCuttingLongOnes) {
  EXPECT_TRUE(OGLRenderer::SplitExtensions(nullptr).empty());
  const auto names = OGLRenderer::SplitExtensions("GL_a  GL_b ");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "GL_a");
  EXPECT_EQ(names[1], "");
  EXPECT_EQ(names[2], "GL_b");
  const std::string longName(300, 'x');
  // 300 letters without a blank are one name; it is cut to 255 and the remainder does not become a
  // second name.
  const auto cut = OGLRenderer::SplitExtensions(longName.c_str());
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), 255u);
}

// Most values differ from OpenGL's starting values, so that a state that was never sent would show
// up.
TEST_F(GlFixture, EveryStateClassReachesOpenGlAndReadsBackWhatWasApplied) {
  DepthBufferState depth;
  depth.testEnabled = false;
  depth.writeEnabled = true;
  depth.function = 42;  // unknown codes map to never
  depth.Apply(gl_);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_NEVER);
  DepthBufferState readDepth;
  // Read gives back the code 42 that was applied, not the code for never, although GL_NEVER is all
  // that OpenGL was told.
  readDepth.Read(gl_);
  EXPECT_EQ(readDepth.function, 42u);
  EXPECT_FALSE(readDepth.testEnabled);

  CullingState culling;
  // An unknown face falls back to GL_FRONT. OpenGL starts with GL_BACK, so the answer also proves
  // that a value was sent.
  culling.face = 5;
  culling.Apply(gl_);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);

  FillingState filling;
  filling.mode = 7;
  filling.Apply(gl_);
  // OpenGL answers with two modes, one for front and one for back faces; a single integer would be
  // overrun.
  GLint modes[2];
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);

  ShadingState shading;
  // Falls back to GL_FLAT, while a new context shades smoothly.
  shading.mode = 2;
  shading.Apply(gl_);
  EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_FLAT);

  FogState fog;
  fog.mode = 3;
  fog.enabled = true;
  fog.start = 2.0f;
  fog.Apply(gl_);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  EXPECT_EQ(GetInt(GL_FOG_MODE), GL_EXP2);

  AlphaBlendingState blending;
  // An unknown source factor becomes GL_ZERO. Both factors end up the reverse of OpenGL's
  // defaults, which are one for the source and zero for the destination.
  blending.source = 11;
  blending.destination = kBlendOne;
  blending.enabled = true;
  blending.Apply(gl_);
  EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_ZERO);
  EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE);

  AlphaTestingState alphaTest;
  // An unknown comparison becomes never, as it does for the depth test; OpenGL itself starts with
  // always.
  alphaTest.function = 8;
  alphaTest.Apply(gl_);
  EXPECT_EQ(GetInt(GL_ALPHA_TEST_FUNC), GL_NEVER);

  StencilBufferState stencil;
  // An unknown operation becomes keep, while the known one set beside it still goes through as
  // replace.
  stencil.failOperation = 6;
  stencil.passOperation = kStencilReplace;
  stencil.reference = 3;
  stencil.enabled = true;
  stencil.Apply(gl_);
  EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_KEEP);
  EXPECT_EQ(GetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
  EXPECT_EQ(GetInt(GL_STENCIL_REF), 3);
  EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));

  ScissorState scissor;
  scissor.x = 4;
  scissor.width = 20;
  scissor.Apply(gl_);  // the rectangle is set even while the test is off
  // The box is x, y, width, height, so index 2 is the width.
  GLint box[4];
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 4);
  EXPECT_EQ(box[2], 20);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  ColorMaskState mask;
  mask.green = false;
  mask.Apply(gl_);
  // Four answers in the order red, green, blue, alpha. Red is checked too, to show that only green
  // was masked.
  GLboolean writes[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, writes);
  EXPECT_EQ(writes[1], GL_FALSE);
  EXPECT_EQ(writes[0], GL_TRUE);

  LineState line;
  line.width = 2.0f;
  line.Apply(gl_);
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_FLOAT_EQ(width, 2.0f);

  LightingState lighting;
  lighting.enabled = true;
  lighting.localViewer = false;
  lighting.Apply(gl_);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(GetInt(GL_LIGHT_MODEL_LOCAL_VIEWER), 0);

  DitheringState dither;
  dither.enabled = false;
  dither.Apply(gl_);
  EXPECT_FALSE(glIsEnabled(GL_DITHER));
  NormalizeNormalsState normalize;
  normalize.enabled = true;
  normalize.Apply(gl_);
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  TriangleOffsetState offset;
  offset.enabled = true;
  offset.factor = 1.5f;
  offset.Apply(gl_);
  GLfloat factor = 0;
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
  EXPECT_FLOAT_EQ(factor, 1.5f);

  Material material(Math::Color(0.1f, 0.2f, 0.3f, 1), Math::Color(0.5f, 0.5f, 0.5f, 1), Math::Color(0, 0, 0, 1),
                    Math::Color(0, 0, 0, 1), 8.0f);
  material.Apply(gl_);
  GLfloat ambient[4];
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(ambient[1], 0.2f);
  // Built with a shininess of 0, so the 8 can only have come from Read.
  Material readMaterial(Math::Color(), Math::Color(), Math::Color(), Math::Color(), 0.0f);
  readMaterial.Read(gl_);
  EXPECT_FLOAT_EQ(readMaterial.shininess, 8.0f);

  CurrentColorState color;
  color.color = Math::Color(0.25f, 0.5f, 0.75f, 1.0f);
  // Applied through gl_ and then read through the renderer: both must see the same current colour.
  color.Apply(gl_);
  Math::Color current;
  renderer_->GetCurrentColor(current);
  EXPECT_FLOAT_EQ(current.g, 0.5f);
  GLfloat glColor[4];
  glGetFloatv(GL_CURRENT_COLOR, glColor);
  EXPECT_FLOAT_EQ(glColor[2], 0.75f);
}

// Without a texture set through the renderer, Apply only stores the values. Once SetTexture has
// put one on the unit, applying the same object again sends them.
TEST_F(GlFixture, TextureUnitStatesTouchOpenGlOnlyWithATextureBound) {
  // A texture bound behind the renderer's back must stay untouched.
  GLuint foreign = 0;
  glGenTextures(1, &foreign);
  glBindTexture(GL_TEXTURE_2D, foreign);
  TextureUnit0State unit;
  unit.enabled = true;
  unit.filter = kFilterLinear;
  unit.wrapS = kWrapClampToEdge;
  unit.spare = 99;
  unit.environmentMode = 9;
  unit.Apply(gl_);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  // GL_REPEAT is what a new texture starts with, so the clamp asked for above did not reach the
  // foreign texture.
  EXPECT_EQ(wrap, GL_REPEAT);
  TextureUnit0State read;
  read.Read(gl_);
  // The whole state is stored even though nothing was sent, including the spare field.
  EXPECT_EQ(read.spare, 99u);
  EXPECT_EQ(read.environmentMode, 9u);
  glDeleteTextures(1, &foreign);

  // A name without a picture still yields a texture that can be bound, so the test needs no file.
  Core::SmartPtr<ITexture> plain = GetTexture("no such picture", false);
  renderer_->SetTexture(0, plain);
  unit.Apply(gl_);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint minification = 0, magnification = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnification);
  EXPECT_EQ(minification, GL_LINEAR);
  EXPECT_EQ(magnification, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
  GLint environment = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
  // The unknown environment mode 9 falls back to GL_BLEND.
  EXPECT_EQ(environment, GL_BLEND);

  unit.coordinateGeneration = 2;  // only exactly 1 generates
  unit.Apply(gl_);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  unit.coordinateGeneration = 1;
  unit.Apply(gl_);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_Q));

  Core::SmartPtr<ITexture> mipmapped = GetTexture("another missing picture", true);
  renderer_->SetTexture(0, mipmapped);
  unit.filter = kFilterNearest;
  unit.Apply(gl_);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
  // With mipmaps the minifying filter needs a mipmap variant; the texture without mipmaps above
  // got plain GL_LINEAR.
  EXPECT_EQ(minification, GL_NEAREST_MIPMAP_NEAREST);
  // An unknown filter falls back to plain GL_NEAREST, even though this texture has mipmaps.
  unit.filter = 5;
  unit.Apply(gl_);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minification);
  EXPECT_EQ(minification, GL_NEAREST);
  // Empties the slot, so the renderer does not hold on to the texture after the test body ends.
  renderer_->SetTexture(0, nullptr);
}

TEST_F(GlFixture, UnitSelectionFollowsTheUnitCount) {
  ASSERT_TRUE(gl_->HasMultitexture());
  // Unit 3 is used below, which takes at least four units.
  ASSERT_GE(gl_->GetTextureUnitCount(), 4);
  Core::SmartPtr<ITexture> texture = GetTexture("missing", false);
  renderer_->SetTexture(3, texture);
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  EXPECT_EQ(gl_->GetActiveTextureUnit(), 3);
  EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture->GetTextureId()));
  // Clears the slot but leaves unit 3 active in OpenGL; the one-unit part below depends on that.
  renderer_->SetTexture(3, nullptr);

  // One unit: nothing is selected and the texture lands on whatever unit
  // OpenGL has active, stored at the index asked for.
  gl_->SetMultitextureForTesting(false, 1);
  renderer_->SetTexture(0, nullptr);
  renderer_->SetTexture(5, texture);
  // OpenGL still has unit 3 active from before, while gl_ reports unit 0: with one unit the two
  // are allowed to differ.
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  EXPECT_EQ(gl_->GetActiveTextureUnit(), 0);
  Core::SmartPtr<ITexture> stored;
  renderer_->GetTexture(stored, 5);
  EXPECT_EQ(stored.Get(), texture.Get());
  renderer_->GetTexture(stored, 0);
  EXPECT_FALSE(stored);
  renderer_->SetTexture(5, nullptr);
}

// The steps build on each other: the projection is replaced by a singular matrix only after the
// checks that need a usable one.
TEST_F(GlFixture, MatricesViewportAndProjection) {
  const Math::Matrix4x4 view = Math::TranslationMatrix(1.0f, 2.0f, 3.0f);
  const Math::Matrix4x4 world = Math::ScaleMatrix(2.0f, 2.0f, 2.0f);
  renderer_->SetViewMatrix(view);
  renderer_->SetWorldMatrix(world);
  // The view and world matrices share OpenGL's one model-view matrix. A translation and a scale
  // give different products in each order, so loading world * view would be noticed.
  const Math::Matrix4x4 expected = view * world;
  GLfloat loaded[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(loaded[i], expected.m[i]) << i;

  renderer_->SetViewMatrix(Math::IdentityMatrix());
  renderer_->SetWorldMatrix(Math::IdentityMatrix());
  renderer_->SetViewport(ViewportRect{0, 0, 1024, 768, 0.0f, 1.0f});
  Math::Vector3D window;
  // With identity matrices the origin lands in the middle of the viewport, 1024 / 2 and 768 / 2,
  // and halfway through the depth range from 0 to 1. A result of 1 means success.
  ASSERT_EQ(renderer_->Project(window, Math::Vector3D(0, 0, 0)), 1);
  EXPECT_FLOAT_EQ(window.x, 512.0f);
  EXPECT_FLOAT_EQ(window.y, 384.0f);
  EXPECT_FLOAT_EQ(window.z, 0.5f);
  Math::Vector3D object;
  ASSERT_EQ(renderer_->Unproject(object, window), 1);
  // Leads back to the origin; the small tolerance allows for rounding in the inverted matrix.
  EXPECT_NEAR(object.x, 0.0f, 1e-5);

  Math::Matrix4x4 singular;
  // An all-zero projection has no inverse, so Unproject must return 0 and leave its output as it
  // was.
  for (float& value : singular.m) value = 0.0f;
  renderer_->SetProjectionMatrix(singular);
  Math::Vector3D unchanged(7, 7, 7);
  EXPECT_EQ(renderer_->Unproject(unchanged, window), 0);
  EXPECT_FLOAT_EQ(unchanged.x, 7.0f);

  glViewport(3, 4, 50, 60);  // a foreign change is what GetViewport reports
  ViewportRect rect;
  renderer_->GetViewport(rect);
  EXPECT_EQ(rect.x, 3);
  EXPECT_EQ(rect.height, 60);

  const Math::Matrix4x4 texture = Math::TranslationMatrix(0.5f, 0.0f, 0.0f);
  renderer_->SetTextureMatrix(2, texture);
  Math::Matrix4x4 back;
  renderer_->GetTextureMatrix(back, 2);
  EXPECT_TRUE(back == texture);
  // Loading a texture matrix selects its unit and does not switch back afterwards.
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
}

TEST_F(GlFixture, LightsLoadByKindAndANullLightSwitchesOff) {
  Core::SmartPtr<Light> sun(HVX_NEW DirectionalLight());
  sun->vector = Math::Vector3D(0.0f, -1.0f, 0.0f);
  renderer_->SetLight(2, sun);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
  GLfloat position[4];
  glGetLightfv(GL_LIGHT2, GL_POSITION, position);  // eye space, identity model-view
  // The light shines along (0, -1, 0), but OpenGL wants the direction towards the light, so the
  // vector is negated. The fourth component of 0 marks a light without a position.
  EXPECT_FLOAT_EQ(position[1], 1.0f);
  EXPECT_FLOAT_EQ(position[3], 0.0f);

  // The plain pointer is kept to reach the spot light's own fields; the smart pointer made below
  // owns the object.
  auto* spotLight = HVX_NEW SpotLight();
  spotLight->cutOff = 30.0f;
  spotLight->linearAttenuation = 0.5f;
  Core::SmartPtr<Light> spot(spotLight);
  renderer_->SetLight(3, spot);
  GLfloat value = 0;
  glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, &value);
  // OpenGL's default cut-off is 180 and its default linear attenuation is 0, so both answers show
  // values taken from this light.
  EXPECT_FLOAT_EQ(value, 30.0f);
  glGetLightfv(GL_LIGHT3, GL_LINEAR_ATTENUATION, &value);
  EXPECT_FLOAT_EQ(value, 0.5f);

  // Clearing light 2 must not disturb light 3, which is still stored at its own index.
  renderer_->SetLight(2, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
  Core::SmartPtr<Light> stored;
  renderer_->GetLight(stored, 3);
  EXPECT_EQ(stored.Get(), spot.Get());
}

}  // namespace

namespace {

// The renderer's record of OpenGL's state, checked against OpenGL's own
// answers after each way the state can change: its draws trust the record.
TEST_F(GlFixture, TheStateRecordAgreesWithOpenGlAfterEveryChange) {
  ASSERT_TRUE(gl_->HasMultitexture());
  // A reference and not a copy, so each comparison sees the record as it is at that moment.
  const GLStateRecord& record = gl_->GetStateRecord();
  const auto expectAgrees = [&](const char* after) {
    // Adds the name of the step to every failure inside this lambda, which would otherwise all
    // point to the same few lines.
    SCOPED_TRACE(after);
    // OpenGL answers with GL_TEXTURE0 plus the unit, while the record holds the bare unit number.
    EXPECT_EQ(static_cast<GLint>(record.ActiveUnit()), GetInt(GL_ACTIVE_TEXTURE) - GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLint>(record.BoundTexture2D()), GetInt(GL_TEXTURE_BINDING_2D));
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    EXPECT_EQ(record.Environment(), environment);
    // The texture capabilities belong to a unit, and OpenGL answers for the active one. The record
    // must therefore keep them per unit and look them up by the active unit.
    for (const GLenum capability : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                    GL_TEXTURE_GEN_Q, GL_LIGHTING, GL_FOG, GL_DEPTH_TEST, GL_SCISSOR_TEST,
                                    GL_POLYGON_OFFSET_FILL, GL_STENCIL_TEST}) {
      EXPECT_EQ(record.IsOn(capability), glIsEnabled(capability) == GL_TRUE) << "capability " << capability;
    }
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(record.DepthWrites(), writes == GL_TRUE);
    EXPECT_EQ(static_cast<GLint>(record.DepthFunction()), GetInt(GL_DEPTH_FUNC));
    // OpenGL answers a mask above the largest integer with that integer.
    const std::uint32_t stencilMask = std::min<std::uint32_t>(record.StencilWriteMask(), 0x7FFFFFFFu);
    // The full mask 0xFFFFFFFF is compared as 0x7FFFFFFF; a smaller mask such as 0x0F is compared
    // unchanged.
    EXPECT_EQ(static_cast<GLint>(stencilMask), GetInt(GL_STENCIL_WRITEMASK));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const PAL::ViewRect& scissor = record.ScissorBox();
    EXPECT_EQ((std::vector<GLint>{scissor.x, scissor.y, scissor.width, scissor.height}),
              (std::vector<GLint>{box[0], box[1], box[2], box[3]}));
  };
  // Handles units 0 and 2 only; any other number applies nothing. Each unit has its own state
  // class and setter, so the shared fields are filled in through the base class.
  const auto applyUnit = [&](std::uint32_t unit, std::uint32_t environment, std::uint8_t generation) {
    const auto configure = [&](TexturingState& state) {
      state.enabled = true;
      state.environmentMode = environment;
      state.coordinateGeneration = generation;
    };
    TextureUnit0State first;
    TextureUnit2State third;
    configure(first);
    configure(third);
    if (unit == 0) renderer_->SetTextureUnit0State(first);
    if (unit == 2) renderer_->SetTextureUnit2State(third);
  };
  Core::SmartPtr<ITexture> plain = GetTexture("no such picture", false);
  // Declared outside the steps because one step loads it and the next one binds and deletes it.
  Core::SmartPtr<ITexture> loaded;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The steps run in order on the same renderer, and each starts from what the earlier ones left.
  // They cannot be reordered freely: the deleting step needs the texture loaded just before it.
  const Step steps[] = {
      {"a fresh renderer", [] {}},
      {"a texture set on unit 0 and its state applied",
       [&] {
         renderer_->SetTexture(0, plain);
         applyUnit(0, kTextureDecal, 1);
       }},
      {"a texture loaded, binding itself", [&] { loaded = GetTexture("another missing picture", false); }},
      {"the texture bound on unit 0 deleted",
       [&] {
         renderer_->SetTexture(0, loaded);
         // OpenGL sets the binding back to 0 when a bound texture is deleted, without any bind
         // call, so the record has to follow by itself.
         loaded->DeleteTexture();
       }},
      {"a texture on unit 2, its coordinates generated",
       [&] {
         // Makes unit 2 the active one, so the comparisons now ask about its binding, environment
         // and generation instead of those of unit 0.
         renderer_->SetTexture(2, plain);
         applyUnit(2, kTextureReplace, 1);
       }},
      {"depth, stencil, scissor, fog, lighting and offset states",
       [&] {
         DepthBufferState depth;
         depth.testEnabled = true;
         // Writes off and greater-or-equal are both the opposite of what OpenGL starts with, which
         // is writes on and less.
         depth.writeEnabled = false;
         depth.function = kCompareGreaterEqual;
         renderer_->SetDepthBufferState(depth);
         StencilBufferState stencil;
         stencil.enabled = true;
         stencil.writeMask = 0x0Fu;
         renderer_->SetStencilBufferState(stencil);
         ScissorState scissor;
         scissor.enabled = true;
         scissor.x = 5;
         scissor.y = 7;
         scissor.width = 30;
         scissor.height = 20;
         renderer_->SetScissorState(scissor);
         FogState fog;
         fog.enabled = true;
         renderer_->SetFogState(fog);
         LightingState lighting;
         lighting.enabled = true;
         renderer_->SetLightingState(lighting);
         TriangleOffsetState offset;
         offset.enabled = true;
         renderer_->SetTriangleOffsetState(offset);
       }},
      {"a clear of every buffer and a present",
       [&] {
         // OpenGL's clear obeys the depth write flag, the stencil mask and the scissor box, all
         // restricted by the step before. Whatever is changed to clear whole buffers must be in
         // the record as well, or be put back.
         renderer_->ClearBuffers(Math::Color(0, 0, 0, 1), 1.0f, 0);
         renderer_->Present();
       }},
      {"multitexture switched off on unit 2, a texture set",
       [&] {
         // Unit 2 was selected two steps earlier. With multitexture off no unit is selected any
         // more, so a texture set at index 0 lands on unit 2, and the record must say so.
         gl_->SetMultitextureForTesting(false, 1);
         renderer_->SetTexture(0, plain);
         applyUnit(0, kTextureModulate, 0);
       }},
  };
  // Compares after every step, so a failure names the first change that the record missed.
  for (const Step& step : steps) {
    step.change();
    expectAgrees(step.what);
  }
  renderer_->SetTexture(0, nullptr);
}

}  // namespace
