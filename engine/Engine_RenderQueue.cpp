/*
 * Collects a viewport's draw records into lists by how they must be drawn: opaque, sorted,
 * overlay, backgrounds and screen objects. Constructing a queue makes it the current one, which
 * nodes fetch to submit to, and creates the effects and unit quad that its items share. Submit
 * files or silently drops each item, and Clear empties the lists between viewports, holding
 * overlays until the last.
 */
#include "engine/Engine_RenderQueue.h"

#include <utility>

#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "renderer/Renderer_BuiltInEffects.h"

namespace Engine {

namespace {
// Not owned. The newest queue takes over, and destroying an older one leaves it in place;
// destroying the newest leaves null, not the queue before it.
RenderQueue* currentQueue = nullptr;

// One unit wide and centred on the origin, so a world matrix that scales by 64 draws a sprite 64
// wide around its position.
Core::SmartPtr<Mesh> CreateUnitQuad() {
  Core::SmartPtr<Mesh> quad = HVX_NEW Mesh();
  const Math::Vector3D positions[6] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f},
                                       {0.5f, 0.5f, 0.0f},   {-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}};
  const Math::Vector2D coordinates[6] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f},
                                         {1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
  for (int i = 0; i < 6; ++i) {
    quad->AddPosition(positions[i]);
    quad->AddTexCoord(coordinates[i]);
    quad->AddIndex(static_cast<std::uint32_t>(i));
  }
  quad->AddGroup(MeshGroup{0, 5, -1, true});
  quad->SetPrimitiveType(Renderer::kTriangles);
  return quad;
}

}  // namespace

RenderQueue* RenderQueue::GetCurrent() { return currentQueue; }

RenderQueue::RenderQueue() {
  currentQueue = this;
  lineEffect_ = Renderer::CreateLineEffect();
  pointEffect_ = Renderer::CreatePointEffect();
  spriteEffect_ = Renderer::CreateSpriteEffect();
  backgroundEffect_ = Renderer::CreateBackgroundEffect();
  particleEffect_ = Renderer::CreateParticleEffect();
  unitQuad_ = CreateUnitQuad();
}

RenderQueue::~RenderQueue() {
  if (currentQueue == this) currentQueue = nullptr;
  unitQuad_.Reset();
  particleEffect_.Reset();
  backgroundEffect_.Reset();
  spriteEffect_.Reset();
  pointEffect_.Reset();
  lineEffect_.Reset();
  opaque_.clear();
  overlay_.clear();
  sorted_.clear();
  screenObjects_.clear();
  backgrounds_.clear();
  camera_.Reset();
}

void RenderQueue::SetCamera(Core::SmartPtr<Camera> camera) { camera_ = std::move(camera); }

Core::SmartPtr<Camera> RenderQueue::GetCamera() const { return camera_; }

bool RenderQueue::IsLastViewport() {
  const SceneGraph* sceneGraph = SceneGraph::GetCurrent();
  if (!sceneGraph) return false;
  const std::uint32_t count = sceneGraph->GetViewportCount();
  // The zero test comes first because count - 1 would wrap. With three viewports only index 2 is
  // the last.
  return count != 0 && sceneGraph->GetViewportIndex() == count - 1;
}

void RenderQueue::Submit(const RenderItem& item) {
  if (item.spriteQuad) {
    NewSpriteItem(item.overlay != 0, &item);
    return;
  }
  if (item.overlay) {
    if (!IsLastViewport()) return;
    // Relies on the order of the primitive types: values up to kLines pass without an effect.
    if (!item.ownBlend && !item.effect && item.primitiveType > Renderer::kLines) return;  // nothing to draw it with
    overlay_.push_back(item);
    if (item.ownBlend) overlay_.back().effect = particleEffect_;
    return;
  }
  if (item.mesh) {
    if (!item.ownBlend && !item.effect) return;  // nothing to draw it with
    // The list follows the effect the item came with, before a particle
    // effect takes its place.
    const MeshGroup* group = item.mesh->GetGroup(item.groupIndex);
    // Either source is enough: a particle item arrives with no effect but a transparent group, so
    // it is sorted. When no group is found, the effect alone decides.
    const bool blended = (item.effect && item.effect->blended) || (group && group->transparent);
    std::vector<RenderItem>& list = blended ? sorted_ : opaque_;
    list.push_back(item);
    if (item.ownBlend) list.back().effect = particleEffect_;
    return;
  }
  if (item.primitiveType == Renderer::kPoints || item.primitiveType == Renderer::kLines) {
    // Only the pointer to the vertices is stored, so an empty item is refused here and the
    // caller's array must outlive the drawing.
    if (item.vertices && item.vertexCount != 0) sorted_.push_back(item);
  }
}

void RenderQueue::SubmitSprite(bool overlay, Core::SmartPtr<Renderer::ITexture> texture,
                               const Math::Color& color, const Math::Matrix4x4& world,
                               const Math::Matrix4x4& textureMatrix) {
  // Made in place, whole: no default matrices to write over.
  if (overlay && !IsLastViewport()) return;
  std::vector<RenderItem>& list = overlay ? overlay_ : sorted_;
  list.emplace_back(world, textureMatrix, color, spriteEffect_, unitQuad_, std::move(texture), overlay);
}

// Copies the given item or starts a default one, then forces the sprite effect and unit quad over
// whatever it held. The pointer returned is into the list, so it is good only until that list next
// grows or is cleared; it is null for an overlay outside the last viewport.
RenderItem* RenderQueue::NewSpriteItem(bool overlay, const RenderItem* from) {
  if (overlay && !IsLastViewport()) return nullptr;
  std::vector<RenderItem>& list = overlay ? overlay_ : sorted_;
  RenderItem& item = from ? list.emplace_back(*from) : list.emplace_back();
  item.spriteQuad = 1;
  item.overlay = overlay ? 1 : 0;
  item.effect = spriteEffect_;
  item.mesh = unitQuad_;
  item.groupIndex = 0;  // the quad's one group
  return &item;
}

void RenderQueue::AddBackground(const TextRenderContext& context) {
  if (!context.texture) return;
  backgrounds_.push_back(context);
  // Set on the stored copy, so the caller's context keeps its own effect.
  backgrounds_.back().effect = backgroundEffect_;
}

void RenderQueue::AddScreenObject(Core::SmartPtr<ScreenObject> object) {
  // Readiness is checked only on adding. Refusing null here lets CompareScreenObjects dereference
  // without a test.
  if (object && object->IsReady()) screenObjects_.push_back(std::move(object));
}

void RenderQueue::Clear() {
  opaque_.clear();
  sorted_.clear();
  backgrounds_.clear();
  // Must run while the viewport index still names the last viewport, or the overlays stay queued.
  // Screen objects are not touched.
  if (IsLastViewport()) overlay_.clear();
}

bool RenderQueue::CompareScreenObjects(const Core::SmartPtr<ScreenObject>& a, const Core::SmartPtr<ScreenObject>& b) {
  // Smaller depths come first. The strict comparison gives false for equal depths, as the standard
  // sorting functions require.
  return a->GetDepth() < b->GetDepth();
}

}  // namespace Engine
