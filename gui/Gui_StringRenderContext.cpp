/*
 * Clear drops only the geometry, while Reset also lets go of the effect and texture, sets both
 * matrices to identity and returns colour, depth and visibility to their initial values.
 */
#include "gui/Gui_StringRenderContext.h"

namespace Engine {

StringRenderContext::StringRenderContext() = default;
StringRenderContext::~StringRenderContext() = default;

void StringRenderContext::Clear() {
  positions.clear();
  texCoords.clear();
  indices.clear();
}

void StringRenderContext::Reset() {
  indices.clear();
  effect.Reset();
  texture.Reset();
  depth = 0.0f;
  worldMatrix.SetIdentity();
  textureMatrix.SetIdentity();
  positions.clear();
  texCoords.clear();
  color = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
  visible = 1;
}

}  // namespace Engine
