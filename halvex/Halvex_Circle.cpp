/*
 * Keeps a radius and, once built or loaded, an engine circle that draws it. A default-built circle
 * has no engine circle, so the other methods test for one first. SetRadius rebuilds the outline in
 * place, while Load replaces the engine circle, and ApplyRenderState passes on opacity and colour.
 */
#include "halvex/Halvex_Circle.h"

#include <utility>

#include "core/Core_File.h"

namespace Halvex {

HVX_REGISTER_CLASS(Circle, "Halvex::Circle")

Circle::Circle() = default;

Circle::Circle(float radius)
    : circle_(new (__FILE__, __LINE__) Engine::Circle(radius, kAngleStep)), radius_(radius) {
  GetNode()->AddChild(Core::SmartPtr<Engine::Node>(circle_.Get()));
}

Circle::Circle(const Circle& other) : GameObject(other), radius_(other.radius_) {
  // A circle from the registry that was never loaded has nothing to clone; its copy has no engine
  // circle either.
  if (other.circle_) {
    circle_ = static_cast<Engine::Circle*>(other.circle_->Clone());
    GetNode()->AddChild(Core::SmartPtr<Engine::Node>(circle_.Get()));
  }
}

Circle::~Circle() { circle_.Reset(); }

// A circle's copy runs the copied script but calls no "OnClone".
Core::Object* Circle::Clone() const {
  auto* copy = new (__FILE__, __LINE__) Circle(*this);
  copy->StartCopiedScript(*this, false);
  return copy;
}

void Circle::SetRadius(float radius) {
  radius_ = radius;
  if (circle_) circle_->BuildOutline(radius, kAngleStep);
}

void Circle::ApplyRenderState(float dt) {
  (void)dt;
  if (!circle_) return;
  circle_->opacity = GetOpacity();
  circle_->color = GetModulationColor();
}

void Circle::Save(Core::File& file) {
  SaveGameObjectPart(file);
  Core::WriteF32(file, radius_);
  SaveScriptPart(file);
}

// As every record: one cut short leaves the circle as it was.
void Circle::Load(Core::File& file) {
  GameObjectPart part;
  ReadGameObjectPart(file, part);
  const float radius = Core::ReadF32(file);
  // Nothing has been changed yet, so a failed read can simply return.
  if (file.Failed()) return;
  CommitGameObjectPart(std::move(part));
  radius_ = radius;
  // The old outline must leave the node before circle_ is replaced, or the node would keep it
  // beside the new one.
  if (circle_) GetNode()->RemoveChild(Core::SmartPtr<Engine::Node>(circle_.Get()));
  circle_ = new (__FILE__, __LINE__) Engine::Circle(radius_, kAngleStep);
  GetNode()->AddChild(Core::SmartPtr<Engine::Node>(circle_.Get()));
  // Applies the committed visibility again now that the new engine circle is attached.
  SetVisible(GetVisible());
  LoadScriptPart(file);
}

}  // namespace Halvex
