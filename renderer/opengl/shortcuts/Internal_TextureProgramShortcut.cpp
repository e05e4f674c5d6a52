// Textures handed on through a fragment program. Fixed-function texturing
// samples at the coordinates divided by their fourth component (q) on every
// pixel, whatever q is: software GL interpolates q and divides at every
// pixel. A draw that replaces the colour with the texel (or modulates white
// by it, which the white shortcut turns into replace), with q 1 at every
// vertex, goes out instead through a program of one plain texture fetch.
// Divided by 1 the coordinates are what they were, so the same texel comes
// out; what follows the fragment stage (alpha test, blending, depth,
// stencil) is the same either way.
//
// Only the one case is taken: filled triangles, the bound texture one of
// the renderer's (all RGBA), on unit 0 alone, texturing in two dimensions,
// with no lighting, fog or secondary colour (which the program would not
// add), and no generated coordinates. The program is made with the context; a driver
// without GL_ARB_fragment_program, or one that refuses it, draws as before.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

constexpr char kTextureFetch[] =
    "!!ARBfp1.0\n"
    "TEX result.color, fragment.texcoord[0], texture[0], 2D;\n"
    "END\n";

}  // namespace

bool OGLRenderer::TextureMatrixKeepsQ(const Math::Matrix4x4& matrix) {
  // q out of (s, t, 0, 1) is m[3] s + m[7] t + m[15].
  return matrix.m[3] == 0.0f && matrix.m[7] == 0.0f && matrix.m[15] == 1.0f;
}

bool OGLRenderer::TextureFetchProgramReady() {
  if (programState_ == ProgramState::kUnknown) {
    const ExtensionEntryPoints& entry = GetExtensionEntryPoints();
    programState_ = ProgramState::kRefused;
    if (!IsExtensionSupported("GL_ARB_fragment_program") || !entry.glGenProgramsARB || !entry.glBindProgramARB ||
        !entry.glProgramStringARB || !entry.glDeleteProgramsARB) {
      return false;
    }
    GLuint program = 0;
    entry.glGenProgramsARB(1, &program);
    entry.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
    entry.glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                             static_cast<GLsizei>(std::strlen(kTextureFetch)), kTextureFetch);
    GLint errorAt = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorAt);
    if (errorAt != -1) {
      glGetError();  // the refusal's own error
      entry.glDeleteProgramsARB(1, &program);
      return false;
    }
    textureFetchProgram_ = program;
    programState_ = ProgramState::kReady;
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
  GetExtensionEntryPoints().glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, renderer.textureFetchProgram_);
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
}

void FillShortcuts::TextureProgramEnd(OGLRenderer&, const DrawFacts&) { glDisable(GL_FRAGMENT_PROGRAM_ARB); }

void OGLRenderer::DeleteTextureFetchProgram() {
  if (programState_ == ProgramState::kReady) {
    GetExtensionEntryPoints().glDeleteProgramsARB(1, &textureFetchProgram_);
  }
  textureFetchProgram_ = 0;
  programState_ = ProgramState::kUnknown;
}

}  // namespace Renderer
