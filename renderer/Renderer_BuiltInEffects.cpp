/*
 * Assembles the engine's built-in effects from small functions that each make one render state.
 * Each effect lists its states, and a shared builder wraps them in a pass and a technique. The
 * state objects are made anew on every call, so changing one effect's state leaves the others
 * alone.
 */
#include "renderer/Renderer_BuiltInEffects.h"

#include <utility>

namespace Renderer {

namespace {

// Turns off depth writes only; the state's other settings keep their defaults.
Core::SmartPtr<State> DepthReadOnly() {
  auto* state = HVX_NEW DepthBufferState();
  state->writeEnabled = false;
  return state;
}

Core::SmartPtr<State> BlendingOn() {
  auto* state = HVX_NEW AlphaBlendingState();
  state->enabled = true;
  return state;
}

// Drops fragments whose alpha is exactly zero.
Core::SmartPtr<State> AlphaTest() {
  auto* state = HVX_NEW AlphaTestingState();
  state->function = kCompareNotEqual;
  state->reference = 0.0f;
  state->enabled = true;
  return state;
}

Core::SmartPtr<State> LightingOff() {
  auto* state = HVX_NEW LightingState();
  state->enabled = false;
  return state;
}

Core::SmartPtr<State> CullingOff() {
  auto* state = HVX_NEW CullingState();
  state->enabled = false;
  return state;
}

Core::SmartPtr<State> White() { return HVX_NEW CurrentColorState(); }

// One wrap value serves both axes. Clamping keeps linear samples at a border from blending in the
// opposite edge, as repeating would.
Core::SmartPtr<State> Unit0(std::uint32_t filter, std::uint32_t mode, std::uint32_t wrap = kWrapRepeat) {
  auto* state = HVX_NEW TextureUnit0State();
  state->enabled = true;
  state->filter = filter;
  state->environmentMode = mode;
  state->wrapS = wrap;
  state->wrapT = wrap;
  return state;
}

// One technique of one pass holding the states in order.
void Build(Effect& effect, std::initializer_list<Core::SmartPtr<State>> states, bool blended) {
  Core::SmartPtr<Technique> technique = HVX_NEW Technique();
  Core::SmartPtr<Pass> pass = HVX_NEW Pass();
  for (const auto& state : states) pass->AddState(state);
  technique->AddPass(pass);
  // Comes after the pass is filled and added, so the technique is complete when it collects.
  technique->CollectResetStates();
  effect.AddTechnique(technique);
  // The flag is the caller's choice and isn't derived from the states: the text, line and point
  // effects turn blending on yet pass false.
  effect.blended = blended;
}

Core::SmartPtr<Effect> Make(std::initializer_list<Core::SmartPtr<State>> states, bool blended) {
  Core::SmartPtr<Effect> effect = HVX_NEW Effect();
  Build(*effect, states, blended);
  return effect;
}

}  // namespace

Core::SmartPtr<Effect> CreateDefaultEffect() { return Make({DepthReadOnly(), BlendingOn(), CullingOff()}, true); }

Core::SmartPtr<Effect> CreateTextEffect() {
  return Make({Unit0(kFilterLinear, kTextureModulate), DepthReadOnly(), BlendingOn(), AlphaTest(), LightingOff(),
               CullingOff()},
              false);
}

// Differs from the text effect in nearest filtering, clamped edges and leaving culling unset.
Core::SmartPtr<Effect> CreateSharpTextEffect() {
  return Make(
      {Unit0(kFilterNearest, kTextureModulate, kWrapClampToEdge), DepthReadOnly(), BlendingOn(), AlphaTest(),
       LightingOff()},
      false);
}

Core::SmartPtr<Effect> CreateBackgroundEffect() {
  return Make({Unit0(kFilterLinear, kTextureReplace), DepthReadOnly()}, false);
}

Core::SmartPtr<Effect> CreateSpriteEffect() {
  return Make({White(), Unit0(kFilterLinear, kTextureModulate, kWrapClampToEdge), DepthReadOnly(), BlendingOn(),
               AlphaTest(), LightingOff(), CullingOff()},
              true);
}

Core::SmartPtr<ParticleEffect> CreateParticleEffect() {
  Core::SmartPtr<ParticleEffect> effect = HVX_NEW ParticleEffect();
  // The effect and its pass hold the same blending object, so UpdateStates
  // changes what the pass applies.
  effect->blendingState = HVX_NEW AlphaBlendingState();
  effect->blendingState->enabled = true;
  // The list copies the pointer, so the blending state must exist by now. Assigning a different
  // object to blendingState later would leave the pass with the old one.
  Build(*effect,
        {White(), Unit0(kFilterLinear, kTextureModulate), DepthReadOnly(), effect->blendingState, AlphaTest(),
         LightingOff(), CullingOff()},
        true);
  return effect;
}

// No texture unit is set up here.
Core::SmartPtr<Effect> CreateLineEffect() {
  return Make({White(), LightingOff(), DepthReadOnly(), BlendingOn(), AlphaTest()}, false);
}

Core::SmartPtr<Effect> CreatePointEffect() {
  return Make({White(), LightingOff(), DepthReadOnly(), BlendingOn(), AlphaTest()}, false);
}

}  // namespace Renderer
