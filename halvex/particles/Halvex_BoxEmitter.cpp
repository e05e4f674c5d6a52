/*
 * Keeps a rectangle as four corners for the emitters derived from it, and saves and loads them
 * between the two parts of the base emitter's record. Load has to read in the order Save writes.
 */
#include "halvex/particles/Halvex_BoxEmitter.h"

#include <utility>

#include "halvex/Internal_StreamValues.h"

namespace Halvex {

// The mask wraps the index, so edge 4 is edge 0 again.
const Math::Vector2D& BoxEmitter::Outward(int edge) {
  static const Math::Vector2D outward[4] = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
  return outward[edge & 3];
}

// For (10, 20, 30, 40) the corners are (10, 20), (40, 20), (40, 60) and (10, 60).
void BoxEmitter::SetRectangle(float x, float y, float width, float height) {
  corners_[0] = Math::Vector2D(x, y);
  corners_[1] = Math::Vector2D(x + width, y);
  corners_[2] = Math::Vector2D(x + width, y + height);
  corners_[3] = Math::Vector2D(x, y + height);
}

void BoxEmitter::Save(Core::File& file) {
  WriteScriptFields(file);
  for (const Math::Vector2D& corner : corners_) Internal::WriteVector(file, corner);
  SaveScriptPart(file);
}

void BoxEmitter::Load(Core::File& file) {
  ScriptFields part;
  ReadScriptFields(file, part);
  Math::Vector2D corners[4];
  for (Math::Vector2D& corner : corners) corner = Internal::ReadVector(file);
  // Everything is read into locals first, so a failed read leaves the emitter as it was.
  if (file.Failed()) return;
  CommitScriptFields(std::move(part));
  for (int i = 0; i < 4; ++i) corners_[i] = corners[i];
  // Comes last because it may run the script, which then finds the loaded corners in place.
  LoadScriptPart(file);
}

}  // namespace Halvex
