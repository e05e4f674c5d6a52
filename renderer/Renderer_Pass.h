#pragma once
// A pass: the render states set while something is drawn, at most one per
// state class, in the order their classes were first added.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class IRenderer;

class Pass : public Core::Object {
public:
  Pass() = default;
  Pass(const Pass& other);
  ~Pass() override = default;

  Core::Object* Clone() const override;

  // Replaces the state of the same run-time class in place (keeping its
  // position), or appends; returns the state's position.
  std::uint32_t AddState(Core::SmartPtr<State> state);
  Core::SmartPtr<State> GetState(std::uint32_t index) const { return states_[index]; }
  std::uint32_t GetStateCount() const { return static_cast<std::uint32_t>(states_.size()); }

  // Applies every state through the process renderer.
  void Apply();
  void Apply(IRenderer* renderer);

private:
  std::vector<Core::SmartPtr<State>> states_;
};

}  // namespace Renderer
