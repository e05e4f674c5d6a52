// The renderer's record of what each texture unit has bound and how its
// texture environment combines. The shortcuts look at both before every
// draw, and asking OpenGL makes a software driver finish its queue first.
#include <GL/gl.h>

#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"

namespace Renderer {

// A texture that bound itself to upload, or deleted a bound name, changed
// a binding the record cannot name: each unit is asked again.
void OGLRenderer::TakeInTextureChanges() const {
  const std::uint64_t changes = TextureOGL::GetBindingChanges();
  if (changes == bindingChangesSeen_) return;
  bindingChangesSeen_ = changes;
  boundTextures2D_ = UnknownBindings();
}

std::uint32_t OGLRenderer::BoundTexture2D() const {
  TakeInTextureChanges();
  std::uint32_t& name = boundTextures2D_[static_cast<std::size_t>(activeUnit_)];
  if (name == kUnknownBinding) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    name = static_cast<std::uint32_t>(bound);
  }
  return name;
}

void OGLRenderer::NoteTextureBound2D(std::uint32_t name) {
  TakeInTextureChanges();
  boundTextures2D_[static_cast<std::size_t>(activeUnit_)] = name;
}

std::int32_t OGLRenderer::TextureEnvironment() const {
  std::int32_t& mode = textureEnvironments_[static_cast<std::size_t>(activeUnit_)];
  if (mode == kUnknownEnvironment) {
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    mode = environment;
  }
  return mode;
}

void OGLRenderer::NoteTextureEnvironment(std::int32_t mode) {
  textureEnvironments_[static_cast<std::size_t>(activeUnit_)] = mode;
}

void OGLRenderer::ForgetTextureBindings() {
  boundTextures2D_ = UnknownBindings();
  textureEnvironments_ = UnknownEnvironments();
}

}  // namespace Renderer
