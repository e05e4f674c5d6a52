#pragma once
// The screen quad of a skinned image part: a text render context that hands
// its filter to the GUI image effect just before it is drawn.

#include <cstdint>

#include "engine/Engine_ScreenObject.h"

namespace GUI {

class ImageRenderContext : public Engine::TextRenderContext {
public:
  ImageRenderContext();
  ~ImageRenderContext() override;

  void Reset() override;
  void PreRender() override { ApplyFilter(); }
  void ApplyFilter();

  std::uint32_t filter = 0;  // 0 nearest, 1 linear
};

}  // namespace GUI
