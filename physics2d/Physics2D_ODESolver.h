#pragma once
// Integrators of a small vector of floats over time, driven by a derivative
// function that the owner supplies (the rigid body's velocity and pose).

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"

namespace Physics2D {

// (time, state, out, user data). out has the length of state and may be the
// same vector.
using DerivativeFunction = void (*)(float time, const std::vector<float>& state,
                                    std::vector<float>& out, void* data);

class ODESolver : public Core::Object {
public:
  ODESolver();
  ODESolver(DerivativeFunction derivative, const std::vector<float>& initial, void* data);

  virtual void Step(float h) = 0;

  std::vector<float>& GetState() { return state_; }
  const std::vector<float>& GetState() const { return state_; }
  float GetTime() const { return time_; }
  void SetDerivative(DerivativeFunction derivative) { derivative_ = derivative; }
  void SetData(void* data) { data_ = data; }
  void* GetData() const { return data_; }

  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // True when every working vector has the state's length, so a step stays
  // in bounds. Solvers read from a stream are checked with it.
  virtual bool HasConsistentLengths() const { return work_.size() == state_.size(); }

protected:
  // Evaluates the derivative; a solver without a function (read from a
  // stream, not yet handed to its owner) sees a zero derivative.
  void Evaluate(float time, const std::vector<float>& in, std::vector<float>& out);
  static void CopyInto(std::vector<float>& to, const std::vector<float>& from);

  DerivativeFunction derivative_;
  std::vector<float> state_;
  std::vector<float> work_;
  float time_;
  void* data_;
};

class ODESolverEuler : public ODESolver {
  HVX_DECLARE_CLASS(ODESolverEuler)
public:
  ODESolverEuler();
  ODESolverEuler(DerivativeFunction derivative, const std::vector<float>& initial, void* data);
  void Step(float h) override;
};

class ODESolverHeun : public ODESolver {
  HVX_DECLARE_CLASS(ODESolverHeun)
public:
  ODESolverHeun();
  ODESolverHeun(DerivativeFunction derivative, const std::vector<float>& initial, void* data);
  void Step(float h) override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  bool HasConsistentLengths() const override;

private:
  std::vector<float> stage_;
};

class ODESolverRungeKuttaN4 : public ODESolver {
  HVX_DECLARE_CLASS(ODESolverRungeKuttaN4)
public:
  ODESolverRungeKuttaN4();
  ODESolverRungeKuttaN4(DerivativeFunction derivative, const std::vector<float>& initial, void* data);
  void Step(float h) override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  bool HasConsistentLengths() const override;

private:
  std::vector<float> k1_;
  std::vector<float> stage2_;
  std::vector<float> stage3_;
  std::vector<float> stage4_;
};

}  // namespace Physics2D
