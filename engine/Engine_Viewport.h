#pragma once
// A rectangle of the window with a clear colour and an optional background
// picture; the scene graph renders one camera into it.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Color.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_State.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

class Viewport : public Core::Object {
public:
  Viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  ~Viewport() override;

  void SetClearColor(const Math::Color& color) { clearColor_ = color; }
  const Math::Color& GetClearColor() const { return clearColor_; }
  // A name that cannot be loaded still gives the loader's fallback picture.
  void SetBackground(Core::String fileName);
  void SetBackgroundTexture(Core::SmartPtr<Renderer::ITexture> texture) { background_ = std::move(texture); }
  Core::SmartPtr<Renderer::ITexture> GetBackground() const { return background_; }

  // Saves the renderer's viewport and scissor, then sets its rectangle as
  // both (scissor enabled); Restore puts the saved ones back.
  void Apply(Renderer::IRenderer* renderer);
  void Restore(Renderer::IRenderer* renderer);
  void ClearBuffers(Renderer::IRenderer* renderer);
  void ClearColorBuffer(Renderer::IRenderer* renderer);
  // Hands the background quad to the current render queue.
  void SubmitBackground();

  std::int32_t GetX() const { return x_; }
  std::int32_t GetY() const { return y_; }
  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetHeight() const { return height_; }
  // The rectangle as the game-facing viewport sets it; a viewport being
  // rendered keeps its rectangle until Restore.
  void SetX(std::int32_t x) { x_ = x; }
  void SetY(std::int32_t y) { y_ = y; }
  void SetWidth(std::int32_t width) { width_ = width; }
  void SetHeight(std::int32_t height) { height_ = height; }

private:
  std::int32_t x_;
  std::int32_t y_;
  std::int32_t width_;
  std::int32_t height_;
  Math::Color clearColor_{0.0f, 0.0f, 0.0f, 1.0f};
  Renderer::ViewportRect savedViewport_;
  Renderer::ScissorState savedScissor_;  // held by value, never counted
  Core::SmartPtr<Renderer::ITexture> background_;
};

}  // namespace Engine
