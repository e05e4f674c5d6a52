/*
 * Builds, releases and resets the quad context handed to the render queue.
 */
#include "engine/Engine_ScreenObject.h"

namespace Engine {

TextRenderContext::TextRenderContext() = default;

TextRenderContext::~TextRenderContext() {
  texture.Reset();
  effect.Reset();
}

void TextRenderContext::Reset() {
  static constexpr std::uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) indices[i] = kQuad[i];
  // Without an effect IsReady is false, so a reset context needs a new one before a queue keeps it
  // as a screen object.
  effect.Reset();
  texture.Reset();
  depth = 0.0f;
  for (auto& corner : corners) corner = Math::Vector3D();
  for (auto& coordinate : texCoords) coordinate = Math::Vector2D(0.0f, 0.0f);
  color = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
  visible = 1;
  primitiveType = 4;
  worldMatrix.SetIdentity();
  textureMatrix.SetIdentity();
}

}  // namespace Engine
