#pragma once
// One switch for the OpenGL capabilities the renderer's parts turn on and off.

#include <GL/gl.h>

namespace Renderer {

inline void EnableCapability(GLenum capability, bool enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace Renderer
