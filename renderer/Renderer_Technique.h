#pragma once
// A technique: a list of passes and, to put the renderer back afterwards,
// one reset state of every state class its passes set. Begin records the
// renderer's values of those classes, End applies them again; classes the
// technique does not set are neither read nor written.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class IRenderer;

class Technique : public Core::Object {
public:
  Technique() = default;
  Technique(const Technique& other);
  ~Technique() override = default;

  Core::Object* Clone() const override;

  void AddPass(Core::SmartPtr<Pass> pass);
  Core::SmartPtr<Pass> GetPass(std::uint32_t index) const { return passes_[index]; }
  std::uint32_t GetPassCount() const { return static_cast<std::uint32_t>(passes_.size()); }

  // Adds a reset state for every class the passes set that has none yet.
  // Builders call it once after the last pass is filled.
  void CollectResetStates();
  std::uint32_t GetResetStateCount() const { return static_cast<std::uint32_t>(resetStates_.size()); }
  Core::SmartPtr<State> GetResetState(std::uint32_t index) const { return resetStates_[index]; }

  // Through the process renderer, or the one given.
  void Begin();
  void End();
  void Begin(IRenderer* renderer);
  void End(IRenderer* renderer);

private:
  std::vector<Core::SmartPtr<Pass>> passes_;
  std::vector<Core::SmartPtr<State>> resetStates_;  // sorted by class, one per class
};

}  // namespace Renderer
