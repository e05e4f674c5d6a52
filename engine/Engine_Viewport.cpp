/*
 * Sets a rectangle of the render target as the renderer's viewport and scissor area, and puts the
 * earlier state back afterwards. Apply saves the state that Restore returns, so the two are called
 * in pairs around the drawing. The background goes another way: SubmitBackground hands a textured
 * quad to the current render queue.
 */
#include "engine/Engine_Viewport.h"

#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_ScreenObject.h"

namespace Engine {

Viewport::Viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
    : x_(x), y_(y), width_(width), height_(height) {
  // Gives Restore a defined rectangle even if Apply has not run yet.
  savedViewport_ = Renderer::ViewportRect{x, y, width, height, 0.0f, 1.0f};
}

Viewport::~Viewport() { background_.Reset(); }

void Viewport::SetBackground(Core::String fileName) { background_ = Renderer::GetTexture(fileName, false); }

void Viewport::Apply(Renderer::IRenderer* renderer) {
  if (!renderer) return;
  // Must be read before the new state is set. There is room for one saved state only, so a second
  // Apply before Restore would replace the outer state with this viewport's own.
  renderer->GetViewport(savedViewport_);
  renderer->GetScissorState(savedScissor_);
  renderer->SetViewport(Renderer::ViewportRect{x_, y_, width_, height_, 0.0f, 1.0f});
  Renderer::ScissorState scissor;
  scissor.x = x_;
  scissor.y = y_;
  scissor.width = width_;
  scissor.height = height_;
  scissor.enabled = true;
  renderer->SetScissorState(scissor);
}

void Viewport::Restore(Renderer::IRenderer* renderer) {
  if (!renderer) return;
  renderer->SetViewport(savedViewport_);
  renderer->SetScissorState(savedScissor_);
}

void Viewport::ClearBuffers(Renderer::IRenderer* renderer) {
  if (renderer) renderer->ClearBuffers(clearColor_, 1.0f, 0);
}

void Viewport::ClearColorBuffer(Renderer::IRenderer* renderer) {
  if (renderer) renderer->ClearColorBuffer(clearColor_);
}

void Viewport::SubmitBackground() {
  if (!background_) return;
  RenderQueue* queue = RenderQueue::GetCurrent();
  if (!queue) return;
  TextRenderContext context;
  const float left = static_cast<float>(x_);
  const float bottom = static_cast<float>(y_);
  // The sides are absolute positions, not sizes: x 100 with width 200 spans 100 to 300.
  const float right = static_cast<float>(x_ + width_);
  const float top = static_cast<float>(y_ + height_);
  context.corners[0] = Math::Vector3D(left, bottom, 0.0f);
  context.corners[1] = Math::Vector3D(right, bottom, 0.0f);
  context.corners[2] = Math::Vector3D(right, top, 0.0f);
  context.corners[3] = Math::Vector3D(left, top, 0.0f);
  // Listed in the order of the corners above, so the whole texture covers the rectangle once.
  context.texCoords[0] = Math::Vector2D(0.0f, 0.0f);
  context.texCoords[1] = Math::Vector2D(1.0f, 0.0f);
  context.texCoords[2] = Math::Vector2D(1.0f, 1.0f);
  context.texCoords[3] = Math::Vector2D(0.0f, 1.0f);
  context.color = Math::Color(1.0f, 1.0f, 1.0f, 1.0f);
  context.texture = background_;
  queue->AddBackground(context);
}

}  // namespace Engine
