/*
 * Advances a vector of floats through time by one of three explicit schemes, taking one, two or
 * four slopes per step. Each Step gets its slopes through Evaluate, builds the result in work_ and
 * copies it to state_ only at the end, so the later stages still start from the old state. Streams
 * carry the vectors and the time, but the owner has to supply the derivative function and its
 * data.
 */
#include "physics2d/Physics2D_ODESolver.h"

#include <algorithm>

#include "core/Core_File.h"
#include "physics2d/Internal_Stream.h"

namespace Physics2D {

HVX_REGISTER_CLASS(ODESolverEuler, "Physics2D::ODESolverEuler")
HVX_REGISTER_CLASS(ODESolverHeun, "Physics2D::ODESolverHeun")
HVX_REGISTER_CLASS(ODESolverRungeKuttaN4, "Physics2D::ODESolverRungeKuttaN4")

ODESolver::ODESolver() : derivative_(nullptr), time_(0.0f), data_(nullptr) {}

ODESolver::ODESolver(DerivativeFunction derivative, const std::vector<float>& initial, void* data)
    : derivative_(derivative), state_(initial), work_(initial), time_(0.0f), data_(data) {}

void ODESolver::Evaluate(float time, const std::vector<float>& in, std::vector<float>& out) {
  if (derivative_) {
    derivative_(time, in, out, data_);
  } else {
    std::fill(out.begin(), out.end(), 0.0f);
  }
}

// Element-wise, so that a step never reallocates: the vectors keep their
// length for the solver's whole life.
void ODESolver::CopyInto(std::vector<float>& to, const std::vector<float>& from) {
  // std::copy does not grow its target, so to must already be at least as long as from.
  std::copy(from.begin(), from.end(), to.begin());
}

void ODESolver::Save(Core::File& file) {
  Internal::WriteFloatList(file, state_);
  Internal::WriteFloatList(file, work_);
  Core::WriteF32(file, time_);
}

void ODESolver::Load(Core::File& file) {
  std::vector<float> state = Internal::ReadFloatList(file);
  std::vector<float> work = Internal::ReadFloatList(file);
  const float time = Core::ReadF32(file);
  // Nothing is stored until everything is read and the lengths agree, so a bad stream leaves the
  // members as they were. With a work_ shorter than state_, Step would write past its end.
  if (file.Failed() || work.size() != state.size()) {
    file.SetFailed();
    return;
  }
  state_ = std::move(state);
  work_ = std::move(work);
  time_ = time;
}

// Explicit Euler.
ODESolverEuler::ODESolverEuler() = default;
ODESolverEuler::ODESolverEuler(DerivativeFunction derivative, const std::vector<float>& initial,
                               void* data)
    : ODESolver(derivative, initial, data) {}

void ODESolverEuler::Step(float h) {
  Evaluate(time_, state_, work_);
  for (std::size_t i = 0; i < state_.size(); ++i) work_[i] = work_[i] * h + state_[i];
  CopyInto(state_, work_);
  time_ = time_ + h;
}

// Heun: the mean of the slopes at both ends of an Euler step.
ODESolverHeun::ODESolverHeun() = default;
ODESolverHeun::ODESolverHeun(DerivativeFunction derivative, const std::vector<float>& initial,
                             void* data)
    : ODESolver(derivative, initial, data), stage_(initial) {}

void ODESolverHeun::Step(float h) {
  Evaluate(time_, state_, work_);
  for (std::size_t i = 0; i < state_.size(); ++i) stage_[i] = state_[i] + h * work_[i];
  // The end slope overwrites the stage it is computed from, so the derivative function must not
  // write an element that it still has to read as input.
  Evaluate(time_ + h, stage_, stage_);
  const float half = h * 0.5f;
  // work_ still holds the starting slope. If the slope equals the state, 1 with an h of 0.1 gives
  // (1.1 + 1) * 0.05 + 1 = 1.105.
  for (std::size_t i = 0; i < state_.size(); ++i) work_[i] = (stage_[i] + work_[i]) * half + state_[i];
  CopyInto(state_, work_);
  time_ = time_ + h;
}

void ODESolverHeun::Save(Core::File& file) {
  ODESolver::Save(file);
  Internal::WriteFloatList(file, stage_);
}

void ODESolverHeun::Load(Core::File& file) {
  ODESolver::Load(file);
  std::vector<float> stage = Internal::ReadFloatList(file);
  // The length is compared with the state just loaded, so the base has to load first.
  if (file.Failed() || stage.size() != state_.size()) {
    file.SetFailed();
    return;
  }
  stage_ = std::move(stage);
}

bool ODESolverHeun::HasConsistentLengths() const {
  return ODESolver::HasConsistentLengths() && stage_.size() == state_.size();
}

// Classical fourth-order Runge-Kutta. The weight is the stored 0.166667, not
// 1/6: a constant slope advances by 1.000002 h f.
ODESolverRungeKuttaN4::ODESolverRungeKuttaN4() = default;
ODESolverRungeKuttaN4::ODESolverRungeKuttaN4(DerivativeFunction derivative,
                                             const std::vector<float>& initial, void* data)
    : ODESolver(derivative, initial, data), k1_(initial), stage2_(initial), stage3_(initial),
      stage4_(initial) {}

void ODESolverRungeKuttaN4::Step(float h) {
  const std::size_t n = state_.size();
  const float g = h * 0.5f;
  Evaluate(time_, state_, k1_);
  for (std::size_t i = 0; i < n; ++i) stage2_[i] = state_[i] + g * k1_[i];
  // From here stage2_ holds a slope, no longer a state; stage3_ and stage4_ change over in the
  // same way before the sum reads them.
  Evaluate(time_ + g, stage2_, stage2_);
  for (std::size_t i = 0; i < n; ++i) stage3_[i] = state_[i] + g * stage2_[i];
  Evaluate(time_ + g, stage3_, stage3_);
  for (std::size_t i = 0; i < n; ++i) stage4_[i] = state_[i] + h * stage3_[i];
  Evaluate(time_ + h, stage4_, stage4_);
  const float weight = h * 0.166667f;
  for (std::size_t i = 0; i < n; ++i) {
    // The two middle slopes count double. If the slope equals the state, 1 with an h of 1 has
    // slopes 1, 1.5, 1.75 and 2.75, and 10.25 * 0.166667 + 1 is about 2.70834.
    work_[i] = ((stage2_[i] * 2.0f + k1_[i]) + stage3_[i] * 2.0f + stage4_[i]) * weight + state_[i];
  }
  CopyInto(state_, work_);
  time_ = time_ + h;
}

void ODESolverRungeKuttaN4::Save(Core::File& file) {
  ODESolver::Save(file);
  Internal::WriteFloatList(file, k1_);
  Internal::WriteFloatList(file, stage2_);
  Internal::WriteFloatList(file, stage3_);
  Internal::WriteFloatList(file, stage4_);
}

void ODESolverRungeKuttaN4::Load(Core::File& file) {
  ODESolver::Load(file);
  std::vector<float> lists[4];
  for (auto& list : lists) list = Internal::ReadFloatList(file);
  if (file.Failed()) return;
  for (const auto& list : lists) {
    // All the lists are checked before the first is moved in, so the stages are replaced together
    // or not at all.
    if (list.size() != state_.size()) {
      file.SetFailed();
      return;
    }
  }
  k1_ = std::move(lists[0]);
  stage2_ = std::move(lists[1]);
  stage3_ = std::move(lists[2]);
  stage4_ = std::move(lists[3]);
}

bool ODESolverRungeKuttaN4::HasConsistentLengths() const {
  const std::size_t n = state_.size();
  return ODESolver::HasConsistentLengths() && k1_.size() == n && stage2_.size() == n &&
         stage3_.size() == n && stage4_.size() == n;
}

}  // namespace Physics2D
