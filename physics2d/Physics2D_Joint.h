#pragma once
// Base of every constraint between two rigid bodies: its bodies, its row
// count, and the views through which it writes its rows into the solver.

#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"
#include "physics2d/Physics2D_ConstraintSolver.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "physics2d/Physics2D_StepContext.h"

struct lua_State;

namespace Physics2D {

class Joint : public Core::Object {
public:
  // Kind codes carried by the stream; the engine does not read them.
  enum Type : std::uint32_t {
    kUnset = 0,
    kNail = 1,
    kHinge = 2,
    kSpring = 3,
    kSlider = 4,
    kFixed = 5,
    kAngularMotor = 6,
    kContact = 7,
  };

  Joint();
  ~Joint() override;

  Core::Object* GetScript() override { return nullptr; }
  int PushToScript(lua_State*) override { return 0; }
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;

  // Takes the reference state when the joint is added (and again when a
  // body is removed from under it).
  virtual void Prepare(const StepContext&) {}
  virtual std::uint32_t CountActiveRows();
  // Writes the active rows through the views.
  virtual void BuildRows(const StepContext& step) = 0;
  // The row count of the kind. A joint whose row count differs (made by the
  // registry and never given its record) is not solved: its rows would not
  // fit the space the solver gives it.
  virtual std::uint32_t GetKindRowCount() const = 0;
  bool IsSolvable() const { return active_ != 0 && rowCount_ == GetKindRowCount(); }

  std::uint32_t GetType() const { return type_; }
  std::uint32_t GetRowCount() const { return rowCount_; }
  std::uint32_t GetActiveRowCount() const { return activeRowCount_; }
  void SetActive(bool active) { active_ = active ? 1 : 0; }
  bool IsActive() const { return active_ != 0; }
  float GetErrorReduction() const { return errorReduction_; }
  void SetErrorReduction(float value) { errorReduction_ = value; }
  std::uint8_t GetAuxiliaryFlag() const { return auxiliaryFlag_; }

  RigidBody* GetBody1() const { return firstBody_.Get(); }
  RigidBody* GetBody2() const { return secondBody_.Get(); }
  void SetBody1(const Core::SmartPtr<RigidBody>& body) { firstBody_ = body; }
  void SetBody2(const Core::SmartPtr<RigidBody>& body) { secondBody_ = body; }

  void SetViews(const RowViews& views) { views_ = views; }
  const RowViews& GetViews() const { return views_; }
  void ClearViews() { views_ = RowViews(); }

protected:
  // Row writers; a row outside the views is dropped.
  void SetJacobian(std::uint32_t row, const Math::Vector2D& firstLinear, float firstAngular,
                   const Math::Vector2D& secondLinear, float secondAngular);
  void SetRow(std::uint32_t row, float target, float cfm, float lower, float upper);
  void SetFriction(std::uint32_t row, std::int32_t localRow, float coefficient);

  std::uint32_t type_;
  std::uint32_t rowCount_;
  std::uint32_t activeRowCount_;
  std::uint8_t active_;
  RowViews views_;
  float errorReduction_;
  std::uint8_t auxiliaryFlag_;
  Core::SmartPtr<RigidBody> firstBody_;
  Core::SmartPtr<RigidBody> secondBody_;
};

inline float Cross(const Math::Vector2D& a, const Math::Vector2D& b) { return a.x * b.y - a.y * b.x; }

}  // namespace Physics2D
