#pragma once
// One moving body: mass properties, forces, pose and velocities advanced by
// two integrators (velocities first, then the pose), and the matrices of its
// pose that joints and contacts read. Angles are degrees at the interface
// and radians inside.

#include <array>
#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Matrix3x3.h"
#include "math/Math_Vector2D.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_MassProperties.h"
#include "physics2d/Physics2D_ODESolver.h"

namespace Physics2D {

inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;

class RigidBody : public Core::Object {
  HVX_DECLARE_CLASS(RigidBody)
public:
  using Callback = void (*)(RigidBody* body, void* data);

  // Integrator kinds: 1 Heun, 2 Runge-Kutta 4, anything else Euler.
  enum IntegratorKind : std::uint32_t { kEuler = 0, kHeun = 1, kRungeKutta4 = 2, kNone = 3 };

  RigidBody();
  RigidBody(const MassProperties& massProperties, std::uint32_t integratorKind, Callback update,
            Callback postCollisionUpdate, void* data);
  // A copy with new user data: definition, pose, velocities and callbacks;
  // forces are cloned and numbered anew.
  RigidBody(const RigidBody& other, void* data);
  ~RigidBody() override;

  Core::Object* GetScript() override { return nullptr; }
  int PushToScript(lua_State*) override { return 0; }
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  virtual void Integrate(float h);

  void SetPosition(const Math::Vector2D& point);
  void SetOrientation(float degrees);
  float GetOrientation() const { return orientation_ * kRadiansToDegrees; }
  float GetOrientationRadians() const { return orientation_; }
  void SetVelocity(const Math::Vector2D& velocity);
  void SetAngularVelocity(float degreesPerSecond);
  float GetAngularVelocity() const { return angularVelocity_ * kRadiansToDegrees; }
  float GetAngularVelocityRadians() const { return angularVelocity_; }

  const Math::Vector2D& GetVelocity() const { return velocity_; }
  const Math::Vector2D& GetPosition() const { return position_; }
  const Math::Matrix3x3& GetRotationMatrix() const { return rotation_; }
  const Math::Matrix3x3& GetMatrix() const { return transformation_; }
  const Math::Matrix3x3& GetInverseMatrix() const { return inverseTransformation_; }
  const Math::Vector2D& GetCenterOfMass() const { return worldCenterOfMass_; }
  const MassProperties& GetMassProperties() const { return massProperties_; }
  // Copies all five values as they are, inverses included.
  void SetMassProperties(const MassProperties& massProperties);

  void SetUpdateCallback(Callback callback) { updateCallback_ = callback; }
  void SetPostCollisionUpdateCallback(Callback callback) { postCollisionUpdateCallback_ = callback; }
  void SetData(void* data) { data_ = data; }
  void* GetData() const { return data_; }
  std::uint32_t GetIntegratorKind() const { return integratorKind_; }

  std::uint32_t AddForce(const Core::SmartPtr<Force>& force);
  bool RemoveForce(std::uint32_t id);
  bool RemoveAllForces();
  const Forces& GetForces() const { return forces_; }
  const Math::Vector2D& GetForce() const { return force_; }
  float GetTorque() const { return torque_; }
  // Gathers this step's forces, scaled by the engine's scale.
  void ApplyForces(float h);
  // Post-collision solve: no external force takes part.
  void ClearForceAndTorque();

  // Rebuilds the matrices and tells the owner: the update callback after an
  // ordinary step, the post-collision callback after a correction (or in the
  // update callback's place when there is none).
  void UpdateTransform(bool postCollision);
  // Moves the pose without telling the integrators: the post-collision
  // correction lasts only as far as the owner's callbacks carry it.
  void CorrectPose(const Math::Vector2D& displacement, float radians);

  // The body's three-float accumulator in the constraint solver during a
  // solve, else null.
  void SetAccumulator(float* accumulator) { accumulator_ = accumulator; }
  float* GetAccumulator() const { return accumulator_; }

  ODESolver* GetVelocityIntegrator() const { return velocityIntegrator_.Get(); }
  ODESolver* GetPositionIntegrator() const { return positionIntegrator_.Get(); }

  static float GetMaximumAngularVelocity() { return maximumAngularVelocity_; }
  static void SetMaximumAngularVelocity(float value) { maximumAngularVelocity_ = value; }

  // Engine-private bookkeeping: a stamp that makes "already gathered" an O(1)
  // test during the engine's gathering passes.
  std::uint32_t gatherStamp = 0;
  std::uint32_t touchStamp = 0;
  // While matchStamp is the engine's current one: where the body's previous
  // contacts as first and as second body are listed (~0u for none).
  std::uint32_t matchStamp = 0;
  std::uint32_t firstSlot = 0;
  std::uint32_t secondSlot = 0;

private:
  void MakeIntegrators(std::uint32_t kind);
  void RebuildMatrices();
  static void VelocityDerivative(float, const std::vector<float>&, std::vector<float>& out, void* data);
  static void PositionDerivative(float, const std::vector<float>&, std::vector<float>& out, void* data);

  Core::SmartPtr<ODESolver> velocityIntegrator_;
  Core::SmartPtr<ODESolver> positionIntegrator_;
  MassProperties massProperties_;
  std::uint32_t integratorKind_;
  Forces forces_;
  Math::Vector2D force_;
  float torque_;
  float* accumulator_;
  Math::Vector2D velocity_;
  float angularVelocity_;  // radians per second
  Math::Vector2D position_;
  float orientation_;  // radians
  Math::Matrix3x3 rotation_;
  Math::Matrix3x3 transformation_;
  Math::Matrix3x3 inverseTransformation_;
  Math::Vector2D worldCenterOfMass_;
  // The bits of the pose (position, orientation, centre of mass) the
  // matrices were last built from.
  using PoseKey = std::array<std::uint32_t, 5>;
  PoseKey matricesPose_{};
  bool matricesBuilt_ = false;
  Callback updateCallback_;
  Callback postCollisionUpdateCallback_;
  void* data_;

  static float maximumAngularVelocity_;
};

}  // namespace Physics2D
