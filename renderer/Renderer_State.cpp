/*
 * Connects each state class to the renderer's setter and getter for it, and holds the resets that
 * the header's macro does not supply. Most classes get Apply and Read from one macro; the texture
 * units go through a switch that picks the renderer method from the unit number.
 */
#include "renderer/Renderer_State.h"

#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

void Material::Apply(IRenderer* renderer) { renderer->SetMaterial(*this); }
void Material::Read(IRenderer* renderer) { renderer->GetMaterial(*this); }
// Written out value by value because Material has no default constructor to take defaults from.
void Material::Reset() {
  ambient = Math::Color(0.2f, 0.2f, 0.2f, 1.0f);
  diffuse = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
  specular = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
  emission = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
  shininess = 0.0f;
}

// The unit classes inherit this. Defaults come from the member initialisers in the class, but a
// field added there must be copied here too or Reset will leave it unchanged.
void TexturingState::Reset() {
  const TexturingState defaults;
  environmentMode = defaults.environmentMode;
  filter = defaults.filter;
  wrapS = defaults.wrapS;
  wrapT = defaults.wrapT;
  spare = defaults.spare;
  enabled = defaults.enabled;
  coordinateGeneration = defaults.coordinateGeneration;
  oneDimensional = defaults.oneDimensional;
}

// The class name is pasted into the method names, so FogState calls SetFogState and GetFogState;
// renaming a class means renaming both renderer methods.
#define HVX_STATE_CALLS(Type)                                                   \
  void Type::Apply(IRenderer* renderer) { renderer->Set##Type(*this); }         \
  void Type::Read(IRenderer* renderer) { renderer->Get##Type(*this); }

HVX_STATE_CALLS(LightingState)
HVX_STATE_CALLS(DepthBufferState)
HVX_STATE_CALLS(CullingState)
HVX_STATE_CALLS(AlphaBlendingState)
HVX_STATE_CALLS(NormalizeNormalsState)
HVX_STATE_CALLS(ScissorState)
HVX_STATE_CALLS(LineState)
HVX_STATE_CALLS(PointState)
HVX_STATE_CALLS(DitheringState)
HVX_STATE_CALLS(TriangleOffsetState)
HVX_STATE_CALLS(StencilBufferState)
HVX_STATE_CALLS(ShadingState)
HVX_STATE_CALLS(FillingState)
HVX_STATE_CALLS(ColorMaskState)
HVX_STATE_CALLS(FogState)
HVX_STATE_CALLS(AlphaTestingState)

#undef HVX_STATE_CALLS

// The only class that passes its colour rather than itself.
void CurrentColorState::Apply(IRenderer* renderer) { renderer->SetCurrentColor(color); }
void CurrentColorState::Read(IRenderer* renderer) { renderer->GetCurrentColor(color); }

// The downcast is valid only if state really is the class of unit N, which holds when the call
// comes from TextureUnitState, since it passes itself with its own number.
#define HVX_UNIT_CASE(N, call, verb)                                    \
  case N:                                                             \
    renderer->verb##TextureUnit##N##State(static_cast<TextureUnit##N##State&>(state)); \
    break;

// A unit outside 0 to 7 does nothing.
void ApplyTextureUnitState(IRenderer* renderer, TexturingState& state, int unit) {
  switch (unit) {
    HVX_UNIT_CASE(0, apply, Set)
    HVX_UNIT_CASE(1, apply, Set)
    HVX_UNIT_CASE(2, apply, Set)
    HVX_UNIT_CASE(3, apply, Set)
    HVX_UNIT_CASE(4, apply, Set)
    HVX_UNIT_CASE(5, apply, Set)
    HVX_UNIT_CASE(6, apply, Set)
    HVX_UNIT_CASE(7, apply, Set)
    default: break;
  }
}

void ReadTextureUnitState(IRenderer* renderer, TexturingState& state, int unit) {
  switch (unit) {
    HVX_UNIT_CASE(0, read, Get)
    HVX_UNIT_CASE(1, read, Get)
    HVX_UNIT_CASE(2, read, Get)
    HVX_UNIT_CASE(3, read, Get)
    HVX_UNIT_CASE(4, read, Get)
    HVX_UNIT_CASE(5, read, Get)
    HVX_UNIT_CASE(6, read, Get)
    HVX_UNIT_CASE(7, read, Get)
    default: break;
  }
}

#undef HVX_UNIT_CASE

}  // namespace Renderer
