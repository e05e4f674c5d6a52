/*
 * Holds render states, at most one per run-time class, and applies them in list order.
 */
#include "renderer/Renderer_Pass.h"

#include <typeinfo>

#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

Pass::Pass(const Pass& other) : Core::Object(other) {
  states_.reserve(other.states_.size());
  for (const auto& state : other.states_) {
    states_.emplace_back(static_cast<State*>(state->Clone()));
  }
}

Core::Object* Pass::Clone() const { return HVX_NEW Pass(*this); }

std::uint32_t Pass::AddState(Core::SmartPtr<State> state) {
  if (!state) return GetStateCount();  // nothing to hold; the count says where it would have gone
  const State& added = *state;
  // Taken from the object, not the pointer, so it names the derived class.
  const std::type_info& kind = typeid(added);
  for (std::size_t i = 0; i < states_.size(); ++i) {
    const State& held = *states_[i];
    if (typeid(held) == kind) {
      // With classes A and B held, a new A returns 0 and B stays at 1.
      states_[i] = std::move(state);
      return static_cast<std::uint32_t>(i);
    }
  }
  states_.push_back(std::move(state));
  return static_cast<std::uint32_t>(states_.size() - 1);
}

// The temporary smart pointer lasts until this call ends, holding the renderer meanwhile.
void Pass::Apply() { Apply(GetRenderer().Get()); }

void Pass::Apply(IRenderer* renderer) {
  if (!renderer) return;
  for (const auto& state : states_) state->Apply(renderer);
}

}  // namespace Renderer
