/*
 * Has no setters: the public members are filled directly, and the ScreenObject getters hand them
 * on for drawing. The array getters return pointers into the vectors, so a pointer taken earlier
 * must not be used after the vectors have grown or been emptied.
 */
#pragma once
// The screen object that carries one laid-out string to the render queue:
// four corners, four texture coordinates and six indices per drawn
// character, one effect, one texture, one colour and one depth.

#include <cstdint>
#include <vector>

#include "core/Core_Memory.h"
#include "engine/Engine_ScreenObject.h"

namespace Engine {

class StringRenderContext : public ScreenObject {
public:
  StringRenderContext();
  ~StringRenderContext() override;

  std::uint32_t GetType() const override { return 1; }
  Core::SmartPtr<Renderer::Effect> GetEffect() const override { return effect; }
  Core::SmartPtr<Renderer::ITexture> GetTexture() const override { return texture; }
  const Math::Matrix4x4* GetWorldMatrix() const override { return &worldMatrix; }
  const Math::Matrix4x4* GetTextureMatrix() const override { return &textureMatrix; }
  // An empty array answers null, because data() of an empty vector need not be null.
  const Math::Vector3D* GetVertices() const override { return positions.empty() ? nullptr : positions.data(); }
  const Math::Vector2D* GetTexCoords() const override { return texCoords.empty() ? nullptr : texCoords.data(); }
  Math::Color GetColor() const override { return color; }
  const std::uint16_t* GetIndices() const override { return indices.empty() ? nullptr : indices.data(); }
  std::uint32_t GetIndexCount() const override { return static_cast<std::uint32_t>(indices.size()); }
  float GetDepth() const override { return depth; }
  void Reset() override;
  bool IsVisible() const override { return visible != 0; }
  // The arrays are not tested, so an empty string with an effect and a texture is ready, with an
  // index count of 0.
  bool IsReady() const override { return effect && texture; }
  void PreRender() override {}
  std::uint32_t GetPrimitiveType() const override { return 4; }

  // Empties the three arrays.
  void Clear();

  Core::SmartPtr<Renderer::Effect> effect;
  Core::SmartPtr<Renderer::ITexture> texture;
  Math::Matrix4x4 worldMatrix;
  Math::Matrix4x4 textureMatrix;
  std::vector<Math::Vector3D, Core::PoolAllocator<Math::Vector3D>> positions;
  std::vector<Math::Vector2D, Core::PoolAllocator<Math::Vector2D>> texCoords;
  Math::Color color{0.0f, 0.0f, 0.0f, 1.0f};
  // Sixteen-bit indices reach corners 0 to 65535, which at four corners per character is enough
  // for 16384 characters.
  std::vector<std::uint16_t, Core::PoolAllocator<std::uint16_t>> indices;
  float depth = 0.0f;
  std::uint8_t visible = 1;
};

}  // namespace Engine
