#pragma once
// The self-contained draw record every drawing node fills and submits to the
// current render queue. A plain value: copies share the counted effect, mesh
// and texture.

#include <cstdint>
#include <utility>

#include "core/Core_Object.h"
#include "engine/Engine_Mesh.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

struct RenderItem {
  RenderItem() = default;
  // A sprite's item: the quad (and its one group) drawn with the effect,
  // the texture and the colour, filed in the overlay list when overlay.
  // Every drawn sprite makes one each frame, where the queue keeps it.
  RenderItem(const Math::Matrix4x4& world, const Math::Matrix4x4& texturing, const Math::Color& tint,
             const Core::SmartPtr<Renderer::Effect>& spriteEffect, const Core::SmartPtr<Mesh>& quad,
             Core::SmartPtr<Renderer::ITexture> spriteTexture, bool inOverlay)
      : worldMatrix(world),
        textureMatrix(texturing),
        color(tint),
        effect(spriteEffect),
        mesh(quad),
        texture(std::move(spriteTexture)),
        groupIndex(0),
        spriteQuad(1),
        overlay(inOverlay ? 1 : 0) {}

  Math::Matrix4x4 worldMatrix;    // object to world, used while drawing
  Math::Matrix4x4 textureMatrix;  // texture unit 0 (mesh items)
  Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Core::SmartPtr<Renderer::Effect> effect;
  Core::SmartPtr<Mesh> mesh;  // none for point and line items
  Core::SmartPtr<Renderer::ITexture> texture;  // for spriteQuad and ownBlend items
  std::uint32_t primitiveType = Renderer::kTriangles;
  // Positions of a mesh-less point or line item, not owned: they must stay
  // valid until the queue has drawn and cleared.
  const Math::Vector3D* vertices = nullptr;
  float depth = 0.0f;  // written by the queue when it sorts
  std::int32_t groupIndex = -1;
  std::uint32_t vertexCount = 0;
  std::uint32_t sourceBlend = Renderer::kBlendSourceAlpha;
  std::uint32_t destinationBlend = Renderer::kBlendOneMinusSourceAlpha;
  std::uint8_t spriteQuad = 0;  // draw the queue's unit quad with its sprite effect and this texture
  std::uint8_t overlay = 0;     // pixel space over the whole window, last viewport only
  std::uint8_t ownBlend = 0;    // drawn through the queue's particle effect with these factors
};

}  // namespace Engine
