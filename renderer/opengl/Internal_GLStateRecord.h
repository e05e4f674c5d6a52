#pragma once
// What the OpenGL context has of the state the renderer's draws look at:
// each texture unit's 2-D binding, texture environment and texturing and
// coordinate switches, the context's lighting, fog, depth, scissor, offset
// and stencil switches, the depth writes and function, the scissor box, and
// how far the depth buffer is still as its last clear left it. Every change
// of these goes through the record (textures bind through it too), so it
// always knows: a draw never asks OpenGL, which makes a software driver
// finish its queue first.

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include "pal/PAL_LogicalView.h"

namespace Renderer {

class GLStateRecord {
public:
  static constexpr std::uint32_t kUnits = 32;

  // The record of the context current now, which textures bind through
  // (null when no renderer holds one: the call goes to OpenGL alone).
  static GLStateRecord* Current();
  void MakeCurrent();
  // No longer current, if it was.
  void Release();

  // A fresh context's values: every switch off on every unit, no texture
  // bound, modulate, depth writes on and the less test, every stencil bit
  // written, unit 0 active, the given scissor box and every depth at the clear of 1.
  void Reset(const PAL::ViewRect& scissorBox);

  // The unit OpenGL has active (sent only with multitexture).
  void SelectUnit(std::uint32_t unit);
  std::uint32_t ActiveUnit() const { return active_; }
  void BindTexture(GLenum target, std::uint32_t name);
  std::uint32_t BoundTexture2D() const { return units_[active_].bound2D; }
  // A texture name deleted: every unit that had it bound has none.
  void NoteDeleted(std::uint32_t name);
  void SetEnvironment(GLint mode);
  GLint Environment() const { return units_[active_].environment; }

  // Turns a capability on or off (on the active unit for unit ones).
  void Enable(GLenum capability, bool on);
  // Whether one of the capabilities named above is on, for the given unit
  // (unit capabilities) or the context. Others are not kept: false.
  bool IsOn(GLenum capability) const { return IsOn(capability, active_); }
  bool IsOn(GLenum capability, std::uint32_t unit) const;

  void SetDepthWrites(bool on);
  bool DepthWrites() const { return depthWrites_; }
  void SetDepthFunction(GLenum function);
  GLenum DepthFunction() const { return depthFunction_; }
  // glScissor with the box noted.
  void SetScissorBox(const PAL::ViewRect& box);
  const PAL::ViewRect& ScissorBox() const { return scissorBox_; }
  // glStencilMask with the mask noted.
  void SetStencilWriteMask(std::uint32_t mask);
  std::uint32_t StencilWriteMask() const { return stencilWriteMask_; }

  // A clear of the depth buffer to depth, as glClear carries it out (the
  // write mask and scissor box in place).
  void NoteDepthClear(float depth);
  // The buffer no longer known to hold the clear's depth (a draw may have
  // written it, or it may be a new one).
  void EndDepthAtClear() { depthAtClear_ = false; }
  bool DepthAtClear() const { return depthAtClear_; }
  float ClearedDepth() const { return clearedDepth_; }
  // Whether a triangle drawn now into viewport could only make fragments
  // where the last clear reached.
  bool FragmentsWithinClear(const PAL::ViewRect& viewport) const;

private:
  struct Unit {
    std::uint32_t bound2D = 0;
    GLint environment = GL_MODULATE;
    // 1-D and 2-D texturing, the generators of s, t, r and q.
    std::array<bool, 6> switches{};
  };
  std::array<Unit, kUnits> units_{};
  std::uint32_t active_ = 0;
  // Lighting, fog, the depth and scissor tests, filled triangles' depth
  // offset, the stencil test.
  std::array<bool, 6> switches_{};
  bool depthWrites_ = true;
  GLenum depthFunction_ = GL_LESS;
  PAL::ViewRect scissorBox_;
  std::uint32_t stencilWriteMask_ = 0xFFFFFFFFu;
  // Whether every depth in clearedBox_ (the whole buffer when
  // clearedWhole_) is still clearedDepth_.
  bool depthAtClear_ = false;
  bool clearedWhole_ = false;
  PAL::ViewRect clearedBox_;
  float clearedDepth_ = 1.0f;
};

// Binds a texture's name to the 2-D target of the active unit, through the
// current record when there is one.
void BindTexture2D(std::uint32_t name);
// Deletes a texture name, the current record told.
void DeleteTextureName(std::uint32_t name);

// Whether every pixel of inner lies in outer (an empty inner always does).
bool ViewRectWithin(const PAL::ViewRect& inner, const PAL::ViewRect& outer);

}  // namespace Renderer
