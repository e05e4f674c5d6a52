#pragma once
// Forces acting on a rigid body, and the per-body set that numbers them.

#include <cstdint>
#include <deque>
#include <vector>

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

struct lua_State;

namespace Physics2D {

class RigidBody;

class Force : public Core::Object {
public:
  Force();
  Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive);
  // For the kinds' Clone: the definition of the force, without its body or
  // its last evaluation.
  Force(const Force& other);

  Core::Object* GetScript() override { return nullptr; }
  int PushToScript(lua_State*) override { return 0; }
  Core::Object* Clone() const override = 0;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Attaches the force to a body (or to none): the point of application is
  // kept in the body's coordinates from now on.
  void Initialize(RigidBody* body);
  // Attaches a force read from a stream to its body, keeping the point of
  // application that the record holds.
  void Attach(RigidBody* body) { body_ = body; }
  // Advances the force's clock and evaluates it; false once it has expired.
  bool Update(float dt);
  virtual void Evaluate(float dt) = 0;

  const Math::Vector2D& GetPosition() const { return position_; }
  void SetPosition(const Math::Vector2D& position) { position_ = position; }
  const Math::Vector2D& GetVector() const { return vector_; }
  RigidBody* GetBody() const { return body_; }
  float GetTime() const { return time_; }
  float GetTimeToLive() const { return timeToLive_; }
  void SetTimeToLive(float timeToLive) { timeToLive_ = timeToLive; }
  const Math::Vector2D& GetEvaluatedForce() const { return evaluatedForce_; }
  float GetEvaluatedTorque() const { return evaluatedTorque_; }

protected:
  Math::Vector2D position_;
  Math::Vector2D vector_;
  RigidBody* body_;  // not counted: the body's force set holds the force
  Math::Vector2D localPosition_;
  Math::Vector2D arm_;
  float time_;
  float timeToLive_;  // 0 or less: forever
  Math::Vector2D evaluatedForce_;
  float evaluatedTorque_;
};

class ConstantForce : public Force {
  HVX_DECLARE_CLASS(ConstantForce)
public:
  // Mode 0: the vector as a force; 1: its x as a torque; 2: the vector as a
  // force at the point of application, with the torque of its arm.
  ConstantForce();
  ConstantForce(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive,
                std::uint32_t mode);
  ConstantForce(const ConstantForce& other);
  Core::Object* Clone() const override;
  void Evaluate(float dt) override;
  std::uint32_t GetMode() const { return mode_; }
  void SetMode(std::uint32_t mode) { mode_ = mode; }

private:
  // Not in the stream record: a force made by the registry or read back acts
  // as a plain force (mode 0).
  std::uint32_t mode_;
};

class GravityForce : public Force {
  HVX_DECLARE_CLASS(GravityForce)
public:
  GravityForce();  // (0, -1) at 9.8
  GravityForce(const Math::Vector2D& direction, float magnitude);
  GravityForce(const GravityForce& other);
  Core::Object* Clone() const override;
  void Evaluate(float dt) override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

private:
  Math::Vector2D direction_;
  float magnitude_;
};

class DragForce : public Force {
  HVX_DECLARE_CLASS(DragForce)
public:
  DragForce();  // both coefficients 0 until set or read
  DragForce(float linearCoefficient, float angularCoefficient);
  DragForce(const DragForce& other);
  Core::Object* Clone() const override;
  void Evaluate(float dt) override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

private:
  float linearCoefficient_;
  float angularCoefficient_;
};

// The forces of one body: ids are slot indices from 0, freed ids are reused
// last freed first.
class Forces {
public:
  static constexpr std::uint32_t kNoForce = 0xFFFFFFFFu;

  Forces() : owner_(nullptr) {}
  ~Forces();
  Forces(const Forces&) = delete;
  Forces& operator=(const Forces&) = delete;

  Core::Object* GetScript() { return nullptr; }
  // The physics library does not link the interpreter: the script layer,
  // when there is one, installs the pusher. Without it nothing is pushed.
  using ScriptPusher = int (*)(lua_State* state, const Forces& forces);
  static void SetScriptPusher(ScriptPusher pusher);
  int PushToScript(lua_State* state) const;

  void SetBody(RigidBody* body) { owner_ = body; }
  RigidBody* GetBody() const { return owner_; }

  // kNoForce for a null force.
  std::uint32_t AddForce(const Core::SmartPtr<Force>& force);
  bool RemoveForce(std::uint32_t id);
  bool RemoveAllForces();
  void UpdateForces(float dt, Math::Vector2D& forceSum, float& torqueSum);

  const std::vector<Core::SmartPtr<Force>>& GetForces() const { return forces_; }
  const std::deque<std::uint32_t>& GetFreeIds() const { return freeIds_; }

  void Save(Core::File& file);
  // Replaces the set with the one read; on a failed read the set is left as
  // it was and the stream is marked failed.
  void Load(Core::File& file);
  // After the owner has been read: every force of the set acts on it.
  void AttachLoaded();

private:
  void Release(Core::SmartPtr<Force>& slot);

  std::vector<Core::SmartPtr<Force>> forces_;
  std::deque<std::uint32_t> freeIds_;
  RigidBody* owner_;
};

}  // namespace Physics2D
