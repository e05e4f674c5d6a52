/*
 * Builds, copies and clones effects and bounds-checks their texture slots. Cloning runs through
 * the copy constructors, which duplicate techniques but share textures.
 */
#include "renderer/Renderer_Effect.h"

namespace Renderer {

Effect::Effect(const Effect& other) : Core::Object(other), blended(other.blended), textures_(other.textures_) {
  techniques_.reserve(other.techniques_.size());
  for (const auto& technique : other.techniques_) {
    techniques_.emplace_back(static_cast<Technique*>(technique->Clone()));
  }
}

Core::Object* Effect::Clone() const { return HVX_NEW Effect(*this); }

void Effect::AddTechnique(Core::SmartPtr<Technique> technique) {
  // Dropping null here lets the copy constructor call Clone on each entry unchecked.
  if (technique) techniques_.push_back(std::move(technique));
}

void Effect::SetTexture(std::uint32_t slot, Core::SmartPtr<ITexture> texture) {
  if (slot < kTextureSlots) textures_[slot] = std::move(texture);
}

Core::SmartPtr<ITexture> Effect::GetTexture(std::uint32_t slot) const {
  return slot < kTextureSlots ? textures_[slot] : Core::SmartPtr<ITexture>();
}

const Core::SmartPtr<ITexture>& Effect::TextureSlot(std::uint32_t slot) const {
  // Static, so the returned reference outlives the call; slot 32 and up yield this one empty
  // pointer.
  static const Core::SmartPtr<ITexture> none;
  return slot < kTextureSlots ? textures_[slot] : none;
}

// blendingState is left null: copying the pointer would make the clone write its factors into the
// original's state.
ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Effect(other), sourceFactor(other.sourceFactor), destinationFactor(other.destinationFactor) {}

Core::Object* ParticleEffect::Clone() const { return HVX_NEW ParticleEffect(*this); }

void ParticleEffect::UpdateStates() {
  if (!blendingState) return;
  blendingState->source = sourceFactor;
  blendingState->destination = destinationFactor;
}

}  // namespace Renderer
