#pragma once
// Things drawn in screen space outside the node tree (the GUI's contexts,
// viewport backgrounds): each hands the render queue ready-made arrays, a
// colour, matrices, a depth and the effect and texture to draw with.

#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

class ScreenObject : public Core::Object {
public:
  virtual std::uint32_t GetType() const = 0;
  virtual Core::SmartPtr<Renderer::Effect> GetEffect() const = 0;
  virtual Core::SmartPtr<Renderer::ITexture> GetTexture() const = 0;
  virtual const Math::Matrix4x4* GetWorldMatrix() const = 0;
  virtual const Math::Matrix4x4* GetTextureMatrix() const = 0;
  virtual const Math::Vector3D* GetVertices() const = 0;
  virtual const Math::Vector2D* GetTexCoords() const = 0;
  virtual Math::Color GetColor() const = 0;
  virtual const std::uint16_t* GetIndices() const = 0;
  virtual std::uint32_t GetIndexCount() const = 0;
  virtual float GetDepth() const = 0;
  virtual void Reset() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsReady() const = 0;
  virtual void PreRender() = 0;
  virtual std::uint32_t GetPrimitiveType() const = 0;
};

// A textured quad of four corners. Also a value type: the render queue keeps
// copies of the contexts viewports hand it, so a context may live inside
// another object or on the stack (never give such a one to a counted
// reference).
class TextRenderContext : public ScreenObject {
public:
  TextRenderContext();
  TextRenderContext(const TextRenderContext& other) = default;
  TextRenderContext& operator=(const TextRenderContext& other) = default;
  ~TextRenderContext() override;

  std::uint32_t GetType() const override { return 0; }
  Core::SmartPtr<Renderer::Effect> GetEffect() const override { return effect; }
  Core::SmartPtr<Renderer::ITexture> GetTexture() const override { return texture; }
  const Math::Matrix4x4* GetWorldMatrix() const override { return &worldMatrix; }
  const Math::Matrix4x4* GetTextureMatrix() const override { return &textureMatrix; }
  const Math::Vector3D* GetVertices() const override { return corners; }
  const Math::Vector2D* GetTexCoords() const override { return texCoords; }
  Math::Color GetColor() const override { return color; }
  const std::uint16_t* GetIndices() const override { return indices; }
  std::uint32_t GetIndexCount() const override { return 6; }
  float GetDepth() const override { return depth; }
  void Reset() override;
  bool IsVisible() const override { return visible != 0; }
  bool IsReady() const override { return static_cast<bool>(effect); }
  void PreRender() override {}
  std::uint32_t GetPrimitiveType() const override { return primitiveType; }

  Core::SmartPtr<Renderer::Effect> effect;
  Core::SmartPtr<Renderer::ITexture> texture;
  Math::Matrix4x4 worldMatrix;
  Math::Matrix4x4 textureMatrix;
  Math::Vector3D corners[4];
  Math::Vector2D texCoords[4];
  Math::Color color{0.0f, 0.0f, 0.0f, 1.0f};
  std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  float depth = 0.0f;
  std::uint8_t visible = 1;
  std::uint32_t primitiveType = 4;
};

}  // namespace Engine
