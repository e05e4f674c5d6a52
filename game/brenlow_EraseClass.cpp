/*
 * Checks the frame's collision results against a list of names, then static ids, and destroys the
 * eraser on a hit.
 */
#include "game/brenlow_EraseClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(EraseClass, "EraseClass")

void EraseClass::Update(float dt) {
  (void)dt;
  const Halvex::CollisionResultsHandle results = GetCollisionResults();
  bool ends = false;
  for (const char* name : {"redball2", "blueball2", "greenball2", "yellowball2", "ice", "fall", "fall1", "fall2"}) {
    if (results.IsCollidedWithSprite(name, true)) ends = true;
  }
  // A name hit already decides, so the id scan is skipped.
  for (std::uint32_t id = 0; id < 20 && !ends; ++id) {
    if (results.IsCollidedWithLineSegment(id)) ends = true;
  }
  if (ends) Destroy();
}

}  // namespace Brenlow
