#pragma once
// The effect every GUI picture is drawn with: modulated, clamped texture,
// depth test without depth writes, alpha blending, and fully transparent
// pixels discarded. Its one parameter is the texture filter.

#include <cstdint>

#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_State.h"

namespace GUI {

class ImageEffect : public Renderer::Effect {
public:
  explicit ImageEffect(std::uint32_t filterValue = Renderer::kFilterNearest);
  ~ImageEffect() override;

  // Copies the filter into the texture-unit state.
  void UpdateStates() override;

  std::uint32_t filter;
  Core::SmartPtr<Renderer::TextureUnit0State> textureState;
};

}  // namespace GUI
