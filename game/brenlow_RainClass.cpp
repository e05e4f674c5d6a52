#include "game/brenlow_RainClass.h"

#include "game/brenlow_PlayRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(RainClass, "RainClass")

RainClass::RainClass() = default;
RainClass::RainClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations) {}
RainClass::RainClass(const RainClass& other) : Halvex::Sprite(other), lifeFrames(120) {}
RainClass::~RainClass() = default;

Core::Object* RainClass::Clone() const { return new (__FILE__, __LINE__) RainClass(*this); }

void RainClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lifeFrames, lastPaused);
}

void RainClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, lifeFrames, lastPaused);
}

void RainClass::OnStart() { lastPaused = 0; }

void RainClass::Update(float dt) {
  (void)dt;
  if (!IsGamePaused()) Age(*this, lifeFrames);
  FollowPause(*this, lastPaused);
}

}  // namespace Brenlow
