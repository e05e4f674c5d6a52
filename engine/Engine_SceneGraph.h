#pragma once
// The root group of the node tree. It owns the render queue its nodes submit
// to, holds the renderer it draws through and keeps the frustum of the
// camera being rendered, against which drawing nodes cull themselves.
//
// The scene graph built (or updated) last is the current one, until it is
// destroyed.

#include <cstdint>

#include "engine/Engine_Camera.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_Viewport.h"
#include "math/Math_Frustum.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

class SceneGraph : public Group {
public:
  // The renderer is not counted: it must outlive the scene graph.
  explicit SceneGraph(Renderer::IRenderer* renderer);
  SceneGraph(const SceneGraph& other);
  ~SceneGraph() override;

  static SceneGraph* GetCurrent();

  Core::Object* Clone() const override;
  // Not streamed: a scene graph met in a stream (say, as a node's parent)
  // is written as an empty group, so the stream stays readable.
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  std::uint32_t GetNodeType() const override { return kNodeTypeSceneGraph; }
  void Update(float time) override;
  void RenderSelf() override;

  virtual void Idle() {}
  virtual void FlushQueue();
  virtual void UpdateScene(float time);

  void RenderViewport(Core::SmartPtr<Camera> camera, Core::SmartPtr<Viewport> viewport);
  void ClearBackBuffer(const Math::Color& color);

  const Math::Frustum& GetFrustum() const { return frustum_; }
  // The frustum's planes as the drawing nodes' quick culling test reads
  // them, made each time the frustum is set.
  const Math::FrustumLanes& GetFrustumLanes() const { return frustumLanes_; }
  Renderer::IRenderer* GetRenderer() const { return renderer_; }
  RenderQueue& GetRenderQueue() { return renderQueue_; }
  void SetViewportCount(std::uint32_t count) { viewportCount_ = count; }
  std::uint32_t GetViewportCount() const { return viewportCount_; }
  void SetViewportIndex(std::uint32_t index) { viewportIndex_ = index; }
  std::uint32_t GetViewportIndex() const { return viewportIndex_; }

private:
  Math::Frustum frustum_;
  Math::FrustumLanes frustumLanes_{frustum_};
  Renderer::IRenderer* renderer_;
  std::uint32_t viewportCount_ = 0;
  std::uint32_t viewportIndex_ = 0;
  Core::SmartPtr<Renderer::Effect> effect_;
  RenderQueue renderQueue_;
};

}  // namespace Engine
