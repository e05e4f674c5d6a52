#pragma once
// The rigid-body world: bodies addressed by id, joints, the contacts of the
// current frame, and the constraint solver. The game drives it twice a
// frame: Update before the collision pass, PostCollisionUpdate after it,
// inside which the contact callback adds this frame's contacts.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"
#include "physics2d/Physics2D_ConstraintSolver.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_Joint.h"
#include "physics2d/Physics2D_MassProperties.h"
#include "physics2d/Physics2D_RigidBody.h"

namespace Physics2D {

class PhysicsEngine : public Core::Object {
  HVX_DECLARE_CLASS(PhysicsEngine)
public:
  using ContactListUpdate = void (*)(PhysicsEngine* engine, void* data);

  PhysicsEngine();
  ~PhysicsEngine() override;
  PhysicsEngine(const PhysicsEngine&) = delete;
  PhysicsEngine& operator=(const PhysicsEngine&) = delete;

  int PushToScript(lua_State*) override { return 0; }
  void Save(Core::File& file) override;
  // Replaces the engine's content with the record read. A record that does
  // not hold together fails the stream and leaves this engine and the
  // class-wide settings as they were.
  void Load(Core::File& file) override;

  // Class-wide settings, shared by every engine of the program.
  static void SetMaximumSimulationStep(float step);  // ignored unless > 0
  static float GetMaximumSimulationStep() { return maximumSimulationStep_; }
  static void SetScale(float scale);  // 0 (and NaN) ignored
  static float GetScale() { return scale_; }
  static float GetEpsilon() { return epsilon_; }
  static float GetPlusInfinity() { return plusInfinity_; }
  static float GetMinusInfinity() { return -plusInfinity_; }
  static float GetSimulationStep() { return simulationStep_; }
  static float GetSimulationInverseStep() { return simulationInverseStep_; }
  static RigidBody* GetStaticBody() { return staticBodyOfProgram_; }
  // The values above that the constraints and the solver read.
  static StepContext GetStepContext() {
    return StepContext{simulationStep_, simulationInverseStep_, plusInfinity_, staticBodyOfProgram_};
  }

  void SetAccuracy(std::uint32_t iterations);  // at least 10
  std::uint32_t GetAccuracy() const { return solver_.GetIterations(); }
  void SetContactListUpdate(ContactListUpdate callback) { contactListUpdate_ = callback; }
  void SetContactListUpdateData(void* data) { contactListUpdateData_ = data; }
  ContactListUpdate GetContactListUpdate() const { return contactListUpdate_; }
  void* GetContactListUpdateData() const { return contactListUpdateData_; }
  std::vector<Core::SmartPtr<RigidBody>>& GetRigidBodyList() { return bodies_; }

  // Bodies; ids from 1, the id freed last is reused first.
  std::uint32_t AddRigidBody(const Core::SmartPtr<RigidBody>& body);
  std::uint32_t CloneRigidBody(std::uint32_t id, void* data);
  bool RemoveRigidBody(std::uint32_t id);
  Core::SmartPtr<RigidBody> GetRigidBody(std::uint32_t id) const;

  bool SetMassProperties(std::uint32_t id, const MassProperties& massProperties);
  bool GetMassProperties(std::uint32_t id, MassProperties& out) const;
  bool SetRigidBodyPosition(std::uint32_t id, const Math::Vector2D& point);
  bool SetRigidBodyOrientation(std::uint32_t id, float degrees);
  bool SetRigidBodyVelocity(std::uint32_t id, const Math::Vector2D& velocity);  // times the scale
  bool GetRigidBodyVelocity(std::uint32_t id, Math::Vector2D& out) const;       // divided by it
  bool SetRigidBodyAngularVelocity(std::uint32_t id, float degreesPerSecond);
  bool GetRigidBodyAngularVelocity(std::uint32_t id, float& out) const;
  bool GetRigidBodyCenterOfMass(std::uint32_t id, Math::Vector2D& out) const;
  bool AddRigidBodyForce(std::uint32_t id, const Core::SmartPtr<Force>& force, std::uint32_t& forceId);
  bool RemoveRigidBodyForce(std::uint32_t id, std::uint32_t forceId);
  bool RemoveAllRigidBodyForces(std::uint32_t id);

  // Constraints; a missing body (id 0, unknown, removed) is the static body.
  Core::SmartPtr<Joint> AddJoint(std::uint32_t id1, std::uint32_t id2, const Core::SmartPtr<Joint>& joint);
  Core::SmartPtr<Contact> AddContact(std::uint32_t id1, std::uint32_t id2, const Core::SmartPtr<Contact>& contact);
  void RemoveJoint(Joint* joint);
  void RemoveContact(Contact* contact);

  void Update(float dt);
  void PostCollisionUpdate(float dt);
  void Reset();

  const std::vector<Core::SmartPtr<Joint>>& GetJoints() const { return joints_; }
  const std::vector<Core::SmartPtr<Contact>>& GetContacts() const { return contacts_; }
  const std::deque<std::uint32_t>& GetFreeIds() const { return freeIds_; }
  const std::vector<Core::SmartPtr<RigidBody>>& GetSolveBodies() const { return solveBodies_; }
  RigidBody* GetOwnStaticBody() const { return staticBody_.Get(); }
  ConstraintSolver& GetSolver() { return solver_; }
  std::uint32_t GetKeptContactLimit() const { return keptContactLimit_; }
  std::uint32_t GetKeptPerContactLimit() const { return keptPerContactLimit_; }
  // How far (world units) two bodies may move apart from where a contact
  // between them was made for the contact still to be kept as resting; a
  // negative or NaN value is ignored. Not part of the saved engine.
  static constexpr float kDefaultKeptContactTravel = 1.0f;
  void SetKeptContactTravel(float units);
  float GetKeptContactTravel() const { return keptContactTravel_; }

private:
  struct ClassWideSettings;

  RigidBody* FindBody(std::uint32_t id) const;
  RigidBody* BodyOrStatic(std::uint32_t id) const;
  void SetStepAndInverse(float dt);
  void CollectVelocityConstraints();
  void CollectPostCollisionConstraints();
  void CollectBodies();
  std::uint32_t CountRows();
  void AssignRowRecords();
  void BuildRows();
  void AssignAccumulators();
  void MatchPreviousContacts();
  bool StillTouching(const Contact& contact) const;
  void Touch(RigidBody* body);

  ContactListUpdate contactListUpdate_;
  void* contactListUpdateData_;
  Core::SmartPtr<RigidBody> staticBody_;
  std::vector<Core::SmartPtr<RigidBody>> bodies_;
  std::deque<std::uint32_t> freeIds_;
  std::vector<Core::SmartPtr<RigidBody>> solveBodies_;
  std::vector<Core::SmartPtr<Joint>> joints_;
  std::vector<Core::SmartPtr<Contact>> contacts_;
  std::vector<Core::SmartPtr<Contact>> previousContacts_;
  std::vector<Core::SmartPtr<Joint>> solveConstraints_;
  std::vector<RigidBody*> touchedBodies_;
  std::vector<Core::SmartPtr<Contact>> keptContacts_;
  ConstraintSolver solver_;
  std::uint32_t keptContactLimit_;
  std::uint32_t keptPerContactLimit_;
  float keptContactTravel_;

  // Stamps for O(1) "already in the list" tests during gathering.
  std::uint32_t solveStamp_;
  std::uint32_t touchStamp_;
  std::vector<std::uint8_t> jointGathered_;
  // The previous contacts by first and by second body, each body's in list
  // order: per side, where each body's indices begin (one slot per body, in
  // the order the bodies first appear) and the indices themselves.
  struct ContactsOfBodies {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> index;
  };
  ContactsOfBodies previousByFirst_;
  ContactsOfBodies previousBySecond_;
  // The program's static body before this engine replaced it, restored when
  // a load into this engine fails.
  RigidBody* replacedStaticBody_;

  static float maximumSimulationStep_;
  static float scale_;
  static float epsilon_;
  static float plusInfinity_;
  static float simulationStep_;
  static float simulationInverseStep_;
  static RigidBody* staticBodyOfProgram_;
};

}  // namespace Physics2D
