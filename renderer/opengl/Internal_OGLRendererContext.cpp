// What the OpenGL renderer does to the context it takes and the one it
// leaves. The renderer records its states without sending them, trusting
// OpenGL's initial values, and its drawing reads some of GL's state back;
// a context that served another renderer first (a test process hands one
// window and context from game to game) is therefore put back to those
// initial values on start, and whatever GL objects the renderer made go
// with it, so nothing of one renderer reaches the next.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "pal/PAL_GLContext.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLCapability.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"
#include "renderer/opengl/Renderer_Extensions.h"

#ifndef GL_RASTERIZER_DISCARD
#define GL_RASTERIZER_DISCARD 0x8C89
#endif

namespace Renderer {

namespace {

// Renderers alive: textures are shared by all of them, so only the last to
// go deletes their names.
int liveRenderers = 0;

// Off in a fresh context (GL_DITHER and GL_MULTISAMPLE start on).
constexpr GLenum kCapabilitiesOff[] = {
    GL_ALPHA_TEST,     GL_AUTO_NORMAL,          GL_BLEND,          GL_COLOR_LOGIC_OP,   GL_COLOR_MATERIAL,
    GL_COLOR_SUM,      GL_CULL_FACE,            GL_DEPTH_TEST,     GL_FOG,              GL_INDEX_LOGIC_OP,
    GL_LIGHTING,       GL_LINE_SMOOTH,          GL_LINE_STIPPLE,   GL_NORMALIZE,        GL_POINT_SMOOTH,
    GL_POINT_SPRITE,   GL_POLYGON_OFFSET_FILL,  GL_POLYGON_OFFSET_LINE,                 GL_POLYGON_OFFSET_POINT,
    GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE,      GL_RESCALE_NORMAL, GL_SCISSOR_TEST,     GL_STENCIL_TEST,
    GL_CLIP_PLANE0,    GL_CLIP_PLANE1,          GL_CLIP_PLANE2,    GL_CLIP_PLANE3,      GL_CLIP_PLANE4,
    GL_CLIP_PLANE5,    GL_SAMPLE_ALPHA_TO_COVERAGE,                GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE, GL_VERTEX_PROGRAM_POINT_SIZE,              GL_RASTERIZER_DISCARD};

// Off per texture unit.
constexpr GLenum kUnitCapabilitiesOff[] = {GL_TEXTURE_1D,    GL_TEXTURE_2D,    GL_TEXTURE_3D,   GL_TEXTURE_CUBE_MAP,
                                           GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};

constexpr GLenum kTextureTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP};

constexpr GLenum kClientArrays[] = {GL_VERTEX_ARRAY,          GL_NORMAL_ARRAY,    GL_COLOR_ARRAY,
                                    GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY, GL_INDEX_ARRAY,
                                    GL_EDGE_FLAG_ARRAY};

constexpr GLenum kPixelStore[] = {GL_PACK_SWAP_BYTES,    GL_PACK_LSB_FIRST,     GL_PACK_ROW_LENGTH,
                                  GL_PACK_SKIP_ROWS,     GL_PACK_SKIP_PIXELS,   GL_PACK_IMAGE_HEIGHT,
                                  GL_PACK_SKIP_IMAGES,   GL_UNPACK_SWAP_BYTES,  GL_UNPACK_LSB_FIRST,
                                  GL_UNPACK_ROW_LENGTH,  GL_UNPACK_SKIP_ROWS,   GL_UNPACK_SKIP_PIXELS,
                                  GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES};

constexpr GLenum kPixelScales[] = {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE, GL_DEPTH_SCALE};
constexpr GLenum kPixelBiases[] = {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS, GL_DEPTH_BIAS};

constexpr GLenum kHints[] = {GL_FOG_HINT, GL_PERSPECTIVE_CORRECTION_HINT, GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT,
                             GL_POLYGON_SMOOTH_HINT};

void ResetMatrixStack(GLenum mode, GLenum depthQuery) {
  glMatrixMode(mode);
  GLint depth = 1;
  glGetIntegerv(depthQuery, &depth);
  for (; depth > 1; --depth) glPopMatrix();
  glLoadIdentity();
}

void ResetLights() {
  GLint count = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &count);
  const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat position[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  const GLfloat direction[3] = {0.0f, 0.0f, -1.0f};
  for (GLint i = 0; i < count; ++i) {
    const auto light = static_cast<GLenum>(GL_LIGHT0 + i);
    glDisable(light);
    glLightfv(light, GL_AMBIENT, black);
    glLightfv(light, GL_DIFFUSE, i == 0 ? white : black);
    glLightfv(light, GL_SPECULAR, i == 0 ? white : black);
    glLightfv(light, GL_POSITION, position);  // the model-view matrix is the identity here
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
  }
  const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);

  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

void ResetTextureUnit() {
  for (const GLenum capability : kUnitCapabilitiesOff) glDisable(capability);
  for (const GLenum target : kTextureTargets) glBindTexture(target, 0);
  const GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, clear);
  static constexpr GLenum kCoordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
  for (int i = 0; i < 4; ++i) {
    GLfloat plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (i < 2) plane[i] = 1.0f;
    glTexGeni(kCoordinates[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(kCoordinates[i], GL_OBJECT_PLANE, plane);
    glTexGenfv(kCoordinates[i], GL_EYE_PLANE, plane);
  }
  ResetMatrixStack(GL_TEXTURE, GL_TEXTURE_STACK_DEPTH);
}

}  // namespace

void OGLRenderer::ResetContextState() {
  const ExtensionEntryPoints& entry = GetExtensionEntryPoints();

  // Pushed attributes first: popping them later would bring back the last
  // renderer's.
  GLint depth = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  for (; depth > 0; --depth) glPopAttrib();
  depth = 0;
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
  for (; depth > 0; --depth) glPopClientAttrib();

  for (const GLenum capability : kCapabilitiesOff) glDisable(capability);
  if (entry.glUseProgram) entry.glUseProgram(0);  // the fixed function draws
  glEnable(GL_DITHER);
  glEnable(GL_MULTISAMPLE);

  // The model-view matrix is the identity before the lights are placed.
  ResetMatrixStack(GL_PROJECTION, GL_PROJECTION_STACK_DEPTH);
  ResetMatrixStack(GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH);
  ResetLights();

  GLint units = 1;
  if (entry.glActiveTextureARB) glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  for (GLint unit = std::max<GLint>(units, 1) - 1; unit >= 0; --unit) {
    if (entry.glActiveTextureARB) entry.glActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
    ResetTextureUnit();
  }

  GLint coordinates = 1;
  if (entry.glClientActiveTextureARB) glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coordinates);
  for (GLint unit = std::max<GLint>(coordinates, 1) - 1; unit >= 0; --unit) {
    if (entry.glClientActiveTextureARB) entry.glClientActiveTextureARB(static_cast<GLenum>(GL_TEXTURE0_ARB + unit));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
  }
  for (const GLenum array : kClientArrays) glDisableClientState(array);
  glVertexPointer(4, GL_FLOAT, 0, nullptr);
  glNormalPointer(GL_FLOAT, 0, nullptr);
  glColorPointer(4, GL_FLOAT, 0, nullptr);
  if (entry.glBindBufferARB) {
    entry.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    entry.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    entry.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    entry.glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
  }

  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glNormal3f(0.0f, 0.0f, 1.0f);
  glTexCoord4f(0.0f, 0.0f, 0.0f, 1.0f);
  glEdgeFlag(GL_TRUE);
  glRasterPos4f(0.0f, 0.0f, 0.0f, 1.0f);

  glBlendFunc(GL_ONE, GL_ZERO);
  glAlphaFunc(GL_ALWAYS, 0.0f);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDepthRange(0.0, 1.0);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilMask(~0u);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glLogicOp(GL_COPY);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glPolygonOffset(0.0f, 0.0f);
  glShadeModel(GL_SMOOTH);
  glLineWidth(1.0f);
  glLineStipple(1, 0xFFFF);
  glPointSize(1.0f);

  const GLfloat noFog[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, 1.0f);
  glFogf(GL_FOG_START, 0.0f);
  glFogf(GL_FOG_END, 1.0f);
  glFogfv(GL_FOG_COLOR, noFog);
  glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);

  for (const GLenum hint : kHints) glHint(hint, GL_DONT_CARE);

  for (const GLenum name : kPixelStore) glPixelStorei(name, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (const GLenum name : kPixelScales) glPixelTransferf(name, 1.0f);
  for (const GLenum name : kPixelBiases) glPixelTransferf(name, 0.0f);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glPixelTransferi(GL_MAP_STENCIL, GL_FALSE);
  glPixelZoom(1.0f, 1.0f);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);

  // A fresh context's viewport and scissor box cover the drawable it was
  // first made current on; its buffers start cleared.
  int width = static_cast<int>(settings_.width);
  int height = static_cast<int>(settings_.height);
  if (settings_.window) PAL::GetGLDrawableSize(*settings_.window, width, height);
  glViewport(0, 0, width, height);
  glScissor(0, 0, width, height);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  schedule_.DropHeldClear();  // this clear covers it

  glMatrixMode(GL_MODELVIEW);
  // Every unit, unit 0 active, and the buffers are as the record's reset
  // has them; textures bind through this record from now on.
  record_.Reset(PAL::ViewRect{0, 0, width, height});
  record_.MakeCurrent();
  // A name this driver does not know (an older context) leaves its error
  // behind; none of it is the caller's.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!tookContext_) ++liveRenderers;
  tookContext_ = true;
}

void OGLRenderer::ReleaseContextObjects() {
  if (!tookContext_) return;
  tookContext_ = false;
  if (--liveRenderers == 0 && context_ && context_->IsCurrent()) ReleaseTextureNames();
}

}  // namespace Renderer
