#pragma once
// Emits inside a disk at a uniform angle and a uniform distance from the
// centre (so particles crowd towards the centre), outwards along the
// radius. Two random draws per particle: the distance, then the angle.

#include "halvex/particles/Halvex_RoundEmitter.h"

namespace Halvex {

class DiskEmitter : public RoundEmitter {
  HVX_DECLARE_CLASS(DiskEmitter)

public:
  // Centre (0, 0), radius 100.
  DiskEmitter();
  DiskEmitter(const Math::Vector2D& center, float radius);
  DiskEmitter(const DiskEmitter& other);
  ~DiskEmitter() override;

  int PushToScript(lua_State* state) override;
  Core::Object* Clone() const override;
  void Emit(float t, Math::Vector2D& position, Math::Vector2D& direction) override;
};

}  // namespace Halvex
