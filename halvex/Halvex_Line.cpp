#include "halvex/Halvex_Line.h"

#include "core/Core_File.h"
#include "math/Math_Vector3D.h"

namespace Halvex {

HVX_REGISTER_CLASS(Line, "Halvex::Line")

Line::Line() = default;

Line::Line(const Math::Vector2D& start, const Math::Vector2D& end) { Build(start, end); }

Line::Line(const Line& other) : GameObject(other) {
  if (other.lines_) {
    lines_ = static_cast<Engine::Lines*>(other.lines_->Clone());
    GetNode()->AddChild(Core::SmartPtr<Engine::Node>(lines_.Get()));
  }
}

Line::~Line() { lines_.Reset(); }

// A line's copy runs the copied script but calls no "OnClone".
Core::Object* Line::Clone() const {
  auto* copy = new (__FILE__, __LINE__) Line(*this);
  copy->StartCopiedScript(*this, false);
  return copy;
}

void Line::Build(const Math::Vector2D& start, const Math::Vector2D& end) {
  if (lines_) GetNode()->RemoveChild(Core::SmartPtr<Engine::Node>(lines_.Get()));
  lines_ = new (__FILE__, __LINE__) Engine::Lines();
  lines_->AddLine(Math::Vector3D(start.x, start.y, 0.0f), Math::Vector3D(end.x, end.y, 0.0f));
  GetNode()->AddChild(Core::SmartPtr<Engine::Node>(lines_.Get()));
}

void Line::SetStartPoint(const Math::Vector2D& point) {
  if (lines_) lines_->SetLineStart(0, Math::Vector3D(point.x, point.y, 0.0f));
}

void Line::SetEndPoint(const Math::Vector2D& point) {
  if (lines_) lines_->SetLineEnd(0, Math::Vector3D(point.x, point.y, 0.0f));
}

Math::Vector2D Line::GetStartPoint() const {
  const Math::Vector3D* p = lines_ ? lines_->GetLineStart(0) : nullptr;
  return p ? Math::Vector2D(p->x, p->y) : Math::Vector2D();
}

Math::Vector2D Line::GetEndPoint() const {
  const Math::Vector3D* p = lines_ ? lines_->GetLineEnd(0) : nullptr;
  return p ? Math::Vector2D(p->x, p->y) : Math::Vector2D();
}

void Line::ApplyRenderState(float dt) {
  (void)dt;
  if (!lines_) return;
  lines_->opacity = GetOpacity();
  lines_->color = GetModulationColor();
}

void Line::Save(Core::File& file) {
  SaveGameObjectPart(file);
  const Math::Vector2D start = GetStartPoint();
  const Math::Vector2D end = GetEndPoint();
  Core::WriteF32(file, start.x);
  Core::WriteF32(file, start.y);
  Core::WriteF32(file, end.x);
  Core::WriteF32(file, end.y);
  SaveScriptPart(file);
}

void Line::Load(Core::File& file) {
  LoadGameObjectPart(file);
  Math::Vector2D start, end;
  start.x = Core::ReadF32(file);
  start.y = Core::ReadF32(file);
  end.x = Core::ReadF32(file);
  end.y = Core::ReadF32(file);
  Build(start, end);
  SetVisible(GetVisible());
  LoadScriptPart(file);
}

}  // namespace Halvex
