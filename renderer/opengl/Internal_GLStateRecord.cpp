/*
 * Passes state changes on to OpenGL and keeps a copy of the values that draws and clears ask
 * about. The setters call OpenGL first and then store; per-unit values go to the slot of active_,
 * so SelectUnit has to come before a change meant for another unit. A file-level pointer names the
 * record that the free functions BindTexture2D and DeleteTextureName go through. Reset and the
 * Note methods touch only the copy, so they must match what the context really holds.
 */
#include "renderer/opengl/Internal_GLStateRecord.h"

#include <algorithm>

#include "renderer/opengl/Internal_OGLCapability.h"
#include "renderer/opengl/Renderer_Extensions.h"

namespace Renderer {

namespace {

GLStateRecord* current = nullptr;

// The place of a unit capability among a unit's switches, or -1.
int UnitSwitchOf(GLenum capability) {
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

// The place of a context capability among the context's switches, or -1.
int ContextSwitchOf(GLenum capability) {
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

GLStateRecord* GLStateRecord::Current() { return current; }

void GLStateRecord::MakeCurrent() { current = this; }

void GLStateRecord::Release() {
  if (current == this) current = nullptr;
}

void GLStateRecord::Reset(const PAL::ViewRect& scissorBox) {
  units_.fill(Unit{});
  active_ = 0;
  switches_.fill(false);
  depthWrites_ = true;
  depthFunction_ = GL_LESS;
  scissorBox_ = scissorBox;
  stencilWriteMask_ = 0xFFFFFFFFu;
  // Has to come last: NoteDepthClear reads the depth writes, the scissor switch and the scissor
  // box set above. With the test off it marks the whole buffer as cleared to 1.
  NoteDepthClear(1.0f);
}

void GLStateRecord::SelectUnit(std::uint32_t unit) {
  // Asking for unit 40 selects 31, in the copy and in OpenGL alike, which keeps units_[active_]
  // inside the array.
  active_ = std::min(unit, kUnits - 1);
  GetExtensionEntryPoints().glActiveTextureARB(GL_TEXTURE0_ARB + active_);
}

void GLStateRecord::BindTexture(GLenum target, std::uint32_t name) {
  glBindTexture(target, name);
  if (target == GL_TEXTURE_2D) units_[active_].bound2D = name;
}

void GLStateRecord::NoteDeleted(std::uint32_t name) {
  // Name 0 stands for no texture. Other names must be wiped, because OpenGL may give a deleted
  // name to a new texture, and a stale entry would then pass for its binding.
  if (name == 0) return;
  for (Unit& unit : units_) {
    if (unit.bound2D == name) unit.bound2D = 0;
  }
}

void GLStateRecord::SetEnvironment(GLint mode) {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
  units_[active_].environment = mode;
}

void GLStateRecord::Enable(GLenum capability, bool on) {
  EnableCapability(capability, on);
  if (const int place = ContextSwitchOf(capability); place >= 0) {
    switches_[static_cast<std::size_t>(place)] = on;
  } else if (const int unitPlace = UnitSwitchOf(capability); unitPlace >= 0) {
    units_[active_].switches[static_cast<std::size_t>(unitPlace)] = on;
  }
}

bool GLStateRecord::IsOn(GLenum capability, std::uint32_t unit) const {
  if (const int place = ContextSwitchOf(capability); place >= 0) return switches_[static_cast<std::size_t>(place)];
  const int place = UnitSwitchOf(capability);
  // The tests run left to right, so a capability without a place (-1) or a unit past the last
  // never indexes the arrays.
  return place >= 0 && unit < kUnits && units_[unit].switches[static_cast<std::size_t>(place)];
}

void GLStateRecord::SetDepthWrites(bool on) {
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  depthWrites_ = on;
}

void GLStateRecord::SetDepthFunction(GLenum function) {
  glDepthFunc(function);
  depthFunction_ = function;
}

void GLStateRecord::SetScissorBox(const PAL::ViewRect& box) {
  glScissor(box.x, box.y, box.width, box.height);
  scissorBox_ = box;
}

void GLStateRecord::SetStencilWriteMask(std::uint32_t mask) {
  glStencilMask(mask);
  stencilWriteMask_ = mask;
}

void GLStateRecord::NoteDepthClear(float depth) {
  // glClear leaves depth alone under a write mask that is off, and outside
  // the scissor box; it clamps the value.
  depthAtClear_ = depthWrites_;
  clearedWhole_ = !IsOn(GL_SCISSOR_TEST);
  clearedBox_ = scissorBox_;
  clearedDepth_ = std::clamp(depth, 0.0f, 1.0f);
}

bool GLStateRecord::FragmentsWithinClear(const PAL::ViewRect& viewport) const {
  // A triangle's fragments lie in the viewport, and in the scissor box
  // when the test is on (unlike a wide point's or line's).
  if (clearedWhole_ || ViewRectWithin(viewport, clearedBox_)) return true;
  return IsOn(GL_SCISSOR_TEST) && ViewRectWithin(scissorBox_, clearedBox_);
}

bool ViewRectWithin(const PAL::ViewRect& inner, const PAL::ViewRect& outer) {
  if (inner.width <= 0 || inner.height <= 0) return true;  // no pixel at all
  // Right and top edges are exclusive: width 640 from x 0 fits an outer box 640 wide, while the
  // same width from x 1 reaches 641 and does not.
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

void BindTexture2D(std::uint32_t name) {
  if (GLStateRecord* record = GLStateRecord::Current()) {
    record->BindTexture(GL_TEXTURE_2D, name);
  } else {
    glBindTexture(GL_TEXTURE_2D, name);
  }
}

void DeleteTextureName(std::uint32_t name) {
  const GLuint deleted = name;
  glDeleteTextures(1, &deleted);
  // A deleted name bound anywhere leaves 0 there.
  if (GLStateRecord* record = GLStateRecord::Current()) record->NoteDeleted(name);
}

}  // namespace Renderer
