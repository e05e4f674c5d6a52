// Render states of the OpenGL renderer: each setter stores the state and
// sends it to OpenGL; a texture unit's state reaches OpenGL only while a
// texture is bound to the unit.
#include <GL/gl.h>

#include "renderer/opengl/Internal_OGLCapability.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

// The code is an index, so the order of kValues is fixed: 3 gives GL_LEQUAL. Codes of 8 and above
// give GL_NEVER, a test nothing passes. Depth, stencil and alpha tests share this table.
GLenum CompareToGl(std::uint32_t code) {
  static constexpr GLenum kValues[] = {GL_NEVER,   GL_LESS,   GL_EQUAL,    GL_LEQUAL,
                                       GL_GREATER, GL_GEQUAL, GL_NOTEQUAL, GL_ALWAYS};
  return code < 8 ? kValues[code] : GL_NEVER;
}

// Source and destination factors share this table: codes 6 and 7 give GL_SRC_ALPHA and
// GL_ONE_MINUS_SRC_ALPHA. An unknown code gives GL_ZERO, which drops that side of the sum.
GLenum BlendToGl(std::uint32_t code) {
  static constexpr GLenum kValues[] = {GL_ZERO,          GL_ONE,           GL_SRC_COLOR,
                                       GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
                                       GL_SRC_ALPHA,     GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
  return code < 11 ? kValues[code] : GL_ZERO;
}

// An unknown code falls back to GL_KEEP, which leaves the stencil value as it was.
GLenum StencilOpToGl(std::uint32_t code) {
  static constexpr GLenum kValues[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
  return code < 6 ? kValues[code] : GL_KEEP;
}

GLenum FogToGl(std::uint32_t code) {
  if (code == kFogLinear) return GL_LINEAR;
  if (code == kFogExponential) return GL_EXP;
  return GL_EXP2;
}

GLenum FillToGl(std::uint32_t code) {
  if (code == kFillPoints) return GL_POINT;
  if (code == kFillLines) return GL_LINE;
  return GL_FILL;
}

// An unknown code becomes GL_BLEND, which the flat, opaque and white shortcuts refuse, so such a
// draw takes the ordinary path.
GLenum EnvironmentToGl(std::uint32_t code) {
  static constexpr GLenum kValues[] = {GL_REPLACE, GL_DECAL, GL_MODULATE, GL_BLEND};
  return code < 4 ? kValues[code] : GL_BLEND;
}

GLenum WrapToGl(std::uint32_t code) {
  static constexpr GLenum kValues[] = {GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};
  return code < 4 ? kValues[code] : GL_CLAMP;
}

}  // namespace

void OGLRenderer::SetMaterial(const Material& state) {
  *material_ = state;
  // OpenGL reads four floats from the address of r, so each colour must keep its four components
  // together in r, g, b, a order.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &state.ambient.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &state.diffuse.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &state.specular.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &state.emission.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &state.shininess);
}

void OGLRenderer::SetNormalizeNormalsState(const NormalizeNormalsState& state) {
  *normalize_ = state;
  EnableCapability(GL_NORMALIZE, state.enabled);
}

void OGLRenderer::SetLightingState(const LightingState& state) {
  *lighting_ = state;
  // Goes through record_ because the draw shortcuts ask it whether lighting is on before they
  // replace a colour or drop blending.
  record_.Enable(GL_LIGHTING, state.enabled);
  glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, state.localViewer ? 1.0f : 0.0f);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &state.ambient.r);
}

void OGLRenderer::SelectUnit(std::uint32_t unit) {
  // activeUnit_ later indexes textures_, so a unit must lie below both the driver's count and
  // kTextureSlots; otherwise unit 0 is taken.
  if (multitexture_ && unit < static_cast<std::uint32_t>(unitCount_) && unit < kTextureSlots) {
    activeUnit_ = static_cast<std::int32_t>(unit);
    record_.SelectUnit(unit);
  } else {
    activeUnit_ = 0;
  }
}

// The state is stored first, so it is kept even with no texture bound. The unit is selected before
// the OpenGL calls, which act on the active unit, and it stays selected on return.
void OGLRenderer::ApplyTextureUnit(std::uint32_t unit, const TexturingState& state, TexturingState& current) {
  static_cast<TexturingState&>(current) = state;
  SelectUnit(unit);
  ITexture* texture = textures_[activeUnit_].Get();
  if (!texture) return;  // only the stored values change

  const GLenum target = state.oneDimensional ? GL_TEXTURE_1D : GL_TEXTURE_2D;
  GLint magnification = GL_NEAREST;
  GLint minification = GL_NEAREST;
  if (state.filter == kFilterNearest) {
    // A mipmap filter on a texture without its full chain of levels makes it incomplete, and
    // OpenGL then draws as if texturing were off. Hence the question to the texture before
    // choosing.
    minification = texture->HasMipmaps() ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  } else if (state.filter == kFilterLinear) {
    magnification = GL_LINEAR;
    minification = texture->HasMipmaps() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  }
  record_.Enable(target, state.enabled);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magnification);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minification);
  record_.SetEnvironment(static_cast<GLint>(EnvironmentToGl(state.environmentMode)));
  glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(WrapToGl(state.wrapS)));
  if (!state.oneDimensional) glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(WrapToGl(state.wrapT)));
  // The filters and wraps went to whatever name the target has bound: kept
  // for the texture only when that is its own.
  if (auto* ogl = dynamic_cast<TextureOGL*>(texture)) {
    if (target == GL_TEXTURE_2D && record_.BoundTexture2D() == ogl->GetTextureId()) {
      // Repeat and clamp-to-edge sample only the texture's own texels. Other wraps can mix in the
      // border colour, whose alpha may not be 1, so OpaqueFragmentsInPlace needs both axes
      // borderless.
      const auto borderless = [](std::uint32_t wrap) { return wrap == kWrapRepeat || wrap == kWrapClampToEdge; };
      ogl->NoteFilters(minification, magnification, borderless(state.wrapS) && borderless(state.wrapT));
    } else {
      ogl->NoteFilters(0, 0);
    }
  }

  if (state.coordinateGeneration == 1) {
    if (state.oneDimensional) {
      record_.Enable(GL_TEXTURE_GEN_S, true);
      // S is the dot product of the untransformed vertex and this plane: plane (0.5, 0, 0, 0.25)
      // and vertex (2, y, 0, 1) give 1.25.
      glTexGenfv(GL_S, GL_OBJECT_PLANE, &texGenPlane_.x);
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    } else {
      static constexpr GLenum kCoordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
      static constexpr GLenum kGenerators[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                                GL_TEXTURE_GEN_Q};
      for (int i = 0; i < 4; ++i) {
        GLfloat plane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Each coordinate gets its own unit plane: i = 1 gives (0, 1, 0, 0), so T follows y.
        // OpenGL multiplies an eye plane by the inverse of the modelview matrix current at this
        // call, so that matrix affects the result.
        plane[i] = 1.0f;
        record_.Enable(kGenerators[i], true);
        glTexGenfv(kCoordinates[i], GL_EYE_PLANE, plane);
        glTexGeni(kCoordinates[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
      }
    }
  } else if (state.oneDimensional) {
    record_.Enable(GL_TEXTURE_GEN_S, false);
  } else {
    // Generation stays on in the unit until disabled and would override the mesh's own
    // coordinates. Q matters too, since the others are divided by it.
    record_.Enable(GL_TEXTURE_GEN_S, false);
    record_.Enable(GL_TEXTURE_GEN_T, false);
    record_.Enable(GL_TEXTURE_GEN_R, false);
    record_.Enable(GL_TEXTURE_GEN_Q, false);
  }
}

void OGLRenderer::SetLineState(const LineState& state) {
  *line_ = state;
  // The width must be above zero; OpenGL rejects anything else and keeps its previous width.
  glLineWidth(state.width);
}

void OGLRenderer::SetPointState(const PointState& state) {
  *point_ = state;
  glPointSize(state.size);
}

void OGLRenderer::SetDitheringState(const DitheringState& state) {
  *dithering_ = state;
  EnableCapability(GL_DITHER, state.enabled);
}

void OGLRenderer::SetTriangleOffsetState(const TriangleOffsetState& state) {
  *offset_ = state;
  // The offset applies to filled polygons only, not to those SetFillingState turns into lines or
  // points.
  record_.Enable(GL_POLYGON_OFFSET_FILL, state.enabled);
  glPolygonOffset(state.factor, state.units);
}

void OGLRenderer::SetStencilBufferState(const StencilBufferState& state) {
  *stencil_ = state;
  record_.Enable(GL_STENCIL_TEST, state.enabled);
  record_.SetStencilWriteMask(state.writeMask);
  // Both reference and stored value are masked before comparing: reference 5 and mask 3 match a
  // stored 1 under GL_EQUAL.
  glStencilFunc(CompareToGl(state.function), state.reference, state.compareMask);
  glStencilOp(StencilOpToGl(state.failOperation), StencilOpToGl(state.depthFailOperation),
              StencilOpToGl(state.passOperation));
}

void OGLRenderer::SetDepthBufferState(const DepthBufferState& state) {
  *depth_ = state;
  record_.Enable(GL_DEPTH_TEST, state.testEnabled);
  // With the depth test off OpenGL writes no depth whatever this says. Writing without comparing
  // takes the test on with function code 7, GL_ALWAYS.
  record_.SetDepthWrites(state.writeEnabled);
  record_.SetDepthFunction(CompareToGl(state.function));
}

void OGLRenderer::SetShadingState(const ShadingState& state) {
  *shading_ = state;
  // Any mode but kShadeSmooth is flat, where a whole triangle takes the colour of one vertex.
  glShadeModel(state.mode == kShadeSmooth ? GL_SMOOTH : GL_FLAT);
}

void OGLRenderer::SetFillingState(const FillingState& state) {
  *filling_ = state;
  glPolygonMode(GL_FRONT_AND_BACK, FillToGl(state.mode));
}

void OGLRenderer::SetFogState(const FogState& state) {
  *fog_ = state;
  record_.Enable(GL_FOG, state.enabled);
  glFogi(GL_FOG_MODE, static_cast<GLint>(FogToGl(state.mode)));
  glFogfv(GL_FOG_COLOR, &state.color.r);
  // Density serves the exponential modes, start and end the linear one. With start 10 and end 50,
  // a fragment at distance 20 keeps (50 - 20) / (50 - 10) = 0.75 of its colour.
  glFogf(GL_FOG_DENSITY, state.density);
  glFogf(GL_FOG_START, state.start);
  glFogf(GL_FOG_END, state.end);
}

void OGLRenderer::SetCullingState(const CullingState& state) {
  *culling_ = state;
  EnableCapability(GL_CULL_FACE, state.enabled);
  // The face named is the one discarded: zero drops back faces, anything else front faces.
  glCullFace(state.face != 0 ? GL_FRONT : GL_BACK);
}

void OGLRenderer::SetAlphaTestingState(const AlphaTestingState& state) {
  *alphaTest_ = state;
  EnableCapability(GL_ALPHA_TEST, state.enabled);
  // The function is applied as alpha against reference: code 4 with 0.5 discards a fragment of
  // alpha exactly 0.5.
  glAlphaFunc(CompareToGl(state.function), state.reference);
}

// OpaqueFragmentsInPlace decides from the stored copy, and EndOpaqueDraw turns blending back on
// relying on it, so blending changed elsewhere must keep the copy in step.
void OGLRenderer::SetAlphaBlendingState(const AlphaBlendingState& state) {
  *blending_ = state;
  EnableCapability(GL_BLEND, state.enabled);
  glBlendFunc(BlendToGl(state.source), BlendToGl(state.destination));
}

// The stored rectangle stays in logical pixels; only ApplyScissor converts it, so the stored one
// can be applied again without scaling twice.
void OGLRenderer::SetScissorState(const ScissorState& state) {
  *scissor_ = state;
  ApplyScissor(state);
}

// The rectangle is in logical pixels, like the viewport's.
void OGLRenderer::ApplyScissor(const ScissorState& state) {
  record_.Enable(GL_SCISSOR_TEST, state.enabled);
  const PAL::ViewRect placed =
      viewScaled_ ? PAL::LogicalToDrawable(drawableView_, static_cast<int>(settings_.width),
                                           static_cast<int>(settings_.height), state.x, state.y, state.width,
                                           state.height)
                  : PAL::ViewRect{state.x, state.y, state.width, state.height};
  record_.SetScissorBox(placed);
}

void OGLRenderer::SetColorMaskState(const ColorMaskState& state) {
  *colorMask_ = state;
  // The mask also limits glClear: a channel switched off here keeps its old contents through a
  // clear.
  glColorMask(state.red ? GL_TRUE : GL_FALSE, state.green ? GL_TRUE : GL_FALSE, state.blue ? GL_TRUE : GL_FALSE,
              state.alpha ? GL_TRUE : GL_FALSE);
}

}  // namespace Renderer
