#include "game/brenlow_PickClass.h"

#include "game/brenlow_PlayRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(PickClass, "PickClass")

PickClass::PickClass() = default;
PickClass::PickClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations) {}
PickClass::PickClass(const PickClass& other) : Halvex::Sprite(other), lifeFrames(2) {}
PickClass::~PickClass() = default;

Core::Object* PickClass::Clone() const { return new (__FILE__, __LINE__) PickClass(*this); }

void PickClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lifeFrames);
}

void PickClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, lifeFrames);
}

void PickClass::Update(float dt) {
  (void)dt;
  if (IsGamePaused()) return;
  if (lifeFrames != 0) {
    --lifeFrames;
    if (lifeFrames == 1) Destroy();
  }
}

}  // namespace Brenlow
