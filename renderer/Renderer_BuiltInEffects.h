#pragma once
// The effects the engine draws its own things with. Every call builds a new
// effect (one technique, one pass) that nobody else shares.

#include "core/Core_Object.h"
#include "renderer/Renderer_Effect.h"

namespace Renderer {

Core::SmartPtr<Effect> CreateDefaultEffect();
Core::SmartPtr<Effect> CreateTextEffect();
Core::SmartPtr<Effect> CreateSharpTextEffect();
Core::SmartPtr<Effect> CreateBackgroundEffect();
Core::SmartPtr<Effect> CreateSpriteEffect();
Core::SmartPtr<ParticleEffect> CreateParticleEffect();
Core::SmartPtr<Effect> CreateLineEffect();
Core::SmartPtr<Effect> CreatePointEffect();

}  // namespace Renderer
