#include "gui/Gui_ImageRenderContext.h"

#include "gui/Gui_ImageEffect.h"

namespace GUI {

ImageRenderContext::ImageRenderContext() = default;
ImageRenderContext::~ImageRenderContext() = default;

void ImageRenderContext::Reset() {
  filter = 0;
  TextRenderContext::Reset();
}

void ImageRenderContext::ApplyFilter() {
  // Only the GUI's own effect has a filter to take.
  if (auto* imageEffect = dynamic_cast<ImageEffect*>(effect.Get())) {
    imageEffect->filter = filter;
    imageEffect->UpdateStates();
  }
}

}  // namespace GUI
