/*
 * Places particles along a segment between two stored points and sends them at right angles to it.
 * The points are saved between the two parts of the base emitter's record, and Load reads them
 * back in that order.
 */
#include "halvex/script/Halvex_ScriptBinding.h"
#include "halvex/particles/Halvex_LineEmitter.h"

#include <utility>

#include "halvex/Internal_StreamValues.h"
#include "math/Math_Random.h"

namespace Halvex {

HVX_REGISTER_CLASS(LineEmitter, "Halvex::LineEmitter")

LineEmitter::LineEmitter() = default;

LineEmitter::LineEmitter(const Math::Vector2D& first, const Math::Vector2D& second) : first_(first), second_(second) {}

LineEmitter::LineEmitter(const LineEmitter& other) = default;
LineEmitter::~LineEmitter() = default;

int LineEmitter::PushToScript(lua_State* state) { return Lua::PushObject(state, this, "LineEmitter"); }

Core::Object* LineEmitter::Clone() const { return FinishClone(new (__FILE__, __LINE__) LineEmitter(*this)); }
void LineEmitter::Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) {
  (void)t;
  const float u = Math::RandomFloat(0.0f, 1.0f);
  const Math::Vector2D d = second_ - first_;
  // From (0, 0) to (10, 0), a draw of 0.25 gives the position (2.5, 0) and the direction (0, 10),
  // normalized to (0, 1).
  position = d * u + first_;
  direction = Math::Vector2D(-d.y, d.x);
  direction.Normalize();
}

void LineEmitter::Save(Core::File& file) {
  WriteScriptFields(file);
  Internal::WriteVector(file, first_);
  Internal::WriteVector(file, second_);
  SaveScriptPart(file);
}

void LineEmitter::Load(Core::File& file) {
  ScriptFields part;
  ReadScriptFields(file, part);
  const Math::Vector2D first = Internal::ReadVector(file);
  const Math::Vector2D second = Internal::ReadVector(file);
  // Nothing has been stored yet, so a failed read keeps the old points and script fields.
  if (file.Failed()) return;
  CommitScriptFields(std::move(part));
  first_ = first;
  second_ = second;
  // May start the script, so both points are set before it.
  LoadScriptPart(file);
}

}  // namespace Halvex
