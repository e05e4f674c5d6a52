#include "game/brenlow_MissileExClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(MissileExClass, "MissileExClass")

MissileExClass::MissileExClass() = default;
MissileExClass::MissileExClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations) {}
MissileExClass::MissileExClass(const MissileExClass& other) : Halvex::Sprite(other) {}
MissileExClass::~MissileExClass() = default;

Core::Object* MissileExClass::Clone() const {
  auto* copy = new (__FILE__, __LINE__) MissileExClass(*this);
  copy->age = 1;
  copy->SetScale(0.8f, 0.8f);
  return copy;
}

void MissileExClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, age);
}

void MissileExClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, age);
}

void MissileExClass::Update(float) {
  if (IsGamePaused() || age == 0) return;
  ++age;
  SetOpacity(static_cast<float>(static_cast<double>(GetOpacity()) - 0.005));
  const float grown = static_cast<float>(static_cast<double>(GetScaleX()) + 0.005);
  SetScale(grown, grown);
  if (age > 100) Destroy();
}

}  // namespace Brenlow
