#pragma once
// The scene-graph leaf that draws a fixed array of particles as
// camera-facing textured quads in one render item. It does not simulate:
// its owner writes every particle record in place each frame.

#include <cstdint>
#include <vector>

#include "engine/Engine_Mesh.h"
#include "engine/Engine_Node.h"
#include "math/Math_BoundingBox.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

struct Particle {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float scaleX = 0.0f;
  float scaleY = 0.0f;
  float angle = 0.0f;  // degrees about the viewing axis
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

class ParticleSystem : public Node {
public:
  ParticleSystem(Core::SmartPtr<Renderer::ITexture> texture, std::uint32_t maximumCount);
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  Core::Object* Clone() const override;

  void Update(float time) override;
  void Render(const Math::Frustum& frustum) override;
  void RenderTree() override;
  void RenderSelf() override;

  // The array never changes size, so this address stays valid for the
  // node's life.
  Particle* GetParticles() { return particles_.data(); }
  std::uint32_t GetParticleCount() const { return static_cast<std::uint32_t>(particles_.size()); }
  void SetUseLocalCoordinates(bool local) { useLocalCoordinates_ = local; }
  bool GetUseLocalCoordinates() const { return useLocalCoordinates_ != 0; }
  void SetBlendFactors(std::uint32_t source, std::uint32_t destination) {
    sourceBlend_ = source;
    destinationBlend_ = destination;
  }
  std::uint32_t GetSourceBlend() const { return sourceBlend_; }
  std::uint32_t GetDestinationBlend() const { return destinationBlend_; }
  const Core::SmartPtr<Renderer::ITexture>& GetTexture() const { return texture_; }
  void SetBoundingSize(float size);
  void GetWorldBoundingVolume(Math::BoundingBox& out);
  Core::SmartPtr<Mesh> GetMesh() const { return mesh_; }

  // Writes the quads of every particle into the mesh for the given view
  // matrix (the rotation it carries is undone so the quads face the
  // camera).
  void BuildQuads(const Math::Matrix4x4& viewMatrix);
  // The world matrix the item is drawn with.
  Math::Matrix4x4 GetItemMatrix() const;

private:
  Core::SmartPtr<Renderer::ITexture> texture_;
  std::vector<Particle> particles_;
  Core::SmartPtr<Mesh> mesh_;
  std::uint32_t sourceBlend_ = 6;
  std::uint32_t destinationBlend_ = 7;
  float textureWidth_ = 0.0f;
  float textureHeight_ = 0.0f;
  std::uint8_t useLocalCoordinates_ = 1;
};

}  // namespace Engine
