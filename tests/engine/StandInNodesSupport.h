#pragma once
// Stand-ins for the drawing nodes built on this layer, reduced to what the
// queue sees of them: a sprite-like leaf that submits its quad (placed by its
// parent's transformation, culled by its world box) and a mesh node.

#include <cstdint>

#include "engine/Engine_Node.h"
#include "engine/Engine_RenderQueue.h"

namespace EngineTest {

class QuadNode : public Engine::Node {
public:
  QuadNode(float width, float height, const Math::Color& color) : width_(width), height_(height), color_(color) {}

  void Update(float time) override { RunUpdateCallback(time); }
  void Render(const Math::Frustum&) override { RenderSelf(); }
  void RenderTree() override { RenderSelf(); }
  void RenderSelf() override {
    ++renders;
    if (!visible) return;
    const Math::Matrix4x4 world = ParentTransformation() * Math::ScaleMatrix(width_, height_, 1.0f);
    Math::BoundingBox box;
    const Math::Vector3D centre = world * Math::Vector3D(0.0f, 0.0f, 0.0f);
    box.SetExtents(Math::Vector3D(centre.x - width_ / 2, centre.y - height_ / 2, centre.z - 0.5f),
                   Math::Vector3D(centre.x + width_ / 2, centre.y + height_ / 2, centre.z + 0.5f));
    if (IsCulled(box)) return;
    Engine::RenderQueue::GetCurrent()->SubmitSprite(hudObject != 0, texture, color_, world, Math::Matrix4x4());
    ++submissions;
  }

  Core::SmartPtr<Renderer::ITexture> texture;
  int renders = 0;
  int submissions = 0;

private:
  float width_;
  float height_;
  Math::Color color_;
};

}  // namespace EngineTest
