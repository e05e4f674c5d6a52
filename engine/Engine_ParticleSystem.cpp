/*
 * Turns an array of particle records into camera-facing quads and queues them as one blended draw.
 * The constructor sizes the mesh once, six vertices per particle, and each draw overwrites
 * positions and colours in place from whatever the owner last wrote to the records. Update runs
 * only the callback: controllers are not run and no box is merged into the parent, whose
 * transformation is read at draw time instead.
 */
#include "engine/Engine_ParticleSystem.h"

#include "engine/Engine_RenderItem.h"
#include "engine/Engine_RenderQueue.h"

namespace Engine {

ParticleSystem::ParticleSystem(Core::SmartPtr<Renderer::ITexture> texture, std::uint32_t maximumCount)
    : texture_(std::move(texture)), particles_(maximumCount) {
  if (texture_) {
    textureWidth_ = static_cast<float>(texture_->GetWidth());
    textureHeight_ = static_cast<float>(texture_->GetHeight());
  }
  const std::uint64_t vertexCount = 6ull * maximumCount;
  mesh_ = HVX_NEW Mesh();
  MeshGroup group;
  group.first = 0;
  // The range is inclusive: 10 particles give 60 vertices and a last of 59. An empty system keeps
  // 0, since 0 - 1 would wrap.
  group.last = vertexCount ? static_cast<std::uint32_t>(vertexCount - 1) : 0;
  group.reserved = -1;
  // Puts the item in the queue's sorted list: it is submitted without an effect, so this flag
  // alone decides.
  group.transparent = true;
  mesh_->AddGroup(group);
  mesh_->ReservePositions(static_cast<std::uint32_t>(vertexCount));
  mesh_->ReserveColors(static_cast<std::uint32_t>(vertexCount));
  mesh_->ReserveTexCoords(static_cast<std::uint32_t>(vertexCount));
  static const Math::Vector2D kCorners[6] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f},
                                             {1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
  for (std::uint32_t i = 0; i < maximumCount; ++i) {
    for (std::uint32_t k = 0; k < 6; ++k) {
      mesh_->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
      mesh_->AddColor(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
      mesh_->AddIndex(6 * i + k);
      mesh_->AddTexCoord(kCorners[k]);
    }
  }
}

// The mesh is cloned because each system rewrites its own vertices when drawn; the texture is
// shared.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Node(other),
      texture_(other.texture_),
      particles_(other.particles_),
      mesh_(other.mesh_ ? static_cast<Mesh*>(other.mesh_->Clone()) : nullptr),
      sourceBlend_(other.sourceBlend_),
      destinationBlend_(other.destinationBlend_),
      textureWidth_(other.textureWidth_),
      textureHeight_(other.textureHeight_),
      useLocalCoordinates_(other.useLocalCoordinates_) {}

ParticleSystem::~ParticleSystem() = default;

Core::Object* ParticleSystem::Clone() const { return HVX_NEW ParticleSystem(*this); }

void ParticleSystem::Update(float time) { RunUpdateCallback(time); }

void ParticleSystem::Render(const Math::Frustum& frustum) {
  (void)frustum;
  RenderSelf();
}

void ParticleSystem::RenderTree() { RenderSelf(); }

void ParticleSystem::SetBoundingSize(float size) {
  Math::BoundingBox box;
  // A size of 100 spans -50 to 50 in x and y, with z from -1 to 0.
  box.SetExtents(Math::Vector3D(-size / 2, -size / 2, -1.0f), Math::Vector3D(size / 2, size / 2, 0.0f));
  boundingVolume_.SetBox(box);
}

void ParticleSystem::GetWorldBoundingVolume(Math::BoundingBox& out) {
  Math::Matrix4x4 parent;
  if (parent_) {
    parent_->GetTransformation(parent);
  } else {
    parent = transformation_;
  }
  boundingVolume_.Transform(parent);
  out = boundingVolume_.GetBox();
}

void ParticleSystem::BuildQuads(const Math::Matrix4x4& viewMatrix) {
  // The camera's rotation alone: the inverse view's upper-left 3 x 3 block.
  Math::Matrix4x4 inverseView = viewMatrix;
  inverseView.Invert();
  Math::Matrix4x4 billboard;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) billboard[4 * column + row] = inverseView[4 * column + row];
  }
  for (std::uint32_t i = 0; i < particles_.size(); ++i) {
    const Particle& p = particles_[i];
    Math::Matrix4x4 spin;
    Math::MakeRotationMatrixZ(spin, p.angle);
    // Applied right to left: spin the quad in its own plane, turn it to the camera, then move it
    // to the particle's position.
    const Math::Matrix4x4 m = Math::TranslationMatrix(p.x, p.y, p.z) * billboard * spin;
    // A texture 64 wide at scaleX 0.5 gives hw = 16, a quad 32 units wide. Without a texture the
    // width is 0 and nothing shows.
    const float hw = textureWidth_ * 0.5f * p.scaleX;
    const float hh = 0.5f * textureHeight_ * p.scaleY;
    // The corner order must match kCorners in the constructor, which fixed the texture coordinates
    // once.
    const Math::Vector3D corners[6] = {{-hw, -hh, 0.0f}, {hw, -hh, 0.0f}, {hw, hh, 0.0f},
                                       {hw, hh, 0.0f},   {-hw, hh, 0.0f}, {-hw, -hh, 0.0f}};
    const Math::Color color(p.r, p.g, p.b, p.a);
    for (std::uint32_t k = 0; k < 6; ++k) {
      mesh_->SetPosition(6 * i + k, m * corners[k]);
      mesh_->SetColor(6 * i + k, color);
    }
  }
}

// With a parent moved by (10, 20, 5) and not rotated or scaled, a particle at (1, 2, 0) is drawn
// at (11, 22, 5) in local mode and at (1, 2, 5) otherwise.
Math::Matrix4x4 ParticleSystem::GetItemMatrix() const {
  const Math::Matrix4x4& parent = ParentTransformation();
  if (useLocalCoordinates_) return parent;
  // World positions: keep only the layer's depth.
  return Math::TranslationMatrix(0.0f, 0.0f, parent[14]);
}

void ParticleSystem::RenderSelf() {
  if (!visible) return;
  RenderQueue* queue = RenderQueue::GetCurrent();
  if (!queue) return;
  const Math::Matrix4x4& parent = ParentTransformation();
  if (!hudObject) {
    boundingVolume_.Transform(parent);
    if (IsCulled(boundingVolume_.GetBox())) return;
  }
  Math::Matrix4x4 view;
  Renderer::IRenderer* renderer = queue->GetRenderer();
  // Holds a counted reference to the fallback renderer, so the raw pointer taken from it stays
  // valid through the view matrix call.
  const Core::SmartPtr<Renderer::IRenderer> global = renderer ? nullptr : Renderer::GetRenderer();
  if (!renderer) renderer = global.Get();
  if (renderer) renderer->GetViewMatrix(view);
  BuildQuads(view);

  RenderItem item;
  // The item shares this mesh, so building the quads again before the queue has drawn changes the
  // queued ones too.
  item.mesh = mesh_;
  item.texture = texture_;
  item.overlay = hudObject;
  // Makes the queue supply its particle effect; without it an item with no effect would be
  // dropped.
  item.ownBlend = 1;
  item.sourceBlend = sourceBlend_;
  item.destinationBlend = destinationBlend_;
  item.groupIndex = 0;
  item.primitiveType = Renderer::kTriangles;
  item.worldMatrix = GetItemMatrix();
  queue->Submit(item);
}

}  // namespace Engine
