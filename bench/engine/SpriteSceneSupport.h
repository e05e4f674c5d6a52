#pragma once
// The sprite scene of the sprite benchmarks: N sprites of one 64 x 64
// texture with alpha (or drawn 1 x 1), each in a transformation group of its
// own that moves and turns every frame, under a camera where one unit at
// z = 0 is one pixel of a 1024 x 768 window. The LÖVE comparison draws the
// same scene from the same seeds in Lua.

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "renderer/Renderer_IRenderer.h"

namespace SpriteSceneBench {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Mover {
  Core::SmartPtr<Engine::TransformationGroup> place;
  float x, y, vx, vy, angle, spin;
};

constexpr float kDt = 1.0f / 60.0f;

// count sprites under a camera where one unit at z = 0 is one pixel, each in
// a transformation group of its own that the frame moves and turns. The
// texture is the loader's pattern (a name that cannot be read) unless a
// picture file is named.
class SpriteScene {
public:
  SpriteScene(Renderer::IRenderer* renderer, int count, float size, const char* picture = "sprite scene pattern") {
    scene_ = new Engine::SceneGraph(renderer);
    const float distance = kHeight / (2.0f * std::tan(22.5f * 3.14159265f / 180.0f));
    Core::SmartPtr<Engine::TransformationGroup> eye = new Engine::TransformationGroup();
    eye->SetTransformation(Math::TranslationMatrix(0, 0, distance));
    camera_ = new Engine::Camera(45.0f, 1.0f, 10000.0f);
    scene_->AddChild(eye);
    eye->AddChild(camera_);
    viewport_ = new Engine::Viewport(0, 0, kWidth, kHeight);
    viewport_->SetClearColor(Math::Color(0.2f, 0.2f, 0.25f, 1.0f));
    Core::SmartPtr<Renderer::ITexture> texture = Renderer::GetTexture(picture, false);
    std::vector<Engine::SpriteFrame> frames(1);
    Core::SmartPtr<Engine::SpriteAnimation> animation = new Engine::SpriteAnimation(
        texture, static_cast<std::int32_t>(size), static_cast<std::int32_t>(size), frames);
    movers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      Mover mover{new Engine::TransformationGroup(), Next(-480, 480), Next(-350, 350), Next(-60, 60),
                  Next(-60, 60), Next(0, 360), Next(-90, 90)};
      Core::SmartPtr<Engine::Sprite> sprite = new Engine::Sprite({animation});
      scene_->AddChild(mover.place);
      mover.place->AddChild(sprite);
      movers_.push_back(mover);
    }
  }

  // The game's part: every sprite moves and turns, or with a stride of k
  // only every k-th one (the others stand still, as most of a stage does);
  // a stride of 0 moves none.
  void Move(std::size_t stride = 1) {
    if (stride == 0) return;
    for (std::size_t i = 0; i < movers_.size(); i += stride) {
      Mover& m = movers_[i];
      m.x += m.vx * kDt;
      m.y += m.vy * kDt;
      if (m.x < -500 || m.x > 500) m.vx = -m.vx;
      if (m.y < -370 || m.y > 370) m.vy = -m.vy;
      m.angle += m.spin * kDt;
      m.place->SetTransformation(Math::TranslationMatrix(m.x, m.y, 0) * Math::RotationMatrixZ(m.angle));
    }
  }
  void Update() { scene_->UpdateScene(kDt); }
  void Render() {
    scene_->SetViewportCount(1);
    scene_->SetViewportIndex(0);
    scene_->RenderViewport(camera_, viewport_);
  }

private:
  float Next(float low, float high) {
    seed_ = seed_ * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
  }

  Core::SmartPtr<Engine::SceneGraph> scene_;
  Core::SmartPtr<Engine::Camera> camera_;
  Core::SmartPtr<Engine::Viewport> viewport_;
  std::vector<Mover> movers_;
  std::uint32_t seed_ = 7;
};

}  // namespace SpriteSceneBench
