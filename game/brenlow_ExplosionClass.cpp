#include "game/brenlow_ExplosionClass.h"

#include "game/brenlow_PlayRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(ExplosionClass, "ExplosionClass")

ExplosionClass::ExplosionClass() = default;
ExplosionClass::ExplosionClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations) {}
ExplosionClass::ExplosionClass(const ExplosionClass& other) : Halvex::Sprite(other), lifeFrames(60) {
  SetScale(0.7f, 0.7f);
}
ExplosionClass::~ExplosionClass() = default;

Core::Object* ExplosionClass::Clone() const { return new (__FILE__, __LINE__) ExplosionClass(*this); }

void ExplosionClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lifeFrames);
}

void ExplosionClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, lifeFrames);
}

void ExplosionClass::Update(float dt) {
  (void)dt;
  if (IsGamePaused()) return;
  Age(*this, lifeFrames);
  if (lifeFrames > 0) {
    const float scale = static_cast<float>(1.0 - static_cast<double>(lifeFrames) / 400.0);
    SetScale(scale, scale);
  }
}

}  // namespace Brenlow
