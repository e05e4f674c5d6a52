/*
 * Saves and restores the renderer state that a technique's passes touch. CollectResetStates
 * derives the set of state classes from the passes, so it must run after they are filled and
 * before Begin; Begin then reads the renderer's values into that set and End writes them back.
 */
#include "renderer/Renderer_Technique.h"

#include <algorithm>
#include <typeindex>

#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

namespace {

std::type_index ClassOf(const Core::SmartPtr<State>& state) {
  const State& object = *state;
  return std::type_index(typeid(object));
}

}  // namespace

// Clones passes and reset states, so saving through one copy does not overwrite what the other
// saved; copying in order keeps the reset states sorted.
Technique::Technique(const Technique& other) : Core::Object(other) {
  passes_.reserve(other.passes_.size());
  for (const auto& pass : other.passes_) passes_.emplace_back(static_cast<Pass*>(pass->Clone()));
  resetStates_.reserve(other.resetStates_.size());
  for (const auto& state : other.resetStates_) resetStates_.emplace_back(static_cast<State*>(state->Clone()));
}

Core::Object* Technique::Clone() const { return HVX_NEW Technique(*this); }

void Technique::AddPass(Core::SmartPtr<Pass> pass) {
  if (pass) passes_.push_back(std::move(pass));
}

void Technique::CollectResetStates() {
  for (const auto& pass : passes_) {
    for (std::uint32_t i = 0; i < pass->GetStateCount(); ++i) {
      const Core::SmartPtr<State> state = pass->GetState(i);
      const std::type_index kind = ClassOf(state);
      // Finds either the entry of this class or the place where a new one keeps the order, which
      // this search itself relies on.
      auto at = std::lower_bound(resetStates_.begin(), resetStates_.end(), kind,
                                 [](const Core::SmartPtr<State>& s, const std::type_index& k) { return ClassOf(s) < k; });
      if (at != resetStates_.end() && ClassOf(*at) == kind) continue;
      // A clone, because Begin overwrites it with the renderer's values and the pass must keep its
      // own.
      Core::SmartPtr<State> reset = static_cast<State*>(state->Clone());
      reset->Reset();
      resetStates_.insert(at, std::move(reset));
    }
  }
}

void Technique::Begin() { Begin(GetRenderer().Get()); }
void Technique::End() { End(GetRenderer().Get()); }

void Technique::Begin(IRenderer* renderer) {
  if (!renderer) return;
  for (const auto& state : resetStates_) state->Read(renderer);
}

void Technique::End(IRenderer* renderer) {
  if (!renderer) return;
  for (const auto& state : resetStates_) state->Apply(renderer);
}

}  // namespace Renderer
