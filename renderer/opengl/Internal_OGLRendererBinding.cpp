// The renderer's record of what each texture unit has bound and how its
// texture environment combines. The shortcuts look at both before every
// draw, and asking OpenGL makes a software driver finish its queue first.
#include <GL/gl.h>

#include "renderer/opengl/Internal_OGLCapability.h"
#include "renderer/opengl/Internal_OGLRenderer.h"
#include "renderer/opengl/Internal_TextureOGL.h"
#include "renderer/opengl/Renderer_Extensions.h"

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
  ForgetCapabilities();
}

namespace {

// The place of a unit capability in the record, or -1 for one not kept.
int UnitSwitchOf(std::uint32_t capability) {
  switch (capability) {
    case GL_TEXTURE_1D: return 0;
    case GL_TEXTURE_2D: return 1;
    case GL_TEXTURE_GEN_S: return 2;
    case GL_TEXTURE_GEN_T: return 3;
    case GL_TEXTURE_GEN_R: return 4;
    case GL_TEXTURE_GEN_Q: return 5;
    default: return -1;
  }
}

// The place of a context capability in the record, or -1 for one not kept.
int ContextSwitchOf(std::uint32_t capability) {
  switch (capability) {
    case GL_LIGHTING: return 0;
    case GL_FOG: return 1;
    case GL_DEPTH_TEST: return 2;
    case GL_SCISSOR_TEST: return 3;
    case GL_POLYGON_OFFSET_FILL: return 4;
    case GL_STENCIL_TEST: return 5;
    default: return -1;
  }
}

}  // namespace

void OGLRenderer::ForgetCapabilities() {
  // Sent while the record still says how to put the state back.
  ReleaseHeldClear();
  unitSwitches_ = UnknownSwitches();
  contextSwitches_.fill(kUnknownSwitch);
  depthWrites_ = kUnknownSwitch;
  depthFunction_ = kUnknownDepthFunction;
  // Whoever set what the record no longer knows may have drawn as well.
  depthAtClear_ = false;
}

void OGLRenderer::SetCapability(std::uint32_t capability, bool on) {
  EnableCapability(capability, on);
  const std::int8_t value = on ? 1 : 0;
  if (const int place = ContextSwitchOf(capability); place >= 0) {
    contextSwitches_[static_cast<std::size_t>(place)] = value;
  } else if (const int unitPlace = UnitSwitchOf(capability); unitPlace >= 0) {
    unitSwitches_[static_cast<std::size_t>(activeUnit_)][static_cast<std::size_t>(unitPlace)] = value;
  }
}

bool OGLRenderer::IsCapabilityOn(std::uint32_t capability, std::int32_t unit) const {
  std::int8_t* value = nullptr;
  if (const int place = ContextSwitchOf(capability); place >= 0) {
    value = &contextSwitches_[static_cast<std::size_t>(place)];
  } else if (const int unitPlace = UnitSwitchOf(capability);
             unitPlace >= 0 && unit >= 0 && unit < static_cast<std::int32_t>(kTextureSlots)) {
    value = &unitSwitches_[static_cast<std::size_t>(unit)][static_cast<std::size_t>(unitPlace)];
  }
  if (value && *value != kUnknownSwitch) return *value != 0;
  // Not known: asked on the unit it belongs to, the active one put back.
  const bool other = value && unit != activeUnit_ && multitexture_ && UnitSwitchOf(capability) >= 0;
  const auto& entry = GetExtensionEntryPoints();
  if (other) entry.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
  const bool on = glIsEnabled(capability) == GL_TRUE;
  if (other) entry.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(activeUnit_));
  if (value) *value = on ? 1 : 0;
  return on;
}

bool OGLRenderer::GeneratesTextureCoordinates() const {
  return IsCapabilityOn(GL_TEXTURE_GEN_S) || IsCapabilityOn(GL_TEXTURE_GEN_T) || IsCapabilityOn(GL_TEXTURE_GEN_R) ||
         IsCapabilityOn(GL_TEXTURE_GEN_Q);
}

TextureOGL* OGLRenderer::TextureInPlace() const {
  auto* texture = dynamic_cast<TextureOGL*>(textures_[0].Get());
  return texture && BoundTexture2D() == texture->GetTextureId() ? texture : nullptr;
}

bool OGLRenderer::OnlyUnitZeroTextures() const {
  if (!multitexture_) return true;
  for (std::int32_t unit = 1; unit < unitCount_ && unit < static_cast<std::int32_t>(kTextureSlots); ++unit) {
    if (IsCapabilityOn(GL_TEXTURE_1D, unit) || IsCapabilityOn(GL_TEXTURE_2D, unit)) return false;
  }
  return true;
}

}  // namespace Renderer
