#pragma once
// An effect says how something is drawn: techniques (drawing code uses the
// first technique's first pass), 32 texture slots and whether what it draws
// belongs among the blended, depth-sorted items.

#include <array>
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "renderer/Renderer_State.h"
#include "renderer/Renderer_Technique.h"
#include "renderer/Renderer_Texture.h"

namespace Renderer {

class Effect : public Core::Object {
public:
  static constexpr std::uint32_t kTextureSlots = 32;

  Effect() = default;
  Effect(const Effect& other);
  ~Effect() override = default;

  // Techniques, passes and states are copied; textures are shared.
  Core::Object* Clone() const override;

  // Copies parameters of a derived effect into its passes' states just
  // before drawing; nothing to copy here.
  virtual void UpdateStates() {}

  void AddTechnique(Core::SmartPtr<Technique> technique);
  Core::SmartPtr<Technique> GetTechnique(std::uint32_t index) const { return techniques_[index]; }
  std::uint32_t GetTechniqueCount() const { return static_cast<std::uint32_t>(techniques_.size()); }

  // Slots past the last are ignored (set) or empty (get).
  void SetTexture(std::uint32_t slot, Core::SmartPtr<ITexture> texture);
  Core::SmartPtr<ITexture> GetTexture(std::uint32_t slot) const;
  // The slot's reference itself, for the hot drawing path (no count traffic).
  const Core::SmartPtr<ITexture>& TextureSlot(std::uint32_t slot) const;

  bool blended = false;

private:
  std::vector<Core::SmartPtr<Technique>> techniques_;
  std::array<Core::SmartPtr<ITexture>, kTextureSlots> textures_;
};

// An effect whose blend factors are set per drawing: UpdateStates writes them
// into the blending state its pass holds.
class ParticleEffect : public Effect {
public:
  ParticleEffect() = default;
  ParticleEffect(const ParticleEffect& other);
  ~ParticleEffect() override = default;

  // The clone's passes are copies, so it holds no blending state to write
  // into: its UpdateStates changes nothing.
  Core::Object* Clone() const override;
  void UpdateStates() override;

  Core::SmartPtr<AlphaBlendingState> blendingState;
  std::uint32_t sourceFactor = kBlendSourceAlpha;
  std::uint32_t destinationFactor = kBlendOneMinusSourceAlpha;
};

}  // namespace Renderer
