// Textures handed on through a fragment shader. Fixed-function texturing
// samples at the coordinates divided by their fourth component (q) on every
// pixel, whatever q is: software GL interpolates q and divides at every
// pixel. A draw that replaces the colour with the texel (or modulates white
// by it, which the white shortcut turns into replace), with q 1 at every
// vertex, goes out instead through a shader of one plain texture fetch.
// Divided by 1 the coordinates are what they were, so the same texel comes
// out; what follows the fragment stage (alpha test, blending, depth,
// stencil) is the same either way.
//
// Only the one case is taken: filled triangles, the bound texture one of
// the renderer's (all RGBA), on unit 0 alone, texturing in two dimensions,
// with no lighting, fog or secondary colour (which the shader would not
// add), and no generated coordinates. The shader is made with the context; a
// driver without GL_ARB_fragment_shader, or one that refuses it, draws as
// before.
//
// It is a GLSL shader, not an assembly (GL_ARB_fragment_program) one: Mesa
// 22's texture update takes an assembly program's instruction list for a
// GLSL program's shared data and reads its language version some 300 bytes
// into it, past the end of a short program's list, into whatever block lies
// beyond, freed or not, at every draw that validates the textures.
#include <GL/gl.h>
#include <GL/glext.h>

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

// The sampler is left at its default, unit 0.
constexpr const char* kTextureFetch =
    "#version 110\n"
    "uniform sampler2D picture;\n"
    "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].st); }\n";

// The linked shader, or 0 when the driver refuses it.
GLuint MakeTextureFetchProgram(const ExtensionEntryPoints& entry) {
  const GLuint shader = entry.glCreateShader(GL_FRAGMENT_SHADER);
  if (shader == 0) return 0;
  entry.glShaderSource(shader, 1, &kTextureFetch, nullptr);
  entry.glCompileShader(shader);
  GLint done = GL_FALSE;
  entry.glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
  GLuint program = done == GL_TRUE ? entry.glCreateProgram() : 0;
  if (program != 0) {
    entry.glAttachShader(program, shader);
    entry.glLinkProgram(program);
    entry.glGetProgramiv(program, GL_LINK_STATUS, &done);
    if (done != GL_TRUE) {
      entry.glDeleteProgram(program);
      program = 0;
    }
  }
  entry.glDeleteShader(shader);  // goes with the program
  return program;
}

}  // namespace

bool OGLRenderer::TextureMatrixKeepsQ(const Math::Matrix4x4& matrix) {
  // q out of (s, t, 0, 1) is m[3] s + m[7] t + m[15].
  return matrix.m[3] == 0.0f && matrix.m[7] == 0.0f && matrix.m[15] == 1.0f;
}

bool OGLRenderer::TextureFetchProgramReady() {
  if (programState_ == ProgramState::kUnknown) {
    const ExtensionEntryPoints& entry = GetExtensionEntryPoints();
    programState_ = ProgramState::kRefused;
    if (!IsExtensionSupported("GL_ARB_fragment_shader") || !entry.glCreateShader || !entry.glShaderSource ||
        !entry.glCompileShader || !entry.glGetShaderiv || !entry.glDeleteShader || !entry.glCreateProgram ||
        !entry.glAttachShader || !entry.glLinkProgram || !entry.glGetProgramiv || !entry.glUseProgram ||
        !entry.glDeleteProgram) {
      return false;
    }
    const GLuint program = MakeTextureFetchProgram(entry);
    if (program == 0) {
      glGetError();  // the refusal's own error, if any
      return false;
    }
    textureFetchProgram_ = program;
    programState_ = ProgramState::kReady;
    // The one shader is made: Mesa keeps its compiler's built-in function
    // library (some 6 MiB) until told it may go.
    if (entry.glReleaseShaderCompiler && IsExtensionSupported("GL_ARB_ES2_compatibility")) {
      entry.glReleaseShaderCompiler();
    }
  }
  return programState_ == ProgramState::kReady;
}

bool FillShortcuts::TextureProgramApplies(OGLRenderer& renderer, DrawFacts& facts) {
  if (facts.Took(Shortcut::kFlatTexture) || !facts.qOne || !facts.unitZeroActive) return false;
  // Filled triangles only: software GL wraps the fragment stage of smooth
  // lines and points in a stage of its own.
  if (!facts.filledTriangles || !facts.texturing2D || facts.texturing1D) return false;
  if (facts.lighting || facts.fog || facts.secondaryColors) return false;
  if (facts.generated || !facts.texture) return false;
  // Modulating white, the white shortcut has the draw replacing already.
  if (!facts.Took(Shortcut::kWhiteModulate) && facts.environment != GL_REPLACE) return false;
  return facts.unitZeroAlone && renderer.TextureFetchProgramReady();
}

void FillShortcuts::TextureProgramBegin(OGLRenderer& renderer, DrawFacts&) {
  GetExtensionEntryPoints().glUseProgram(renderer.textureFetchProgram_);
}

void FillShortcuts::TextureProgramEnd(OGLRenderer&, const DrawFacts&) { GetExtensionEntryPoints().glUseProgram(0); }

void OGLRenderer::DeleteTextureFetchProgram() {
  if (programState_ == ProgramState::kReady) {
    GetExtensionEntryPoints().glDeleteProgram(textureFetchProgram_);
  }
  textureFetchProgram_ = 0;
  programState_ = ProgramState::kUnknown;
}

}  // namespace Renderer
