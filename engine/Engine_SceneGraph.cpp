/*
 * Carries one scene through update and drawing. UpdateScene makes this graph the current one and
 * updates its children; RenderViewport then has the nodes file their items for one camera and
 * viewport, clears the buffers and flushes the queue to draw what was filed. The frustum kept here
 * is what the nodes cull against while they file.
 */
#include "engine/Engine_SceneGraph.h"

#include "renderer/Renderer_BuiltInEffects.h"

namespace Engine {

namespace {
SceneGraph* currentSceneGraph = nullptr;
}

SceneGraph* SceneGraph::GetCurrent() { return currentSceneGraph; }

SceneGraph::SceneGraph(Renderer::IRenderer* renderer) : renderer_(renderer) {
  renderQueue_.SetRenderer(renderer_);
  currentSceneGraph = this;
}

SceneGraph::SceneGraph(const SceneGraph& other)
    : Group(other),
      renderer_(other.renderer_),
      viewportCount_(other.viewportCount_),
      viewportIndex_(other.viewportIndex_),
      effect_(Renderer::CreateDefaultEffect()) {
  renderQueue_.SetRenderer(renderer_);
  // The children taken over from the other graph must name this one as their scene graph.
  for (auto& child : children_) child->SetSceneGraph(this);
  currentSceneGraph = this;
}

SceneGraph::~SceneGraph() {
  if (currentSceneGraph == this) currentSceneGraph = nullptr;
  effect_.Reset();
}

Core::Object* SceneGraph::Clone() const { return HVX_NEW SceneGraph(*this); }

void SceneGraph::Save(Core::File& file) {
  SaveNodePart(file);
  // The zero is the child count of the empty group that a reader finds.
  Core::WriteI32(file, 0);
}

void SceneGraph::Load(Core::File&) {}

void SceneGraph::Update(float time) {
  RunUpdateCallback(time);
  UpdateControllers(time);
  BeginBox();
  UpdateChildren(time);
  EndBox();
}

void SceneGraph::RenderSelf() { SubmitBoxOutline(effect_); }

void SceneGraph::FlushQueue() {
  RenderQueue* queue = RenderQueue::GetCurrent();
  if (!queue) return;
  queue->Render();
  queue->Clear();
}

void SceneGraph::UpdateScene(float time) {
  currentSceneGraph = this;
  Update(time);
}

void SceneGraph::RenderViewport(Core::SmartPtr<Camera> camera, Core::SmartPtr<Viewport> viewport) {
  if (!camera || !viewport) return;
  if (RenderQueue* queue = RenderQueue::GetCurrent()) queue->SetCamera(camera);
  viewport->Apply(renderer_);
  camera->Apply(renderer_, viewport->GetWidth(), viewport->GetHeight());
  // Set before Render, since sprites read the frustum's planes from the current scene graph as
  // they submit.
  frustum_ = camera->GetFrustum();
  frustumLanes_ = Math::FrustumLanes(frustum_);
  Render(frustum_);
  viewport->ClearBuffers(renderer_);
  // A clear under a depth mask that is off leaves the depth buffer as it was.
  Renderer::DepthBufferState depth;
  if (renderer_) renderer_->GetDepthBufferState(depth);
  RenderQueue* queue = RenderQueue::GetCurrent();
  // Noted between the clear and the flush, because the queue's Render uses the note and then
  // forgets it.
  if (queue && renderer_ && depth.writeEnabled) queue->NoteDepthCleared();
  viewport->SubmitBackground();
  FlushQueue();
  // State is put back in the reverse of the order it was applied: camera first, then viewport.
  camera->Restore(renderer_);
  viewport->Restore(renderer_);
}

void SceneGraph::ClearBackBuffer(const Math::Color& color) {
  if (!renderer_) return;
  Renderer::RendererSettings settings;
  renderer_->GetSettings(settings);
  // Counted by the reference below and released with it.
  Core::SmartPtr<Viewport> whole =
      HVX_NEW Viewport(0, 0, static_cast<std::int32_t>(settings.width), static_cast<std::int32_t>(settings.height));
  whole->Apply(renderer_);
  whole->SetClearColor(color);
  whole->ClearColorBuffer(renderer_);
  whole->Restore(renderer_);
}

}  // namespace Engine
