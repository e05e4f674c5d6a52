// A window and GL context handed from one renderer to the next (window
// sharing, as the game tests run) must give the second renderer what a
// fresh window and context would: the same GL state, the same pixels, and
// no texture of the first left behind in the context.
#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Core_Memory.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"
#include "renderer/opengl/Renderer_Extensions.h"
#include "tests/common/DisplaySupport.h"
#include "tests/renderer/RendererTestSupport.h"

#ifndef GL_RASTERIZER_DISCARD
// Some platforms' gl.h stops at an early OpenGL version and lacks this enum, which came with
// OpenGL 3.0.
#define GL_RASTERIZER_DISCARD 0x8C89
#endif

namespace RendererContextReuseTest {

using namespace Renderer;
using RendererTest::kHeight;
using RendererTest::kWidth;

using Snapshot = std::map<std::string, std::vector<double>>;

// What a renderer's drawing and the tests read of GL's state.
Snapshot TakeSnapshot() {
  // Reads whichever context is current, so a renderer has to be alive. Each entry is kept as a
  // list of doubles under a readable name, which lets one loop compare flags, enums, colours and
  // matrices alike and name the one that differs.
  Snapshot state;
  static constexpr struct {
    const char* name;
    GLenum capability;
  } kCapabilities[] = {
      {"alpha test", GL_ALPHA_TEST},     {"blend", GL_BLEND},
      {"colour material", GL_COLOR_MATERIAL}, {"cull face", GL_CULL_FACE},
      {"depth test", GL_DEPTH_TEST},     {"dither", GL_DITHER},
      {"fog", GL_FOG},                   {"lighting", GL_LIGHTING},
      {"light 0", GL_LIGHT0},            {"light 3", GL_LIGHT3},
      {"line smooth", GL_LINE_SMOOTH},   {"line stipple", GL_LINE_STIPPLE},
      {"normalize", GL_NORMALIZE},       {"point smooth", GL_POINT_SMOOTH},
      {"offset fill", GL_POLYGON_OFFSET_FILL}, {"scissor test", GL_SCISSOR_TEST},
      {"stencil test", GL_STENCIL_TEST}, {"texture 1d", GL_TEXTURE_1D},
      {"texture 2d", GL_TEXTURE_2D},     {"texgen s", GL_TEXTURE_GEN_S},
      {"texgen q", GL_TEXTURE_GEN_Q},    {"rasterizer discard", GL_RASTERIZER_DISCARD},
      {"vertex array", GL_VERTEX_ARRAY}, {"colour array", GL_COLOR_ARRAY},
      {"normal array", GL_NORMAL_ARRAY}, {"texcoord array", GL_TEXTURE_COORD_ARRAY},
      {"clip plane 0", GL_CLIP_PLANE0},
  };
  // The texture and texcoord array flags belong to the active unit, so they describe one unit
  // only. Which unit that is gets recorded below as well.
  for (const auto& c : kCapabilities) state[c.name] = {static_cast<double>(glIsEnabled(c.capability))};

  // count is how many values the query gives back. It has to match GL's own number, or part of the
  // state would go uncompared or padding zeros would be compared.
  static constexpr struct {
    const char* name;
    GLenum query;
    int count;
  } kValues[] = {
      {"blend src", GL_BLEND_SRC, 1},           {"blend dst", GL_BLEND_DST, 1},
      {"alpha func", GL_ALPHA_TEST_FUNC, 1},    {"alpha ref", GL_ALPHA_TEST_REF, 1},
      {"depth func", GL_DEPTH_FUNC, 1},         {"depth mask", GL_DEPTH_WRITEMASK, 1},
      {"depth range", GL_DEPTH_RANGE, 2},       {"stencil func", GL_STENCIL_FUNC, 1},
      {"stencil mask", GL_STENCIL_WRITEMASK, 1}, {"colour mask", GL_COLOR_WRITEMASK, 4},
      {"cull face mode", GL_CULL_FACE_MODE, 1}, {"front face", GL_FRONT_FACE, 1},
      {"polygon mode", GL_POLYGON_MODE, 2},     {"offset factor", GL_POLYGON_OFFSET_FACTOR, 1},
      {"shade model", GL_SHADE_MODEL, 1},       {"line width", GL_LINE_WIDTH, 1},
      {"point size", GL_POINT_SIZE, 1},         {"stipple pattern", GL_LINE_STIPPLE_PATTERN, 1},
      {"fog mode", GL_FOG_MODE, 1},             {"fog density", GL_FOG_DENSITY, 1},
      {"fog colour", GL_FOG_COLOR, 4},          {"light model ambient", GL_LIGHT_MODEL_AMBIENT, 4},
      {"matrix mode", GL_MATRIX_MODE, 1},       {"modelview", GL_MODELVIEW_MATRIX, 16},
      {"projection", GL_PROJECTION_MATRIX, 16}, {"texture matrix", GL_TEXTURE_MATRIX, 16},
      {"modelview depth", GL_MODELVIEW_STACK_DEPTH, 1}, {"attrib depth", GL_ATTRIB_STACK_DEPTH, 1},
      {"client attrib depth", GL_CLIENT_ATTRIB_STACK_DEPTH, 1},
      {"bound 2d", GL_TEXTURE_BINDING_2D, 1},   {"bound 1d", GL_TEXTURE_BINDING_1D, 1},
      {"active texture", GL_ACTIVE_TEXTURE, 1}, {"client active texture", GL_CLIENT_ACTIVE_TEXTURE, 1},
      {"current colour", GL_CURRENT_COLOR, 4},  {"current normal", GL_CURRENT_NORMAL, 3},
      {"current texcoord", GL_CURRENT_TEXTURE_COORDS, 4},
      {"viewport", GL_VIEWPORT, 4},             {"scissor box", GL_SCISSOR_BOX, 4},
      {"clear colour", GL_COLOR_CLEAR_VALUE, 4}, {"clear depth", GL_DEPTH_CLEAR_VALUE, 1},
      {"clear stencil", GL_STENCIL_CLEAR_VALUE, 1},
      {"unpack alignment", GL_UNPACK_ALIGNMENT, 1}, {"unpack row length", GL_UNPACK_ROW_LENGTH, 1},
      {"unpack skip rows", GL_UNPACK_SKIP_ROWS, 1}, {"pack alignment", GL_PACK_ALIGNMENT, 1},
      {"pack row length", GL_PACK_ROW_LENGTH, 1}, {"zoom x", GL_ZOOM_X, 1},
      {"red scale", GL_RED_SCALE, 1},           {"read buffer", GL_READ_BUFFER, 1},
      {"array buffer", GL_ARRAY_BUFFER_BINDING, 1},
  };
  for (const auto& v : kValues) {
    // GL writes as many values as the query has, whatever count says, so the buffer has room for
    // the largest, a 4 x 4 matrix. Zeroing it makes a query the driver rejects read as zeros every
    // time instead of as stack contents.
    GLdouble values[16] = {};
    glGetDoublev(v.query, values);
    state[v.name].assign(values, values + v.count);
  }
  // Texture environment, light and material values cannot be read through glGetDoublev and need
  // their own getters.
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  state["texture env mode"] = {static_cast<double>(mode)};
  GLfloat diffuse[4] = {};
  glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
  state["light 2 diffuse"].assign(diffuse, diffuse + 4);
  // The buffer is used again; the light's values were already copied into the snapshot.
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, diffuse);
  state["material ambient"].assign(diffuse, diffuse + 4);
  return state;
}

// Turns, binds, pushes and points everything it can away from its fresh
// value, as a renderer (or a test going round it) may leave its context.
void DirtyEverything(const ITexture& texture, const float* somewhere) {
  // These capabilities are off in a new context, so enabling them moves each from its starting
  // value. The active unit is still the renderer's here; the other unit is only touched at the
  // end.
  const GLenum on[] = {GL_ALPHA_TEST,  GL_BLEND,       GL_COLOR_MATERIAL, GL_CULL_FACE,    GL_DEPTH_TEST,
                       GL_FOG,         GL_LIGHTING,    GL_LIGHT3,         GL_LINE_STIPPLE, GL_NORMALIZE,
                       GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D,   GL_TEXTURE_2D,   GL_TEXTURE_GEN_S,
                       GL_TEXTURE_GEN_Q, GL_POLYGON_OFFSET_FILL,          GL_CLIP_PLANE0,  GL_RASTERIZER_DISCARD};
  for (const GLenum capability : on) glEnable(capability);
  // Dithering is the exception that starts enabled, so it is dirtied by turning it off.
  glDisable(GL_DITHER);
  glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
  glAlphaFunc(GL_GREATER, 0.9f);
  glDepthFunc(GL_NEVER);
  // Write masks hold for glClear as well as for drawing. If this one, or the stencil and colour
  // masks below, outlived the renderer, the next one's clears would leave old contents in the
  // buffers. The scissor test and rasterizer discard enabled above limit clears in the same way.
  glDepthMask(GL_FALSE);
  glDepthRange(0.3, 0.4);
  glStencilFunc(GL_NEVER, 1, 0x0F);
  glStencilMask(0x03);
  glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
  glCullFace(GL_FRONT);
  glFrontFace(GL_CW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glPolygonOffset(3.0f, 2.0f);
  glShadeModel(GL_FLAT);
  glLineWidth(3.0f);
  glPointSize(5.0f);
  glLineStipple(2, 0x0F0F);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_DENSITY, 0.25f);
  const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  glFogfv(GL_FOG_COLOR, grey);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
  glLightfv(GL_LIGHT2, GL_DIFFUSE, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glBindTexture(GL_TEXTURE_2D, const_cast<ITexture&>(texture).GetTextureId());
  // The texture matrix is changed in place, while projection and modelview are pushed first and
  // then changed. A reset therefore has to deal with both the stack depth and the matrix on top.
  glMatrixMode(GL_TEXTURE);
  glTranslatef(0.5f, 0.5f, 0.0f);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glScalef(2.0f, 2.0f, 2.0f);
  // The push comes after most of the changes, so the saved copy is itself dirty: popping the stack
  // brings back altered blending, depth and fog, not fresh values. What follows changes the state
  // on top of that copy.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // GL keeps only the address of client arrays, so the caller's floats must stay alive as long as
  // these pointers may be used.
  glVertexPointer(3, GL_FLOAT, 0, somewhere);
  glColorPointer(3, GL_FLOAT, 0, somewhere);
  glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
  glNormal3f(1.0f, 0.0f, 0.0f);
  glTexCoord4f(0.5f, 0.5f, 0.5f, 0.5f);
  glViewport(3, 4, 20, 10);
  glScissor(1, 2, 8, 8);
  glClearColor(0.9f, 0.1f, 0.1f, 1.0f);
  glClearDepth(0.5);
  glClearStencil(3);
  // With these values a row of four-byte pixels would step 32 bytes (7 * 4 = 28, rounded up to 8)
  // whatever the picture's width, and reading would start two rows in. A texture uploaded under
  // them would come out scrambled; the pack values do the same to pixels read back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 5);
  glPixelZoom(2.0f, 2.0f);
  glPixelTransferf(GL_RED_SCALE, 0.5f);
  glReadBuffer(GL_FRONT);
  // The entry points are null where the driver has no multitexturing, and unit 0 then stays
  // active. Otherwise the two enables after this land on unit 1, leaving both units dirty.
  const ExtensionEntryPoints& entry = GetExtensionEntryPoints();
  if (entry.glActiveTextureARB) entry.glActiveTextureARB(GL_TEXTURE0_ARB + 1);
  if (entry.glClientActiveTextureARB) entry.glClientActiveTextureARB(GL_TEXTURE0_ARB + 1);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glFinish();
}

// Paints the back buffer's corner garbage, then draws a cleared scene of a
// flat quad, a textured quad and a rectangle, and reads it back. Nothing
// is cleared first: a fresh context's buffers are, and so must a handed-on
// one's be.
std::vector<std::uint8_t> DrawScene(OGLRenderer& renderer, const Core::SmartPtr<ITexture>& texture) {
  // Rows of three-byte pixels are padded to a multiple of four. A width of 128 gives 384 bytes,
  // already a multiple; 130 would give 390, padded to 392.
  std::vector<std::uint8_t> before(static_cast<std::size_t>((kWidth * 3 + 3) & ~3) * kHeight);
  renderer.ReadBackBuffer(before.data());

  // One unit is one pixel. The world and view matrices are not set here, so a modelview matrix
  // left in the context would move the shapes and show in the pixels.
  Math::Matrix4x4 projection;
  Math::OrthographicMatrix(projection, 0.0f, static_cast<float>(kWidth), 0.0f, static_cast<float>(kHeight));
  renderer.SetProjectionMatrix(projection);
  static const float kFlat[] = {4, 4, 0, 40, 4, 0, 40, 40, 0, 4, 40, 0};
  static const float kTextured[] = {50, 10, 0, 90, 10, 0, 90, 50, 0, 50, 50, 0};
  static const float kCoordinates[] = {0, 0, 1, 0, 1, 1, 0, 1};
  // Two triangles sharing the diagonal from corner 0 to corner 2; both quads use the same indices.
  static const std::uint16_t kIndices[] = {0, 1, 2, 0, 2, 3};
  renderer.SetPrimitiveType(kTriangles);
  renderer.SetShortIndexArray(kIndices);
  // The flat quad comes before this scene sets a texture, so a binding or texture environment left
  // by an earlier renderer would tint it.
  renderer.SetCurrentColor(Math::Color(0.0f, 0.8f, 0.2f, 1.0f));
  renderer.SetVertexArray(kFlat);
  renderer.DrawRange(0, 5);

  renderer.SetTexture(0, texture);
  TextureUnit0State unit;
  // Modulating with white leaves the texels as they are, and nearest filtering keeps them apart:
  // the 40 x 40 quad shows the 2 x 2 picture as four blocks of 20 x 20 pixels.
  unit.enabled = true;
  unit.filter = kFilterNearest;
  unit.environmentMode = kTextureModulate;
  renderer.SetTextureUnit0State(unit);
  renderer.SetCurrentColor(Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
  renderer.SetVertexArray(kTextured);
  renderer.SetTexCoordArray(0, kCoordinates);
  renderer.DrawRange(0, 5);
  // The texture and arrays are taken away again so that the rectangle is drawn in the current
  // colour alone.
  renderer.SetTexCoordArray(0, nullptr);
  renderer.SetTexture(0, nullptr);
  renderer.SetVertexArray(nullptr);

  renderer.SetCurrentColor(Math::Color(0.9f, 0.1f, 0.6f, 1.0f));
  renderer.DrawRect(100, 60, 120, 90);

  std::vector<std::uint8_t> after(before.size());
  renderer.ReadBackBuffer(after.data());
  // Both readings go back as one buffer, the untouched back buffer first, so a single comparison
  // covers leftover contents and drawn pixels.
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

// Lets one test make and drop several windows and renderers in turn, which a fixture holding a
// single renderer could not do.
class RendererContextReuse : public ::testing::Test {
protected:
  void SetUp() override {
    // Two texels apart in every channel, so a wrong filter, environment or
    // texture matrix shows.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    picture_ = RendererTest::TempPath("handed_on.png");
    RendererTest::WritePicture(picture_, 2, 2, rgba);
  }
  // Runs after a failed or skipped test too, so window sharing does not leak into the tests that
  // follow and the picture is deleted.
  void TearDown() override {
    PAL::SetWindowSharing(false);
    std::remove(picture_.c_str());
  }

  // The member order matters: members are destroyed last to first, so when a failed assertion
  // leaves a test before Drop, the renderer still goes before its window. gl is a view of the
  // renderer and owns nothing.
  struct Drawn {
    std::unique_ptr<PAL::Window> window;
    Core::SmartPtr<IRenderer> renderer;
    OGLRenderer* gl = nullptr;
  };

  // A window and renderer as the GL fixture makes them.
  void Make(Drawn& drawn) {
    drawn.window = std::make_unique<PAL::Window>(kWidth, kHeight);
    // A skip is not a fatal failure, so ASSERT_NO_FATAL_FAILURE around Make does not stop the
    // test; the callers ask IsSkipped() after their first Make.
    HALVEX_REQUIRE_DISPLAY(drawn.window->IsValid(), std::string("no window: ") + SDL_GetError());
    drawn.window->Show(true);
    RendererSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.window = drawn.window.get();
    CreateOGLRenderer(drawn.renderer, settings);
    // Null if the factory made another kind of renderer. The assertions below leave only Make,
    // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    drawn.gl = dynamic_cast<OGLRenderer*>(drawn.renderer.Get());
    ASSERT_NE(drawn.gl, nullptr);
    ASSERT_TRUE(drawn.gl->IsValid());
  }

  // The renderer is released while its window still exists, and the raw pointer is cleared first
  // so that it never dangles.
  static void Drop(Drawn& drawn) {
    drawn.gl = nullptr;
    drawn.renderer.Reset();
    drawn.window.reset();
  }

  Core::SmartPtr<ITexture> Texture() { return GetTexture(Core::ToCoreString(picture_), false); }

  std::string picture_;
};

TEST_F(RendererContextReuse, ASecondRendererOnAHandedOnContextStartsAsOnAFreshOne) {
  Drawn fresh;
  ASSERT_NO_FATAL_FAILURE(Make(fresh));
  if (IsSkipped()) return;
  // Taken before anything is drawn, as the later snapshot is, so both describe a renderer's
  // starting state.
  const Snapshot freshState = TakeSnapshot();
  const std::vector<std::uint8_t> freshPixels = DrawScene(*fresh.gl, Texture());
  Drop(fresh);

  // Sharing is switched on only after the reference renderer and its window are gone, so the
  // reference comes from a window of its own.
  PAL::SetWindowSharing(true);
  Drawn first;
  ASSERT_NO_FATAL_FAILURE(Make(first));
  SDL_Window* const handle = first.window->GetHWND();
  SDL_GLContext const context = SDL_GL_GetCurrentContext();
  // Held across the change of renderers, so that a texture of the first is still alive while the
  // second starts and draws.
  Core::SmartPtr<ITexture> kept = Texture();
  const float somewhere[16] = {};
  // A whole scene drawn first: the second renderer must not find it either.
  DrawScene(*first.gl, kept);
  DirtyEverything(*kept, somewhere);
  Drop(first);

  Drawn second;
  ASSERT_NO_FATAL_FAILURE(Make(second));
  // Without these two checks a newly made window or context would pass the comparisons below
  // without testing the handover.
  ASSERT_EQ(second.window->GetHWND(), handle) << "the window was not handed on";
  ASSERT_EQ(SDL_GL_GetCurrentContext(), context) << "the context was not handed on";
  const Snapshot handedOnState = TakeSnapshot();
  for (const auto& [name, values] : freshState) EXPECT_EQ(handedOnState.at(name), values) << name;
  // Compared inside EXPECT_TRUE so that a failure prints the message and not tens of thousands of
  // bytes.
  EXPECT_TRUE(DrawScene(*second.gl, Texture()) == freshPixels) << "the pixels differ from a fresh context's";
  // GL holds an error until it is asked for, so this also catches one raised earlier and not read
  // since.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  kept.Reset();
  Drop(second);
}

TEST_F(RendererContextReuse, TheLastRendererDeletesEveryTextureNameItsTexturesMade) {
  PAL::SetWindowSharing(true);
  Drawn first;
  ASSERT_NO_FATAL_FAILURE(Make(first));
  if (IsSkipped()) return;
  Core::SmartPtr<ITexture> outlives = Texture();
  // Constructed directly, not through GetTexture, so it has a name of its own although both use
  // the same picture.
  Core::SmartPtr<ITexture> reloaded = HVX_NEW TextureOGL(Core::ToCoreString(picture_), false);
  const GLuint outlivingName = outlives->GetTextureId();
  const GLuint orphanedName = reloaded->GetTextureId();
  reloaded->Reload();  // leaves its first name behind, held by no texture
  const GLuint reloadedName = reloaded->GetTextureId();
  ASSERT_NE(outlivingName, 0u);
  ASSERT_NE(orphanedName, reloadedName);
  // One name for the first texture and two for the reloaded one, its old and its new.
  EXPECT_EQ(GetMadeTextureNameCount(), 3u);
  // Both textures are still referenced here, so their names have to go with the renderer and not
  // with the last reference.
  Drop(first);

  // Held past its renderer, a texture keeps no name the next one could be
  // given for another texture.
  EXPECT_EQ(outlives->GetTextureId(), 0u);
  EXPECT_EQ(reloaded->GetTextureId(), 0u);
  EXPECT_EQ(GetMadeTextureNameCount(), 0u);

  Drawn second;
  ASSERT_NO_FATAL_FAILURE(Make(second));
  // glIsTexture needs a current context, hence the second renderer; the orphaned name is checked
  // too, since no texture object could have deleted it.
  for (const GLuint name : {outlivingName, orphanedName, reloadedName}) {
    EXPECT_EQ(glIsTexture(name), static_cast<GLboolean>(GL_FALSE)) << name;
  }
  outlives.Reset();
  reloaded.Reset();
  Drop(second);
}

}  // namespace RendererContextReuseTest
