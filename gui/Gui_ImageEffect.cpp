/*
 * Builds one technique with one pass out of five render states, and keeps a member pointer to just
 * the texture-unit state. A later change of filter goes through that state: the caller writes
 * filter, then calls UpdateStates, as ImageRenderContext::ApplyFilter does from PreRender.
 */
#include "gui/Gui_ImageEffect.h"

#include "core/Core_Memory.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_Technique.h"

namespace GUI {

ImageEffect::ImageEffect(std::uint32_t filterValue) : filter(filterValue) {
  textureState = HVX_NEW Renderer::TextureUnit0State();
  textureState->enabled = true;
  textureState->oneDimensional = false;
  textureState->environmentMode = Renderer::kTextureModulate;
  textureState->filter = filter;
  textureState->wrapS = Renderer::kWrapClampToEdge;
  textureState->wrapT = Renderer::kWrapClampToEdge;

  Core::SmartPtr<Renderer::DepthBufferState> depth(HVX_NEW Renderer::DepthBufferState());
  depth->function = Renderer::kCompareLess;
  depth->testEnabled = true;
  // Pictures are tested against depth but leave none behind, so a translucent one does not block
  // what is drawn after it at a greater depth.
  depth->writeEnabled = false;

  Core::SmartPtr<Renderer::AlphaBlendingState> blending(HVX_NEW Renderer::AlphaBlendingState());
  blending->enabled = true;
  blending->source = Renderer::kBlendSourceAlpha;
  blending->destination = Renderer::kBlendOneMinusSourceAlpha;

  Core::SmartPtr<Renderer::AlphaTestingState> alphaTest(HVX_NEW Renderer::AlphaTestingState());
  alphaTest->enabled = true;
  alphaTest->function = Renderer::kCompareNotEqual;
  // With a not-equal test against 0, a pixel of alpha 0 is dropped while one of alpha 0.01 still
  // blends.
  alphaTest->reference = 0.0f;

  Core::SmartPtr<Renderer::LightingState> lighting(HVX_NEW Renderer::LightingState());
  lighting->enabled = false;
  lighting->ambient = Math::Color(0.2f, 0.2f, 0.2f, 1.0f);
  lighting->localViewer = true;

  Core::SmartPtr<Renderer::Pass> pass(HVX_NEW Renderer::Pass());
  pass->AddState(textureState);
  pass->AddState(depth);
  pass->AddState(blending);
  pass->AddState(alphaTest);
  pass->AddState(lighting);
  Core::SmartPtr<Renderer::Technique> technique(HVX_NEW Renderer::Technique());
  technique->AddPass(pass);
  technique->CollectResetStates();
  AddTechnique(technique);
}

ImageEffect::~ImageEffect() = default;

void ImageEffect::UpdateStates() {
  // The pass was given this same state object in the constructor, so the technique need not be
  // rebuilt.
  if (textureState) textureState->filter = filter;
}

}  // namespace GUI
