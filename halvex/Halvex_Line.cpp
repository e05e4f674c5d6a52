#include "halvex/Halvex_Line.h"

#include <utility>

#include "core/Core_File.h"
#include "halvex/Internal_StreamValues.h"
#include "math/Math_Vector3D.h"

namespace Halvex {

HVX_REGISTER_CLASS(Line, "Halvex::Line")

Line::Line() = default;

Line::Line(const Math::Vector2D& start, const Math::Vector2D& end) { Build(start, end); }

// The engine lines are cloned rather than shared, so moving a point of the copy leaves the source
// alone. The clone needs attaching to the copy's own node.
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
  // The old list must leave the node before the pointer is overwritten, or it would stay there
  // beside the new one.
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
  Internal::WriteVector(file, GetStartPoint());
  Internal::WriteVector(file, GetEndPoint());
  SaveScriptPart(file);
}

// The whole record is read before any of it is applied: one cut short
// leaves the line as it was.
void Line::Load(Core::File& file) {
  GameObjectPart part;
  ReadGameObjectPart(file, part);
  const Math::Vector2D start = Internal::ReadVector(file);
  const Math::Vector2D end = Internal::ReadVector(file);
  if (file.Failed()) return;
  CommitGameObjectPart(std::move(part));
  Build(start, end);
  // The value does not change; the call is repeated because Build has just put a new lines node
  // under the object.
  SetVisible(GetVisible());
  LoadScriptPart(file);
}

}  // namespace Halvex
